/*
 * Builds a fresh game run for each scenario test in its own temporary application-data folder, and
 * can write a level's save the way the game writes it. The constructor resets the shared player,
 * level, ball and menu records, sets the integrity expectation, and fills config; the destructor
 * clears the expectation and deletes the folder. write_level_save runs the scripted driver for one
 * frame, with write_arranged_save as its entry function. It passes the level and the arrangement
 * through two file-scope pointers, which are set only while that run lasts.
 */
#include "game_folder.h"

#include <fstream>
#include <iterator>
#include <random>

#include "engine/level_definition.h"
#include "engine/play_state.h"
#include "levels/registry.h"
#include "shell/integrity.h"
#include "shell/integrity_table.h"
#include "shell/save_file.h"
#include "shell/screen_state.h"

namespace fs = std::filesystem;

namespace scenario {

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

fs::path scenario_dir() { return fs::path(MORVASK_SOURCE_DIR) / "tests" / "scenario"; }

std::string scenario_file(const std::string& name) { return read_text(scenario_dir() / name); }

GameFolder::GameFolder(const std::string& name, int64_t max_frames, SaveFolder save_folder) {
  install_levels();
  use_integrity_expectation(&shipped_integrity);
  current_level = nullptr;
  player = PlayerState{};
  for (float& angle : session.ball_angle) angle = 0.0f;  // as after the program's start
  main_menu_state = MainMenuState{};
  std::random_device rd;
  // The random_device number keeps the folders of tests that share a name, or of repeated runs,
  // apart.
  appdata = fs::temp_directory_path() / ("morvask-" + name + "-" + std::to_string(rd()));
  // With SaveFolder::made this creates the save file's parent folders and appdata with them;
  // otherwise only appdata exists, and the game's start-up must make the rest.
  fs::create_directories(save_folder == SaveFolder::made ? save_file().parent_path() : appdata);
  config.data_dir = MORVASK_DATA_DIR;
  config.appdata_dir = appdata.string();
  config.max_frames = max_frames;
}

GameFolder::~GameFolder() {
  use_integrity_expectation(nullptr);
  std::error_code ignored;
  fs::remove_all(appdata, ignored);
}

fs::path GameFolder::save_file() const { return appdata / "Quenlit" / "Morvask" / "Spielstand.mvk"; }

std::string GameFolder::saved() const { return read_text(save_file()); }

void GameFolder::write_save(const std::string& line) const {
  std::ofstream(save_file(), std::ios::binary) << line;
}

namespace {
const LevelDefinition* level_to_save = nullptr;
// Both pointers hold addresses of write_level_save's arguments, so they are valid only during its
// run_scripted call.
const std::function<void()>* arranging = nullptr;

void write_arranged_save() {
  make_current_level(*level_to_save);
  reset_to_start_values(*level_to_save);
  // arrange defaults to an empty function, so it is called only when one was given.
  if (*arranging) (*arranging)();
  write_save_file(level_to_save->level_number, level_save_fields);
}
}  // namespace

void GameFolder::write_level_save(const LevelDefinition& level, const std::function<void()>& arrange) const {
  level_to_save = &level;
  arranging = &arrange;
  // A copy, so the folder's own config keeps its events, callback and frame limit; without events
  // or on_frame, the run does nothing but the entry function.
  driver::ScriptedConfig once = config;
  once.events.clear();
  once.on_frame = nullptr;
  once.max_frames = 1;
  driver::run_scripted(once, write_arranged_save);
  // Cleared so that no later call can use the pointers once the arguments they point to are gone.
  level_to_save = nullptr;
  arranging = nullptr;
}

}  // namespace scenario
