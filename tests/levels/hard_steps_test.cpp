// The hard steps of level 2 (the places where a ball leaves a player only some of
// its swing to get past) keep a fair share of the swing with the shipped sprites: each
// step is tried from every phase of its ball, and enough of them must pass.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "route_levels.h"
#include "route_model.h"

namespace {

struct HardStep {
  const char* name;
  int level;
  const char* route_file;
  int swing;        // which swing line of the route (1 = the first) starts the step
  int lines;        // step lines after it that the step covers
  int ball_angle;   // the angle that swing waits for
  float angle_step;
  int min_phases;   // of one period, at least this many start phases must pass
};

const HardStep kSteps[] = {
    {"Level2HallOfBall3", 2, "levels/level2/route.txt", 3, 3, 0, 0.05f, 12},
    {"Level2Ledges", 2, "levels/level2/route.txt", 4, 3, 0, 0.05f, 12},
    {"Level2UpperHallOut", 2, "levels/level2/route.txt", 5, 4, 0, 0.05f, 12},
    {"Level2UpperHallBack", 2, "levels/level2/route.txt", 6, 3, 0, 0.05f, 12},
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

bool is_swing(const std::string& line) {
  std::istringstream w(line);
  std::string cmd;
  return (w >> cmd) && cmd == "swing";
}

bool is_step(const std::string& line) {
  std::istringstream w(line.substr(0, line.find('#')));
  std::string cmd;
  return static_cast<bool>(w >> cmd);
}

class HardStepTest : public ::testing::TestWithParam<HardStep> {};

TEST_P(HardStepTest, EnoughPhasesOfTheBallLetThePlayerPass) {
  const HardStep& h = GetParam();
  const std::vector<std::string> route = lines_of(route::read_source_file(h.route_file));
  size_t at = 0;
  for (int seen = 0; at < route.size(); ++at)
    if (is_swing(route[at]) && ++seen == h.swing) break;
  ASSERT_LT(at, route.size()) << "the route has no swing line " << h.swing;
  size_t end = at + 1;
  for (int n = 0; end < route.size() && n < h.lines; ++end)
    if (is_step(route[end])) ++n;
  const int period = static_cast<int>(std::lround(2 * M_PI / h.angle_step));

  const route::Level level = level2_route_level();
  int passed = 0;
  for (int phase = 0; phase < period; ++phase) {
    std::string text;
    for (size_t i = 0; i < at; ++i) text += route[i] + "\n";
    char sync[80];
    std::snprintf(sync, sizeof sync, "swing %d 0 %.4f\nwait %d\n", h.ball_angle, h.angle_step + 1e-4, phase);
    text += sync;
    for (size_t i = at + 1; i < end; ++i) text += route[i] + "\n";
    if (route::play_route(level, text).ok) ++passed;
  }
  std::printf("%s: %d of %d phases pass\n", h.name, passed, period);
  EXPECT_GE(passed, h.min_phases);
}

INSTANTIATE_TEST_SUITE_P(Routes, HardStepTest, ::testing::ValuesIn(kSteps),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
