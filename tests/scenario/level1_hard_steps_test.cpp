// Level 1's hard steps on the real game: each climb past a swinging ball is tried from
// every start phase of the ball (a sample in the usual test runs; set
// MORVASK_FULL_SWEEPS=1 for every phase). Enough of the swing must be open, and every
// phase at which the recorded route's wait lets the player go must pass.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "game_folder.h"
#include "levels/registry.h"
#include "shell/integrity.h"
#include "shell/integrity_table.h"
#include "sweep.h"
#include "tests/common/sanitizers.h"

namespace fs = std::filesystem;

namespace {

constexpr int sample_stride = 3;

struct HardStep {
  const char* name;
  int swing;       // which swing line of the route starts the step (1 = the first)
  int lines;       // the step's lines after it
  int min_window;  // frames of the swing that must be open
};

std::ostream& operator<<(std::ostream& out, const HardStep& step) { return out << step.name; }

const HardStep kSteps[] = {
    {"BallCUp", 1, 1, 15},   {"BallCDown", 2, 1, 15}, {"BallBUp", 3, 2, 20},
    {"BallBDown", 4, 1, 20}, {"BallAUp", 5, 2, 20},
};
constexpr float angle_steps[3] = {0.05f, 0.04f, 0.07f};


class Level1HardStep : public ::testing::TestWithParam<HardStep> {
 protected:
  void SetUp() override {
    install_levels();
    use_integrity_expectation(&shipped_integrity);
  }
  void TearDown() override { use_integrity_expectation(nullptr); }
};

TEST_P(Level1HardStep, EnoughOfTheSwingIsOpenAndTheRoutesWaitEndsInIt) {
  if (test_build::under_sanitizers)
    GTEST_SKIP() << "the windows are a matter of timing; the sanitizer build plays level 1 "
                    "through the recorded runs";
  const HardStep& hard = GetParam();
  const std::string route =
      scenario::scenario_file("level1_new_game.steps");
  const int swing_line = scenario::nth_line_starting(route, "swing", hard.swing);
  ASSERT_GT(swing_line, 0);
  std::istringstream swing(scenario::step_lines(route, swing_line, swing_line));
  std::string word;
  int ball = 0;
  float from = 0, to = 0;
  ASSERT_TRUE(swing >> word >> ball >> from >> to);

  scenario::SweepSpec spec;
  spec.route = scenario::step_lines(route, 1, swing_line - 1);
  spec.step = scenario::step_lines(route, swing_line + 1, swing_line + hard.lines);
  spec.angle_index = ball;
  spec.angle_step = angle_steps[ball];
  spec.phase_stride = std::getenv("MORVASK_FULL_SWEEPS") ? 1 : sample_stride;
  spec.data_dir = MORVASK_DATA_DIR;
  const scenario::SweepResult result = scenario::sweep_hard_step(spec);
  ASSERT_EQ(result.failure, "");

  std::string passes;
  for (size_t k = 0; k < result.phases.size(); ++k) {
    passes += result.passed[k] ? '+' : '.';
    const float angle = std::fmod(result.phases[k] * spec.angle_step, 6.28318530718f);
    // The wait lets the player go at the first frame the angle is past `from`.
    if (angle >= from && angle < from + spec.angle_step * spec.phase_stride) {
      EXPECT_TRUE(result.passed[k]) << "phase " << result.phases[k] << " ends the wait";
    }
  }
  std::printf("%s: window %d of %d frames  %s\n", hard.name, result.window(), result.period,
              passes.c_str());
  EXPECT_GE(result.window(), hard.min_window);
}

INSTANTIATE_TEST_SUITE_P(Route, Level1HardStep, ::testing::ValuesIn(kSteps),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
