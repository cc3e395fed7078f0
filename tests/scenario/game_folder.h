// What every scenario test starts from: the real game in a folder of its own, and the
// files of tests/scenario.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/driver.h"

struct LevelDefinition;

namespace scenario {

// The whole file ("" when it cannot be read).
std::string read_text(const std::filesystem::path& path);
std::filesystem::path scenario_dir();
// The text of a file of tests/scenario.
std::string scenario_file(const std::string& name);

// A fresh run of the real game in the scripted driver: a new temporary application-data
// folder (with the save folder in it, or left for the game's start-up to make), the real data, the shipped integrity table and the
// levels installed, and nothing of an earlier run in this process left in the shared
// records (the player, the current level, the balls, the main menu). When destroyed, the folder is
// removed and the integrity table let go.
struct GameFolder {
  // name tells the temporary folders of the tests apart.
  enum class SaveFolder { made, left_to_the_game };
  GameFolder(const std::string& name, int64_t max_frames, SaveFolder save_folder = SaveFolder::made);
  ~GameFolder();
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  std::filesystem::path save_file() const;
  std::string saved() const;                    // the save file's text ("" when missing)
  void write_save(const std::string& line) const;
  // Writes level's save as the game writes it, in a run of this folder that ends before
  // its first frame: the level's start values, changed by arrange when it is given.
  void write_level_save(const LevelDefinition& level, const std::function<void()>& arrange = {}) const;

  std::filesystem::path appdata;
  driver::ScriptedConfig config;
};

}  // namespace scenario
