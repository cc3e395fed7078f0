// Where the real game keeps its save when the disk is not as expected: a fresh account
// without its application-data folder, and a new game on a full disk over an old save.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "autopilot.h"
#include "engine/level_definition.h"
#include "engine/play_state.h"
#include "levels/level3/level3.h"
#include "game_folder.h"
#include "platform/driver.h"
#include "shell/game.h"
#include "shell/save_file.h"
#include "tests/common/account.h"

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

TEST(SaveFolder, AFreshAccountsNewGameIsSavedUnderTheDataFolderItMakes) {
  // An account with nothing but its home: no ~/.local, no ~/.local/share.
  scenario::GameFolder folder("fresh-account", 3000,
                              scenario::GameFolder::SaveFolder::left_to_the_game);
  const fs::path home = folder.appdata / "home";
  fs::create_directories(home);
  test_account::EnvGuard environment({"APPDATA", "XDG_DATA_HOME", "HOME"});
  test_account::EnvGuard::set("APPDATA", nullptr);
  test_account::EnvGuard::set("XDG_DATA_HOME", nullptr);
  test_account::EnvGuard::set("HOME", home.c_str());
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
    EXPECT_EQ(test_account::mode_of(made), 0700u) << made;
}

TEST(SaveFolder, ANewGameOnAFullDiskOverAnOldSaveRestartsLevel1AtADeath) {
  scenario::GameFolder folder("full-disk", 20000);
  folder.write_level_save(level_3);   // level 3's start save, as the exit of level 2 writes it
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
