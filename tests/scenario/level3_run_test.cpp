// Level 3 played on the real game from its start save ("Fortsetzen") to the start of
// level 4, without a death: the autopilot plays level3_run.steps and must make exactly
// the keys of the recorded level3_run.script, and the script replayed reaches level 4.
//
// Set MORVASK_RECORD_SCRIPTS to write the script the steps make into the build folder
// (after the game's movement changed); MORVASK_STEPS plays another step file instead,
// and MORVASK_SAVE starts it from another save file (for trying out a route).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/play_state.h"
#include "level3_play.h"
#include "levels/level3/level3.h"
#include "tests/common/sanitizers.h"

namespace fs = std::filesystem;

namespace {

using level3_play::Level3Game;
using level3_play::Played;
using level3_play::scenario_file;

// A script without its comment lines.
std::string events_of(const std::string& script) {
  std::istringstream in(script);
  std::string out;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') out += line + "\n";
  return out;
}

using scenario::read_text;

class Level3Run : public Level3Game {};

// What a run went through on its way.
struct Seen {
  bool lift_used = false;
  int32_t locks_at_lift = 0;
  int32_t most_dropped = 0;
};

std::function<void(int64_t)> watching(Seen& seen) {
  return [&seen](int64_t) {
    if (player.scroll_x == level_3_lift_x && player.passage_state == 3 &&
        player.scroll_y > level_3_lift_y) {
      seen.lift_used = true;
      seen.locks_at_lift = 0;
      for (int k = 1; k <= Level3Variables::lock_count; ++k) seen.locks_at_lift += level3.lock_flags[k];
    }
    const int32_t dropped = (ball_slots.ball_release_1 == 2) + (ball_slots.ball_release_2 == 2) +
                            (level3.ball_release_3 == 2);
    seen.most_dropped = std::max(seen.most_dropped, dropped);
  };
}

TEST_F(Level3Run, Record) {
  if (!std::getenv("MORVASK_RECORD_SCRIPTS")) GTEST_SKIP() << "recording not asked for";
  const char* steps = std::getenv("MORVASK_STEPS");
  const char* save = std::getenv("MORVASK_SAVE");
  if (save) write_save(read_text(save));
  else write_save();
  const Played p = play(steps ? read_text(steps) : scenario_file("level3_run.steps"));
  const fs::path out = fs::path(MORVASK_BINARY_DIR) / "level3_run.script";
  std::ofstream(out, std::ios::binary) << p.script;
  std::printf("recorded %s: %lld frames from the first play frame, %d deaths\n", out.c_str(),
              static_cast<long long>(p.frames - p.play_start), p.deaths);
  ASSERT_TRUE(p.done) << "frame " << p.frames << ": " << p.message;
}

TEST_F(Level3Run, FromItsStartToLevel4) {
  // Some twenty times slower there; the level's mechanisms and its exit are run in the
  // sanitizer build by level3_mechanisms_test.cpp.
  if (test_build::under_sanitizers) GTEST_SKIP() << "the whole run is played in the plain build only";
  const std::string script = scenario_file("level3_run.script");
  // The steps make exactly the recorded keys.
  {
    write_save();
    Seen seen;
    const Played p = play(scenario_file("level3_run.steps"), watching(seen));
    ASSERT_TRUE(p.done) << "frame " << p.frames << ": " << p.message;
    EXPECT_EQ(p.deaths, 0);
    EXPECT_EQ(p.script, events_of(script)) << "the steps no longer make the recorded script";
  }
  write_save();
  Seen seen;
  const Played p = replay(script, watching(seen));
  EXPECT_EQ(p.deaths, 0);
  ASSERT_GE(p.level4_start, 0) << "level 4 never starts";
  EXPECT_TRUE(seen.lift_used);
  EXPECT_EQ(seen.locks_at_lift, Level3Variables::lock_count);
  EXPECT_EQ(seen.most_dropped, 3);
  std::printf("level 3 run: %lld frames from the first play frame to level 4's start\n",
              static_cast<long long>(p.level4_start - p.play_start));
}

}  // namespace
