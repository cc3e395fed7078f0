// Level 3's hard steps on the real game (hard_steps.h), each tried from phases of its
// hazard:
//  - lock 1 under the patrol ball: up the ladder at 1700 to lever 1, crouch while the
//    ball passes, and back to the ladder in two legs, crouching once more; the phase is
//    the ball's place on its 342-frame circuit when the leg begins;
//  - the drop order: after each drop lever's pull the player walks away from under the
//    falling ball; the phase is how far the ball has dropped when the walk begins.
// Each step begins from a save standing where it begins: a try reads that save back at
// once, puts the player and the hazard at the phase and plays the step's lines three
// frames later. Enough of each must be open, and the phase at which the recorded route
// goes must pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/play_state.h"
#include "hard_steps.h"
#include "level3_play.h"
#include "levels/level3/level3.h"
#include "tests/common/sanitizers.h"
#include "trials.h"

namespace {

using level3_play::Level3Game;
using namespace scenario;

// The sanitizer build tries two phases of each.
constexpr int patrol_stride = test_build::under_sanitizers ? 171 : 38;
constexpr int drop_stride = test_build::under_sanitizers ? 150 : 30;

constexpr int circuit = 342;     // frames of one circuit of the patrol ball
constexpr int full_drop = 300;
constexpr int32_t crouched_right = 487, crouched_left = 494;
constexpr int32_t climbing_left = 510;
constexpr int32_t standing_right = 421, standing_left = 439;
// The hazard is put at its phase as the save is read back; the step's first line comes
// three frames later.
constexpr const char* three_frames_first = "wait 3\n";

// The patrol ball t frames into its circuit from its start at (1700, 900), going right.
void put_patrol_ball(int t) { put_patrol_ball_at(0, 400, t); }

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
  int stride;               // every stride-th phase is tried (all with MORVASK_FULL_SWEEPS)
  void (*pose)(int phase);  // the player's pose and the hazard's state at the phase
};

const HardStep kSteps[] = {
    {"PatrolUpToLever1", 1350, 975, false, "climb up 675\nrun right 2300\nlever 1\ncrouch\n",
     circuit, 80, 60, patrol_stride,
     [](int t) {
       put_patrol_ball(t);
       player.scroll_y = 775;  // hanging on the ladder at 1700
       player.ladder_state = 3;
       player.at_floor_level = 0;
       player.player_sprite = climbing_left;
     }},
    {"PatrolBackToTheMiddle", 2300, 675, true, "rise\nrun left 1950\ncrouch\n", circuit, 180, 60,
     patrol_stride,
     [](int t) {
       put_patrol_ball(t);
       crouch(true);
     }},
    {"PatrolBackToTheLadder", 1950, 675, false, "rise\nrun left 1350\nclimb down 975\n", circuit,
     113, 60, patrol_stride,
     [](int t) {
       put_patrol_ball(t);
       crouch(false);
     }},
    {"AwayFromBall4", 3650, 975, true, "walk left 3400\n", full_drop, 0, 100, drop_stride,
     [](int d) { dropping(4, d); }},
    {"AwayFromBall3", 3400, 975, false, "walk left 3100\n", full_drop, 0, 100, drop_stride,
     [](int d) { dropping(3, d); }},
    {"AwayFromBall2", 3100, 975, false, "walk left 2750\n", full_drop, 0, 100, drop_stride,
     [](int d) { dropping(2, d); }},
};

class Level3HardSteps : public Level3Game {};

TEST_F(Level3HardSteps, EnoughIsOpenAndTheRoutesPhasePasses) {
  // The saves the steps begin from: standing where each begins.
  std::vector<std::string> saves;
  std::vector<PhaseSweep> sweeps;
  for (const HardStep& step : kSteps) {
    write_save([&] {
      player.scroll_x = step.x;
      player.scroll_y = step.y;
      player.facing_right = step.right ? 1 : 0;
      player.player_sprite = step.right ? standing_right : standing_left;
    });
    saves.push_back(saved());
    sweeps.push_back({.name = step.name,
                      .period = step.period,
                      .must_pass = {step.route_phase},
                      .min_window = step.min_window,
                      .stride = step.stride});
  }
  write_save(saves.front());
  sweep_hard_steps(*this, continue_level(3), {}, sweeps, [&](size_t k, int phase) {
    Trial t;
    t.at_start = [this, &saves, k, phase] {
      read_back_at_once(*this, saves[k]);
      kSteps[k].pose(phase);
    };
    t.steps = three_frames_first + std::string(kSteps[k].steps);
    return t;
  });
}

}  // namespace
