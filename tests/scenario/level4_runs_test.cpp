// Level 4 played on the real game from its start save ("Fortsetzen") through the alarm
// and the countdown to the finish line, the closing diary page, the credits and the main
// menu, and "Beenden".
//
// The run is kept as an input script (level4_run.script), recorded by the autopilot from
// level4_run.steps; set MORVASK_RECORD_SCRIPTS to record it again into the build folder
// (MORVASK_STEPS plays another step file, MORVASK_SCRIPT_OUT names the output).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/level_definition.h"
#include "engine/play_state.h"
#include "level4_game.h"
#include "levels/level4/level4.h"
#include "shell/game.h"
#include "shell/save_file.h"
#include "tests/common/sanitizers.h"

namespace fs = std::filesystem;
using level4_game::Game;

namespace {

TEST(Level4Run, Record) {
  if (!std::getenv("MORVASK_RECORD_SCRIPTS")) GTEST_SKIP() << "recording not asked for";
  const char* other = std::getenv("MORVASK_STEPS");
  // MORVASK_SAVE_FIELDS="3=2900,4=2775" starts from another save (for trying a part).
  std::map<int, int32_t> fields;
  if (const char* f = std::getenv("MORVASK_SAVE_FIELDS"))
    for (std::istringstream in(f); !in.eof();) {
      int k = 0;
      char eq = 0, comma = 0;
      int32_t value = 0;
      if (in >> k >> eq >> value) fields[k] = value;
      in >> comma;
    }
  Game game(level4_game::save_line(fields));
  scenario::Autopilot pilot(level4_game::read_text(
      other ? fs::path(other) : level4_game::scenario_dir() / "level4_run.steps"));
  const driver::RunResult result = game.play(pilot);
  ASSERT_TRUE(pilot.done()) << "frame " << result.frames << ": " << pilot.message();
  const char* out_name = std::getenv("MORVASK_SCRIPT_OUT");
  const fs::path out =
      out_name ? fs::path(out_name) : fs::path(MORVASK_BINARY_DIR) / "level4_run.script";
  std::ofstream(out, std::ios::binary) << pilot.script();
  std::printf("recorded %s (%zu events, %d deaths, %lld frames)\n", out.c_str(),
              pilot.events().size(), pilot.deaths(), static_cast<long long>(result.frames));
}

}  // namespace

namespace {

// What the replayed run saw.
struct RunWatch {
  int deaths = 0;
  int last_death_state = 0;
  int64_t alarm = -1, door_2 = -1, finish = -1, closing = -1, credits = -1, menu = -1;
  int64_t margin = -1;  // frames from door 2 to the countdown's end
  std::string last_screen;
  int64_t credits_frames = 0, closing_frames = 0;
};
RunWatch run_watch;

bool watch_run(int64_t n) {
  RunWatch& w = run_watch;
  if (player.death_state != 0 && w.last_death_state == 0) ++w.deaths;
  w.last_death_state = player.death_state;
  const std::string screen = scenario::current_screen();
  if (screen == "play" && current_level == &level_4) {
    if (w.alarm < 0 && level4.alarm_active == 1) w.alarm = n;
    if (w.door_2 < 0 && player.passage_state != 0 && player.scroll_y == 1575 &&
        player.passage_target_x == 5500) {
      w.door_2 = n;
      const int32_t left = (level4.countdown_minutes - digit_zero) * seconds_per_minute +
                           level4.countdown_seconds - digit_zero;
      w.margin = (60 - level4.countdown_tick) + 1 + (left - 1) * 61;
    }
    if (w.finish < 0 && level4.finishing == 1) w.finish = n;
  }
  if (screen == "closing_diary") {
    if (w.closing < 0) w.closing = n;
    ++w.closing_frames;
  }
  if (screen == "credits") {
    if (w.credits < 0) w.credits = n;
    ++w.credits_frames;
  }
  if (screen == "main_menu" && w.credits >= 0 && w.menu < 0) w.menu = n;
  w.last_screen = screen;
  return true;
}

TEST(Level4Run, TheRecordedRunGoesFromTheStartSaveToTheCreditsAndEnds) {
  if (test_build::under_sanitizers)
    GTEST_SKIP() << "15,000 frames of play and screens; the alarm and finish tests run the "
                    "level's own code under the sanitizers";
  Game game(level4_game::save_line());
  std::string error;
  ASSERT_TRUE(driver::parse_script(
      level4_game::read_text(level4_game::scenario_dir() / "level4_run.script"),
      game.config.events, &error))
      << error;
  run_watch = RunWatch{};
  game.config.on_frame = watch_run;
  const driver::RunResult result = driver::run_scripted(game.config, start_game);
  const RunWatch& w = run_watch;
  EXPECT_EQ(w.deaths, 0);
  ASSERT_GT(w.alarm, 0) << "the alarm is never pulled";
  ASSERT_GT(w.door_2, w.alarm) << "door 2 is never used";
  EXPECT_GE(w.margin, 0);
  ASSERT_GT(w.finish, w.door_2) << "the finish line is never reached";
  ASSERT_GT(w.closing, w.finish) << "the closing diary page never shows";
  // The closing page's first frame is the 256th counted from the one that reached the
  // line (the watch sees each frame's state at the start of the next).
  EXPECT_EQ(w.closing - w.finish, 255);
  // The page is typed to its end (302 characters, a character every 4 frames) and fades.
  EXPECT_GT(w.closing_frames, 302 * 4);
  // The finish writes no save: the file holds save lever 101's.
  const std::string saved = game.saved();
  EXPECT_EQ(save_field_value(saved, 3), 2900);
  EXPECT_EQ(save_field_value(saved, 4), 2775);
  std::printf("level 4 run: alarm at frame %lld, door 2 %lld frames later with %lld to spare, "
              "finish at %lld, closing page at %lld, %lld frames in all\n",
              static_cast<long long>(w.alarm), static_cast<long long>(w.door_2 - w.alarm),
              static_cast<long long>(w.margin), static_cast<long long>(w.finish),
              static_cast<long long>(w.closing), static_cast<long long>(result.frames));
  // Twenty pictures of 256 frames and the closing text; then the menu and "Beenden".
  EXPECT_EQ(w.credits_frames, 21 * 256);
  EXPECT_GT(w.menu, w.credits);
  EXPECT_TRUE(result.ended_by_program);
  EXPECT_EQ(result.exit_code, 0);
}

}  // namespace
