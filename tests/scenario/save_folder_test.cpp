// Where the real game keeps its save when the disk is not as expected: a fresh account
// without its application-data folder, and a new game on a full disk over an old save.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "autopilot.h"
#include "engine/level_definition.h"
#include "engine/play_state.h"
#include "levels/level3/level3.h"
#include "game_folder.h"
#include "platform/driver.h"
#include "shell/game.h"
#include "shell/save_file.h"

namespace fs = std::filesystem;

namespace {

// The menu's "Neues Spiel" up to the play of level 1.
constexpr char new_game_steps[] =
    "new_game\n"
    "escape logo_intro\n"
    "escape opening_diary\n"
    "play 1\n";

scenario::Autopilot* pilot = nullptr;
bool pilot_frame(int64_t n) { return pilot->frame(n); }

// Plays steps on the game of folder; the run ends with the steps (or a failed step).
driver::RunResult play(scenario::GameFolder& folder, const std::string& steps) {
  scenario::Autopilot autopilot(steps);
  pilot = &autopilot;
  folder.config.on_frame = pilot_frame;
  const driver::RunResult result = driver::run_scripted(folder.config, start_game);
  pilot = nullptr;
  EXPECT_TRUE(autopilot.done()) << autopilot.message();
  return result;
}

mode_t folder_mode(const fs::path& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// Sets environment variables for one test and puts them back after it.
class Environment {
 public:
  ~Environment() {
    for (const auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }
  void set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(SaveFolder, AFreshAccountsNewGameIsSavedUnderTheDataFolderItMakes) {
  // An account with nothing but its home: no ~/.local, no ~/.local/share.
  scenario::GameFolder folder("fresh-account", 3000,
                              scenario::GameFolder::SaveFolder::left_to_the_game);
  const fs::path home = folder.appdata / "home";
  fs::create_directories(home);
  Environment environment;
  environment.set("APPDATA", nullptr);
  environment.set("XDG_DATA_HOME", nullptr);
  environment.set("HOME", home.c_str());
  folder.config.appdata_dir.clear();   // the folder the game finds for itself

  const driver::RunResult result = play(folder, new_game_steps);
  EXPECT_FALSE(result.ended_by_program);
  const fs::path save = home / ".local" / "share" / "Quenlit" / "Morvask" / "Spielstand.mvk";
  const std::string line = scenario::read_text(save);
  ASSERT_EQ(line.size(), 310u) << "no start save of level 1 at " << save;
  EXPECT_EQ(save_field_value(line, 2), 1);
  // Every folder the game made is the player's alone; the home keeps its mode.
  for (const fs::path& made : {home / ".local", home / ".local" / "share",
                               home / ".local" / "share" / "Quenlit", save.parent_path()})
    EXPECT_EQ(folder_mode(made), 0700u) << made;
}

// Level 3's start save, as the exit of level 2 writes it.
void write_level_3_start_save() {
  make_current_level(level_3);
  reset_to_start_values(level_3);
  write_save_file(level_3.level_number, level_save_fields);
}

TEST(SaveFolder, ANewGameOnAFullDiskOverAnOldSaveRestartsLevel1AtADeath) {
  scenario::GameFolder folder("full-disk", 20000);
  driver::ScriptedConfig once = folder.config;
  once.max_frames = 1;
  driver::run_scripted(once, write_level_3_start_save);
  ASSERT_EQ(save_field_value(folder.saved(), 2), 3);

  // The disk is full: no file can be made in the save folder.
  folder.config.file_fault = [](driver::FileStep step, const std::string&) {
    return step == driver::FileStep::create ? ENOSPC : 0;
  };
  const driver::RunResult result = play(folder, std::string(new_game_steps) +
                                                    "walk right 2650\n"
                                                    "climb down 2175\n"
                                                    "walk right 4800 dies\n"
                                                    "die\n"
                                                    "wait 60\n");
  // The reload after the death found no save: level 1 goes on from its start values.
  EXPECT_FALSE(result.ended_by_program);
  EXPECT_EQ(player.scroll_x, 800);
  EXPECT_EQ(player.scroll_y, 1575);
  EXPECT_FALSE(fs::exists(folder.save_file()));
}

}  // namespace
