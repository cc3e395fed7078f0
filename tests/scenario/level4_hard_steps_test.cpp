// The hard steps of level 4 on the real game (hard_steps.h): the waits of the recorded run
// (level4_run.steps) for a ball or for the barrier timers, each followed by the lines that
// must get past. Phases the wait admits are tried, starting from a save just before the
// step: the player comes back at the save through the engine's reload, walks to the wait,
// and the hazard is put at that phase there; the lines after the wait must then pass
// without a death. All the steps' tries run in one run of the game.
//
// A barrier crossing is tried one timer at a time, the other group held off; the two
// groups switch different barriers, so a crossing is safe when each group's part is.
//
// MORVASK_FULL_SWEEPS=1 tries every phase of a whole period instead, which shows the
// windows in which the step can be done.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "autopilot.h"
#include "engine/level_definition.h"
#include "hard_steps.h"
#include "level4_game.h"
#include "levels/level4/level4.h"
#include "tests/common/sanitizers.h"
#include "trials.h"

using namespace level4_game;

namespace {

using namespace scenario;

// Of the phases a wait admits, both ends of every range and every so many between them
// are tried; the sanitizer build tries the ends only.
constexpr int sample_every = test_build::under_sanitizers ? 0 : 10;
constexpr const char* alive_after = "wait 10\n";  // the player must still be alive then

enum class Hazard { ball_1, ball_2, ball_3, group_a, group_b };

struct HardStep {
  const char* name;
  int32_t x, y;
  bool right;
  const char* before;  // steps from the save to the wait
  const char* wait;    // the route's wait line
  int occurrence;      // which of the route's lines reading so (1: the first)
  int lines;           // step lines after the wait that the step covers
  Hazard hazard;
  // The swept ball's phase at the start, so that the steps before the wait are safe
  // (-1: as it comes).
  int start_phase = -1;
  // Another ball kept out of the way: its angle index and phase at the start.
  int other_ball = -1;
  int other_phase = 0;
};

constexpr const char* barriers_7_and_8 = "timers 1 33 63 2 93 172";
const HardStep steps[] = {
    {"Barriers7And8A", 2900, 3075, false, "", barriers_7_and_8, 1, 1, Hazard::group_a},
    {"Barriers7And8B", 2900, 3075, false, "", barriers_7_and_8, 1, 1, Hazard::group_b},
    {"Ball1Approach", 4500, 2175, true, "climb up 2025\n", "swing 0 3.564 3.96 5.382 5.976", 1, 3,
     Hazard::ball_1},
    {"Ball1Leave", 5000, 1875, true, "crouch\n", "swing 0 0.486 1.26 2.52 5.724", 1, 3,
     Hazard::ball_1, 100},
    {"Ball3Approach", 5050, 1875, true, "climb down 2025\n", "swing 2 0 0.80 6.24 6.29", 1, 3,
     Hazard::ball_3, -1, 0, 150},
    {"Ball3Leave", 5000, 2175, false, "crouch\n", "swing 2 0 1.12 5.68 6.29", 1, 3,
     Hazard::ball_3, 5},
    {"Ball2", 5050, 2775, true, "", "swing 1 1.65 3.10", 1, 2, Hazard::ball_2},
    {"Barrier6", 3550, 1575, false, "", "timers 2 92 172", 1, 1, Hazard::group_b},
    {"Barriers4And5A", 3100, 1575, false, "", barriers_7_and_8, 2, 1, Hazard::group_a},
    {"Barriers4And5B", 3100, 1575, false, "", barriers_7_and_8, 2, 1, Hazard::group_b},
    {"Barriers1To3A", 2600, 1575, false, "", "timers 1 33 63 2 93 151", 1, 1, Hazard::group_a},
    {"Barriers1To3B", 2600, 1575, false, "", "timers 1 33 63 2 93 151", 1, 1, Hazard::group_b},
};

int ball_index(Hazard h) { return h == Hazard::ball_1 ? 0 : h == Hazard::ball_2 ? 1 : 2; }
bool is_ball(Hazard h) { return h != Hazard::group_a && h != Hazard::group_b; }
const BarrierGroupTimer& timer_of(Hazard h) {
  return level_4.barrier_timers[h == Hazard::group_a ? 0 : 1];
}

void hold_off(const BarrierGroupTimer& timer) {
  for (int32_t* flag : timer.members) *flag = 0;
  *timer.counter = 0;
}

// The phases at which the wait lets the player go on (for a timer, only the wait's range
// for that timer counts; a wait that does not look at it admits every phase).
std::vector<int> admitted(const HardStep& h, int period) {
  const std::vector<std::string> wait = step_words(h.wait);
  if (is_ball(h.hazard)) return swing_phases(level_4, wait);
  const int k = h.hazard == Hazard::group_a ? 1 : 2;
  int from = 0, to = period - 1;
  for (size_t i = 1; i + 2 < wait.size(); i += 3)
    if (std::atoi(wait[i].c_str()) == k) {
      from = std::atoi(wait[i + 1].c_str());
      to = std::atoi(wait[i + 2].c_str());
      break;
    }
  std::vector<int> out;
  for (int phase = 0; phase < period; ++phase)
    if (in_timer_range(phase, from, to)) out.push_back(phase);
  return out;
}

// The try of a hard step at a phase: from its save, with the hazard put at the phase
// when the player reaches the wait.
Trial trial_at(const HardStep& h, const std::string& after, int phase) {
  Trial t;
  t.save = save_line(standing_at(h.x, h.y, h.right));
  t.steps = std::string(h.before) + "mark\n" + after + alive_after;
  t.at_start = [h] {
    if (h.start_phase >= 0)
      session.ball_angle[ball_index(h.hazard)] = angle_after(level_4, ball_index(h.hazard), h.start_phase);
    if (h.other_ball >= 0)
      session.ball_angle[h.other_ball] = angle_after(level_4, h.other_ball, h.other_phase);
  };
  t.at_mark = [h, phase](size_t) {
    if (is_ball(h.hazard))
      session.ball_angle[ball_index(h.hazard)] = angle_after(level_4, ball_index(h.hazard), phase);
    else
      put_timer_at(timer_of(h.hazard), phase);
  };
  if (!is_ball(h.hazard)) {
    const Hazard other = h.hazard == Hazard::group_a ? Hazard::group_b : Hazard::group_a;
    t.each_frame = [other] { hold_off(timer_of(other)); };
  }
  return t;
}

TEST(Level4HardSteps, EveryPhaseAWaitAdmitsGetsPast) {
  const std::vector<RouteLine> route = route_lines(scenario_file("level4_run.steps"));
  std::vector<std::string> afters;
  std::vector<PhaseSweep> sweeps;
  for (const HardStep& h : steps) {
    const size_t at = find_wait(route, h.wait, h.occurrence);
    ASSERT_LT(at, route.size()) << h.name << ": the route has no wait \"" << h.wait << "\"";
    afters.push_back(route_text(route, at + 1, h.lines));
    const int period = is_ball(h.hazard) ? swing_period(level_4, ball_index(h.hazard))
                                         : 2 * (timer_of(h.hazard).limit + 1);
    sweeps.push_back({.name = h.name,
                      .period = period,
                      .must_pass = admitted(h, period),
                      .sample = sample_every});
  }
  Game game(save_line(standing_at(steps[0].x, steps[0].y, steps[0].right)));
  sweep_hard_steps(game, continue_level(4), {}, sweeps,
                   [&](size_t k, int phase) { return trial_at(steps[k], afters[k], phase); });
}

}  // namespace
