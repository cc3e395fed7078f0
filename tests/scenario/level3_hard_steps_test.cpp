// Level 3's hard steps on the real game, each tried from every phase of its hazard (a
// sample in the usual test runs; set MORVASK_FULL_SWEEPS=1 for every phase):
//  - lock 1 under the patrol ball: up the ladder at 1700 to lever 1, crouch while the
//    ball passes, and back to the ladder in two legs, crouching once more; the phase is
//    the ball's place on its 342-frame circuit when the leg begins;
//  - the drop order: after each drop lever's pull the player walks away from under the
//    falling ball; the phase is how far the ball has dropped when the walk begins.
// Enough of each must be open, and the phase at which the recorded route goes must pass.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/play_state.h"
#include "level3_play.h"
#include "levels/level3/level3.h"
#include "sweep.h"
#include "tests/common/sanitizers.h"

namespace {

using level3_play::Level3Game;

// The sanitizer build tries two phases of each.
constexpr int patrol_stride = test_build::under_sanitizers ? 171 : 38;
constexpr int drop_stride = test_build::under_sanitizers ? 150 : 30;

constexpr int circuit = 342;     // frames of one circuit of the patrol ball
constexpr int full_drop = 300;
constexpr int32_t crouched_right = 487, crouched_left = 494;
constexpr int32_t climbing_left = 510;

// The patrol ball t frames into its circuit from its start at (1700, 900), going right.
void put_patrol_ball(int t) {
  ball_slots.ball_offset_x = 0;
  ball_slots.ball_offset_y = 400;
  level3.patrol_phase = 1;
  for (int k = 0; k < t; ++k) {
    int32_t& x = ball_slots.ball_offset_x;
    int32_t& y = ball_slots.ball_offset_y;
    int32_t& phase = level3.patrol_phase;
    if (phase == 1) {
      if (x != 900) x += 10;
      else if (y != 0) y -= 5;
      else phase = 2;
    } else {
      if (x != 0) x -= 10;
      else if (y != 400) y += 5;
      else phase = 1;
    }
  }
}

void crouch(bool right) {
  player.crouch_state = 1;
  player.player_sprite = right ? crouched_right : crouched_left;
}

// ball 2..4 released and dropped by `drop`, every ball to its right at rest.
void dropping(int ball, int drop) {
  int32_t* releases[] = {&ball_slots.ball_release_1, &ball_slots.ball_release_2,
                         &level3.ball_release_3};
  int32_t* drops[] = {&level3.drop_offset_1, &level3.drop_offset_2, &level3.drop_offset_3};
  for (int k = ball - 2; k < 3; ++k) {
    *releases[k] = k == ball - 2 ? 1 : 2;
    *drops[k] = k == ball - 2 ? drop : full_drop;
  }
}

struct HardStep {
  const char* name;
  int32_t x, y;             // where the step begins (saved standing there)
  bool right;
  const char* steps;        // the step's own lines
  int period;
  int route_phase;          // the phase at which the recorded route begins the step
  int min_window;           // frames of the period that must be open
  void (*pose)(int phase);  // the player's pose and the hazard's state at the phase
};

std::ostream& operator<<(std::ostream& out, const HardStep& step) { return out << step.name; }

const HardStep kSteps[] = {
    {"PatrolUpToLever1", 1350, 975, false, "climb up 675\nrun right 2300\nlever 1\ncrouch\n",
     circuit, 80, 60,
     [](int t) {
       put_patrol_ball(t);
       player.scroll_y = 775;  // hanging on the ladder at 1700
       player.ladder_state = 3;
       player.at_floor_level = 0;
       player.player_sprite = climbing_left;
     }},
    {"PatrolBackToTheMiddle", 2300, 675, true, "rise\nrun left 1950\ncrouch\n", circuit, 180, 60,
     [](int t) {
       put_patrol_ball(t);
       crouch(true);
     }},
    {"PatrolBackToTheLadder", 1950, 675, false, "rise\nrun left 1350\nclimb down 975\n", circuit,
     113, 60,
     [](int t) {
       put_patrol_ball(t);
       crouch(false);
     }},
    {"AwayFromBall4", 3650, 975, true, "walk left 3400\n", full_drop, 0, 100,
     [](int d) { dropping(4, d); }},
    {"AwayFromBall3", 3400, 975, false, "walk left 3100\n", full_drop, 0, 100,
     [](int d) { dropping(3, d); }},
    {"AwayFromBall2", 3100, 975, false, "walk left 2750\n", full_drop, 0, 100,
     [](int d) { dropping(2, d); }},
};

const HardStep* active = nullptr;

class Level3HardStep : public Level3Game, public ::testing::WithParamInterface<HardStep> {};

TEST_P(Level3HardStep, EnoughIsOpenAndTheRoutesPhasePasses) {
  const HardStep& hard = GetParam();
  // The save the step begins from: standing where it begins.
  write_save([&] {
    player.scroll_x = hard.x;
    player.scroll_y = hard.y;
    player.facing_right = hard.right ? 1 : 0;
    player.player_sprite = hard.right ? 421 : 439;
  });
  scenario::SweepSpec spec;
  spec.level = 3;
  spec.save = saved();
  spec.route = "continue\nplay 3\n";
  spec.step = hard.steps;
  spec.period = hard.period;
  active = &hard;
  spec.set_phase = [](int phase) { active->pose(phase); };
  const bool full = std::getenv("MORVASK_FULL_SWEEPS") != nullptr;
  spec.phase_stride = full ? 1 : hard.period == circuit ? patrol_stride : drop_stride;
  spec.phase_offset = hard.route_phase;
  spec.data_dir = MORVASK_DATA_DIR;
  const scenario::SweepResult result = scenario::sweep_hard_step(spec);
  active = nullptr;
  ASSERT_EQ(result.failure, "");

  std::string passes;
  for (size_t k = 0; k < result.phases.size(); ++k) {
    passes += result.passed[k] ? '+' : '.';
    if (result.phases[k] == hard.route_phase) {
      EXPECT_TRUE(result.passed[k]) << "the route's phase " << hard.route_phase;
    }
  }
  std::printf("%s: window %d of %d frames  %s\n", hard.name, result.window(), result.period,
              passes.c_str());
  EXPECT_GE(result.window(), hard.min_window);
}

INSTANTIATE_TEST_SUITE_P(Route, Level3HardStep, ::testing::ValuesIn(kSteps),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
