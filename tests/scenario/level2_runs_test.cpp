// Level 2 played on the real game in the scripted driver, from a "Fortsetzen" of its
// start save to the start of level 3.
//
// The run is kept as an input script (level2_run.script), recorded by the autopilot from
// level2_run.steps. The test plays the steps and requires the keys it pressed to be the
// script's, then replays the script on its own. Set MORVASK_RECORD_SCRIPTS to write the
// recording into the build folder instead of comparing (after the game's movement
// changed); MORVASK_STEPS plays another step file (for trying out a route). Under the
// sanitizers only new_game.script plays the level through.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "autopilot.h"
#include "engine/level_definition.h"
#include "level2_play.h"
#include "levels/level2/level2.h"
#include "shell/save_file.h"
#include "tests/common/sanitizers.h"

namespace fs = std::filesystem;

namespace {

// Under AddressSanitizer the level is played through by new_game.script alone, which
// follows the same steps.
using test_build::under_sanitizers;
constexpr const char* played_by_new_game = "new_game.script plays level 2 under the sanitizers";

TEST(Level2Run, FromItsStartToLevel3) {
  if (under_sanitizers) GTEST_SKIP() << played_by_new_game;
  scenario::SaveFolder folder;
  scenario::write_level_2_save(folder);
  const char* other = std::getenv("MORVASK_STEPS");
  std::string steps = other ? "" : scenario::scenario_file("level2_run.steps");
  if (other) {
    std::ifstream in(other);
    steps.assign(std::istreambuf_iterator<char>(in), {});
  }
  const scenario::Played played = scenario::play_level_2(folder, steps);
  ASSERT_TRUE(played.done) << played.message;
  EXPECT_EQ(played.deaths, 0);
  if (std::getenv("MORVASK_RECORD_SCRIPTS") || other) {
    const fs::path out = fs::path(MORVASK_BINARY_DIR) / "level2_run.script";
    std::ofstream(out, std::ios::binary) << played.script;
    std::printf("recorded %s in %lld frames\n", out.c_str(), static_cast<long long>(played.frames));
    return;
  }
  EXPECT_EQ(played.script, scenario::scenario_file("level2_run.script"));
}

// What the replayed run saw.
struct Watch {
  int deaths = 0;
  int last_death_state = 0;
  bool lever_3_before_exit = false;
  int64_t level3_start_frame = -1;
};
Watch watch;

bool watch_frame(int64_t n) {
  if (player.death_state != 0 && watch.last_death_state == 0) ++watch.deaths;
  watch.last_death_state = player.death_state;
  if (current_level == &level_2 && player.passage_state != 0 &&
      player.scroll_x == level_2_exit_x && player.scroll_y == level_2_exit_y)
    watch.lever_3_before_exit = level2.door_usable[1] == 1;
  // The run ends a few frames into level 3's start (level 3 may be played on after it).
  if (watch.level3_start_frame < 0 && scenario::current_screen() == "level_start" &&
      scenario::current_screen_level() == 3)
    watch.level3_start_frame = n;
  return watch.level3_start_frame < 0 || n < watch.level3_start_frame + 5;
}

TEST(Level2Run, ReplayFromItsStartToLevel3) {
  if (under_sanitizers) GTEST_SKIP() << played_by_new_game;
  scenario::SaveFolder folder;
  scenario::write_level_2_save(folder);
  watch = Watch{};
  scenario::replay_on_save(folder, scenario::scenario_file("level2_run.script"), watch_frame);
  EXPECT_EQ(watch.deaths, 0);
  EXPECT_TRUE(watch.lever_3_before_exit);
  ASSERT_GE(watch.level3_start_frame, 0) << "level 3 never starts";
  const std::string line = folder.saved();
  if (save_field_value(line, 2) == 2) {
    // Level 3 is still the placeholder, which saves nothing: the file holds save lever
    // 102 (pulled facing right), with door 10 open and barrier 12 off as levers 1 and 2
    // left them, and the exit still shut.
    EXPECT_EQ(line.size(), 370u);
    EXPECT_EQ(save_field_value(line, 3), 3700);
    EXPECT_EQ(save_field_value(line, 4), 2775);
    EXPECT_EQ(save_field_value(line, 13), 0);  // door_usable[1]
    EXPECT_EQ(save_field_value(line, 23), 1);  // door_usable[10]
    EXPECT_EQ(save_field_value(line, 37), 0);  // barrier_on[13]
  } else {
    EXPECT_EQ(save_field_value(line, 2), 3);  // level 3's start save
  }
}

}  // namespace
