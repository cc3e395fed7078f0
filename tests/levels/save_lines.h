// Save lines written by hand, and a save folder for the level tests that read and write
// them through the game's own save file code.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "levels/registry.h"
#include "platform/driver.h"
#include "shell/handover.h"
#include "shell/integrity.h"
#include "shell/integrity_table.h"
#include "shell/screens.h"

namespace save_lines {

// A value as a field: ten digits, zero-filled on the left.
inline std::string field(int64_t v) {
  std::string s = std::to_string(v);
  return std::string(10 - s.size(), '0') + s;
}

// The line of a level from the values of its fields 3..N: checksum, level, the values.
inline std::string line_of(int64_t level, const std::vector<int64_t>& values) {
  int64_t sum = level;
  for (int64_t v : values) sum += v;
  std::string line = field(sum) + field(level);
  for (int64_t v : values) line += field(v);
  return line;
}

// A fresh application-data folder with the save folders made; run() runs an entry in the
// scripted driver there.
class SaveFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    root = std::filesystem::temp_directory_path() / ("morvask-save-" + std::to_string(rd()));
    std::filesystem::create_directories(root / "Quenlit" / "Morvask");
    config.appdata_dir = root.string();
    config.data_dir = MORVASK_DATA_DIR;
  }
  void TearDown() override { std::filesystem::remove_all(root); }

  std::filesystem::path save_path() const { return root / "Quenlit" / "Morvask" / "Spielstand.mvk"; }
  std::string saved() const {
    std::ifstream in(save_path(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void put(const std::string& line) const { std::ofstream(save_path(), std::ios::binary) << line; }
  void run(void (*entry)()) { driver::run_scripted(config, entry); }

  std::filesystem::path root;
  driver::ScriptedConfig config;
};

// A save folder as SaveFolderTest's, with the levels installed and the shipped integrity
// table, in which a level's own level start can run.
class LevelStartTest : public SaveFolderTest {
 protected:
  void SetUp() override {
    SaveFolderTest::SetUp();
    install_levels();
    use_integrity_expectation(&shipped_integrity);
  }
  void TearDown() override {
    use_integrity_expectation(nullptr);
    SaveFolderTest::TearDown();
  }
  // Runs the level start of `level`, newly reached or continued from the save, up to its
  // first play frame.
  void start_level(int32_t level, bool continued) {
    continue_requested = continued ? 1 : 0;
    level_to_start() = level;
    driver::ScriptedConfig c = config;
    c.max_frames = 1;  // stops before the first play frame moves anything
    driver::run_scripted(c, [] { run_screens(level_start_screen(level_to_start())); });
    continue_requested = 0;
  }

 private:
  static int32_t& level_to_start() {
    static int32_t level = 0;
    return level;
  }
};

}  // namespace save_lines
