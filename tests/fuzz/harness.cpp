/*
 * Gives fuzz targets a per-process scratch folder, file helpers and a scripted game run.
 * scratch_folder makes the folder with mkdtemp on the first call, under /dev/shm when that is a
 * directory and under the temp folder otherwise, and registers its removal at exit. run_in_game
 * makes that folder both the data and the application-data folder, so files put there by
 * write_file are the ones the game's code reads. fail prints file, line and rule, then aborts.
 */
#include "harness.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>


namespace fuzz {

namespace fs = std::filesystem;

void fail(const char* file, int line, const char* condition, const std::string& what) {
  std::fprintf(stderr, "%s:%d: rule broken: %s (%s)\n", file, line, what.c_str(), condition);
  std::abort();
}

const std::string& scratch_folder() {
  // Never destroyed: the removal at exit still needs it.
  static const std::string* const folder = [] {
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm")
                                                           : fs::temp_directory_path();
    std::string pattern = (base / "morvask-fuzz-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in pattern's own buffer, so pattern then holds the created name.
    if (!mkdtemp(pattern.data())) fail(__FILE__, __LINE__, "mkdtemp", "no scratch folder");
    // At exit the static is already set, so this call returns the same folder.
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(scratch_folder(), ignored);
    });
    return new std::string(pattern);
  }();
  return *folder;
}

void write_file(const std::string& path, const uint8_t* data, size_t size) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool file_exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

driver::RunResult run_in_game(void (*body)()) {
  driver::ScriptedConfig config;
  config.data_dir = scratch_folder();
  config.appdata_dir = scratch_folder();
  config.max_frames = 1;
  return driver::run_scripted(config, body);
}

std::string first_line(const uint8_t* data, size_t size) {
  std::string line;
  for (size_t i = 0; i < size && data[i] != '\n' && data[i] != '\r' && data[i] != 0; ++i)
    line.push_back(static_cast<char>(data[i]));
  return line;
}

}  // namespace fuzz
