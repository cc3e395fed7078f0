// Where the real game keeps its save when the disk or the account is not as expected: a
// fresh account without its application-data folder; a full or read-only disk, a lock
// held by a stalled copy, no home or relative folders in the environment.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "autopilot.h"
#include "engine/level_definition.h"
#include "engine/play_state.h"
#include "levels/level3/level3.h"
#include "game_folder.h"
#include "platform/driver.h"
#include "shell/game.h"
#include "shell/save_file.h"
#include "tests/common/account.h"
#include "tests/common/child_process.h"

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

// ---- The save place on a machine as a player may have it -----------------------------
// Each row plays a new game up to a death in level 1 and the reload after it, in a child
// process of its own (its environment is the row's). The game must go on as the save
// file's rules say, and nothing that could be kept may be lost.

constexpr char death_in_level_1[] =
    "walk right 2650\n"
    "climb down 2175\n"
    "walk right 4800 dies\n"
    "die\n"
    "wait 60\n";

// The rows' own paths, inside the game folder.
fs::path home_of(const scenario::GameFolder& folder) { return folder.appdata / "home"; }
fs::path data_save_of(const fs::path& home) {
  return home / ".local" / "share" / "Quenlit" / "Morvask" / "Spielstand.mvk";
}
// Relative values of the variables: as folders, they would lie in the game's working
// folder, which is its data.
constexpr char relative_appdata[] = "morvask-test-relative-appdata";
constexpr char relative_data_home[] = "morvask-test-relative-data-home";

// Leaves the save place to the game, with the given variables (nullptr: unset).
void leave_the_place_to_the_game(scenario::GameFolder& folder, const char* appdata,
                                 const char* data_home, const char* home) {
  test_account::EnvGuard::set("APPDATA", appdata);
  test_account::EnvGuard::set("XDG_DATA_HOME", data_home);
  test_account::EnvGuard::set("HOME", home);
  folder.config.appdata_dir.clear();
}

int failing_with(driver::FileStep step, int error, std::initializer_list<driver::FileStep> steps) {
  for (driver::FileStep s : steps)
    if (s == step) return error;
  return 0;
}

struct SavePlace {
  const char* name;
  // The folder and the save that stand before the game starts (in the test's process).
  void (*before)(scenario::GameFolder&);
  // The environment and the disk of the game (in the child).
  void (*arrange)(scenario::GameFolder&);
  // Another copy of the game holds the save folder's lock longer than a write waits for
  // it; once the start save is about to be renamed, it lets go and a third copy starts.
  bool lock_held_past_the_wait;
  // Where the save lies afterwards, and the level it names (0: there is none).
  fs::path (*save_at)(const scenario::GameFolder&);
  int saved_level;
  bool save_unchanged;   // byte for byte the save that stood
};

void old_level_3_save(scenario::GameFolder& folder) { folder.write_level_save(level_3); }
void make_home(scenario::GameFolder& folder) { fs::create_directories(home_of(folder)); }
void nothing_to_arrange(scenario::GameFolder&) {}
fs::path the_game_folders_save(const scenario::GameFolder& folder) { return folder.save_file(); }
fs::path the_homes_save(const scenario::GameFolder& folder) { return data_save_of(home_of(folder)); }

const SavePlace save_places[] = {
    // No room for a file: the start save fails and the old save is removed.
    {"full_disk_with_another_levels_save", old_level_3_save,
     [](scenario::GameFolder& folder) {
       folder.config.file_fault = [](driver::FileStep step, const std::string&) {
         return failing_with(step, ENOSPC, {driver::FileStep::create});
       };
     },
     false, the_game_folders_save, 0, false},
    // A read-only folder: the old save can be neither replaced nor removed. It is not
    // this game's: the reload finds no save instead of ending the game.
    {"read_only_with_another_levels_save", old_level_3_save,
     [](scenario::GameFolder& folder) {
       folder.config.file_fault = [](driver::FileStep step, const std::string&) {
         return failing_with(step, EROFS, {driver::FileStep::create, driver::FileStep::remove});
       };
     },
     false, the_game_folders_save, 3, true},
    // The start save is written without the lock; the next copy's start-up must not take
    // its file for a left-over.
    {"lock_held_past_the_wait", old_level_3_save, nothing_to_arrange, true,
     the_game_folders_save, 1, false},
    // No home in the environment: the account's home from the password database.
    {"no_home", make_home,
     [](scenario::GameFolder& folder) {
       leave_the_place_to_the_game(folder, nullptr, nullptr, nullptr);
       folder.config.account_home = home_of(folder).string();
     },
     false, the_homes_save, 1, false},
    // Relative data folders are no data folders: the home's is taken.
    {"relative_variables", make_home,
     [](scenario::GameFolder& folder) {
       leave_the_place_to_the_game(folder, relative_appdata, relative_data_home,
                                   home_of(folder).c_str());
     },
     false, the_homes_save, 1, false},
};

// The game of folder in a child: true when it went on as the rules say (no end, the
// steps done, level 1 from its start values after the death). at_rename, when given,
// runs in the child when the first save is about to be renamed into place.
bool plays_on_in_a_child(scenario::GameFolder& folder, const SavePlace& row,
                         const std::function<void()>& at_rename) {
  test_child::Child game([&] {
    row.arrange(folder);
    if (at_rename) {
      auto earlier = folder.config.file_fault;
      bool first = true;
      folder.config.file_fault = [&, earlier](driver::FileStep step, const std::string& host) {
        if (step == driver::FileStep::rename && first) {
          first = false;
          at_rename();
        }
        return earlier ? earlier(step, host) : 0;
      };
    }
    scenario::Autopilot autopilot(std::string(new_game_steps) + death_in_level_1);
    folder.config.on_frame = [&](int64_t n) { return autopilot.frame(n); };
    const driver::RunResult result = driver::run_scripted(folder.config, start_game);
    const bool on = autopilot.done() && !result.ended_by_program && player.scroll_x == 800 &&
                    player.scroll_y == 1575;
    if (!on)
      std::fprintf(stderr, "%s: %s, ended %d, at (%d, %d)\n", row.name, autopilot.message().c_str(),
                   result.ended_by_program, player.scroll_x, player.scroll_y);
    return on;
  });
  if (!game.started()) return false;
  return game.wait(std::chrono::seconds(60)) == test_child::Outcome::passed;
}

class SavePlaceTest : public ::testing::TestWithParam<SavePlace> {};

TEST_P(SavePlaceTest, TheGameGoesOnAndKeepsWhatCanBeKept) {
  const SavePlace& row = GetParam();
  scenario::GameFolder folder(std::string("save-place-") + row.name, 20000);
  row.before(folder);
  const std::string standing = folder.saved();
  const bool root_had_quenlit = fs::exists("/Quenlit");

  bool on = false;
  if (!row.lock_held_past_the_wait) {
    on = plays_on_in_a_child(folder, row, {});
  } else {
    // A copy of the game stalled with the save folder's lock, and one that starts while
    // the game's start save waits to be renamed: each a process of its own.
    const fs::path save_folder = folder.save_file().parent_path();
    int locked[2], at_rename[2], go_on[2];
    ASSERT_EQ(::pipe(locked), 0);
    ASSERT_EQ(::pipe(at_rename), 0);
    ASSERT_EQ(::pipe(go_on), 0);
    test_child::Child stalled_copy([&] {
      const int fd = ::open(save_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd < 0 || ::flock(fd, LOCK_EX) != 0) return false;
      (void)!::write(locked[1], "l", 1);
      for (;;) ::pause();
    });
    char byte = 0;
    ASSERT_EQ(::read(locked[0], &byte, 1), 1);
    std::thread next_copy([&] {
      if (::read(at_rename[0], &byte, 1) != 1) return;
      stalled_copy.kill_now();
      driver::ScriptedConfig start_up_only = folder.config;
      start_up_only.on_frame = nullptr;
      start_up_only.max_frames = 1;
      test_child::run_in_child([&] {
        driver::run_scripted(start_up_only, start_game);
        return true;
      });
      (void)!::write(go_on[1], &byte, 1);
    });
    on = plays_on_in_a_child(folder, row, [&] {
      char signal = 'r';
      (void)!::write(at_rename[1], &signal, 1);
      (void)!::read(go_on[0], &signal, 1);
    });
    ::close(at_rename[1]);   // lets the thread go if the game never reached its rename
    next_copy.join();
    for (int fd : {locked[0], locked[1], at_rename[0], go_on[0], go_on[1]}) ::close(fd);
  }
  EXPECT_TRUE(on) << "the game did not go on as the rules say (see its message above)";

  const fs::path save = row.save_at(folder);
  if (row.saved_level == 0) {
    EXPECT_FALSE(fs::exists(save));
  } else {
    const std::string line = scenario::read_text(save);
    EXPECT_EQ(save_field_value(line, 2), row.saved_level) << save;
    if (row.save_unchanged) {
      EXPECT_EQ(line, standing);
    }
  }
  // Nothing half written beside it, and no save where none should be.
  if (fs::exists(save.parent_path())) {
    for (const auto& entry : fs::directory_iterator(save.parent_path()))
      EXPECT_EQ(entry.path(), save) << "left beside the save";
  }
  for (const char* relative : {relative_appdata, relative_data_home}) {
    const fs::path made = fs::path(MORVASK_DATA_DIR) / relative;
    EXPECT_FALSE(fs::exists(made)) << made;
    fs::remove_all(made);
  }
  if (!root_had_quenlit) {
    EXPECT_FALSE(fs::exists("/Quenlit"));
    std::error_code ignored;
    fs::remove_all("/Quenlit", ignored);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, SavePlaceTest, ::testing::ValuesIn(save_places),
                         [](const ::testing::TestParamInfo<SavePlace>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
