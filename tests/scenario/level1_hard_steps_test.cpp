// Level 1's hard steps on the real game (hard_steps.h): each climb past a swinging ball,
// tried from phases of the ball's swing.
//
// The recorded route (level1_new_game.steps) is played once from the main menu, and the
// game is saved just before each step's wait. A try reads that save back at once, puts
// the ball at the phase (its angle after that many steps from 0) and plays the step's
// lines three frames later, without waiting for the ball. Enough of the swing must be open, and the
// phase at which the route's wait lets the player go, the first whose angle is past the
// wait's lower bound, must pass.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "autopilot.h"
#include "engine/level_definition.h"
#include "engine/play_state.h"
#include "game_folder.h"
#include "hard_steps.h"
#include "levels/level1/level1.h"
#include "shell/save_file.h"
#include "tests/common/sanitizers.h"
#include "trials.h"

namespace {

using namespace scenario;

struct HardStep {
  const char* name;
  const char* wait;  // the route's swing line before the step
  int lines;         // the step's lines after it
  int min_window;    // frames of the swing that must be open
};

const HardStep kSteps[] = {
    {"BallCUp", "swing 2 5.2 6.0", 1, 15},   {"BallCDown", "swing 2 0.5 1.5", 1, 15},
    {"BallBUp", "swing 1 4.0 5.0", 2, 20},   {"BallBDown", "swing 1 2.8 3.8", 1, 20},
    {"BallAUp", "swing 0 3.8 5.2", 2, 20},
};

constexpr int sample_stride = 3;
// A phase is the ball's place as the save is read back; the step's first line comes
// three frames later.
constexpr const char* three_frames_first = "wait 3\n";

// The first phase whose angle, modulo 2 pi, is at least `from`.
int first_phase_past(int ball, double from) {
  int p = 0;
  while (std::fmod(static_cast<double>(angle_after(level_1, ball, p)), 2 * M_PI) < from) ++p;
  return p;
}

TEST(Level1HardSteps, EnoughOfEachSwingIsOpenAndTheRoutesWaitEndsInIt) {
  if (test_build::under_sanitizers)
    GTEST_SKIP() << "the windows are a matter of timing; the sanitizer build plays level 1 "
                    "through the recorded runs";
  const std::vector<RouteLine> route = route_lines(scenario_file("level1_new_game.steps"));
  std::vector<size_t> waits;
  std::vector<int> balls;
  std::vector<PhaseSweep> sweeps;
  for (const HardStep& step : kSteps) {
    const size_t at = find_wait(route, step.wait);
    ASSERT_LT(at, route.size()) << step.name << ": the route has no wait \"" << step.wait << "\"";
    ASSERT_TRUE(waits.empty() || at > waits.back()) << step.name << ": the steps go in route order";
    const std::vector<std::string> wait = step_words(step.wait);
    const int ball = std::atoi(wait[1].c_str());
    waits.push_back(at);
    balls.push_back(ball);
    sweeps.push_back({.name = step.name,
                      .period = swing_period(level_1, ball),
                      .must_pass = {first_phase_past(ball, std::atof(wait[2].c_str()))},
                      .min_window = step.min_window,
                      .stride = sample_stride});
  }

  // The route up to the last step's wait, with a mark (and a save) before each wait.
  std::string up_to_the_steps;
  for (size_t k = 0; k < waits.size(); ++k) {
    const size_t from = k == 0 ? 0 : waits[k - 1];
    up_to_the_steps += route_text(route, from, waits[k] - from) + "mark\n";
  }
  GameFolder game("level1-hard-steps", 0, GameFolder::SaveFolder::left_to_the_game);
  std::vector<std::string> saves(waits.size());
  Trial the_route;
  the_route.steps = up_to_the_steps;
  the_route.at_mark = [&](size_t k) {
    write_save_file(level_1.level_number, level_save_fields);
    saves[k] = game.saved();
  };

  sweep_hard_steps(game, "", {the_route}, sweeps, [&](size_t k, int phase) {
    Trial t;
    t.at_start = [&game, &saves, k, ball = balls[k], phase] {
      read_back_at_once(game, saves[k]);
      session.ball_angle[ball] = angle_after(level_1, ball, phase);
    };
    t.steps = three_frames_first + route_text(route, waits[k] + 1, kSteps[k].lines);
    return t;
  });
}

}  // namespace
