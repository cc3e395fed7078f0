// The hard steps of level 4 on the real game: the waits of the recorded run (level4_run.steps)
// for a ball or for the barrier timers, each followed by the lines that must get past.
// Phases the wait admits are tried, starting from a save just before the step: the
// player stands where the save puts them, walks to the wait, and the hazard is put at
// that phase there; the lines after the wait must then pass without a death. All the
// steps' tries run in one run of the game, each coming back at its save.
//
// A barrier crossing is tried one timer at a time, the other group held off; the two
// groups switch different barriers, so a crossing is safe when each group's part is.
//
// MORVASK_FULL_SWEEPS=1 tries every phase of a whole period instead and prints the
// windows in which the step can be done.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "engine/level_definition.h"
#include "level4_game.h"
#include "levels/level4/level4.h"
#include "tests/common/sanitizers.h"

using namespace level4_game;

namespace {

// Of the phases a wait admits, both ends of every range and every so many between them
// are tried; the sanitizer build tries the ends only. MORVASK_FULL_SWEEPS tries all.
constexpr int sample_every = test_build::under_sanitizers ? 1000 : 10;

enum class Hazard { ball_1, ball_2, ball_3, group_a, group_b };

struct HardStep {
  const char* name;
  int32_t x, y;
  bool right;
  const char* before;  // steps from the save to the wait
  int wait;            // the wait's number among the swing and until lines of the run
  int lines;           // step lines after the wait that the step covers
  Hazard hazard;
  // The swept ball's phase at the start, so that the steps before the wait are safe
  // (-1: as it comes).
  int start_phase = -1;
  // Another ball kept out of the way: its angle index and phase at the start.
  int other_ball = -1;
  int other_phase = 0;
};

const HardStep steps[] = {
    {"Barriers7And8A", 2900, 3075, false, "", 1, 1, Hazard::group_a},
    {"Barriers7And8B", 2900, 3075, false, "", 1, 1, Hazard::group_b},
    {"Ball1Approach", 4500, 2175, true, "climb up 2025\n", 2, 3, Hazard::ball_1},
    {"Ball1Leave", 5000, 1875, true, "crouch\n", 3, 3, Hazard::ball_1, 100},
    {"Ball3Approach", 5050, 1875, true, "climb down 2025\n", 4, 3, Hazard::ball_3, -1, 0, 150},
    {"Ball3Leave", 5000, 2175, false, "crouch\n", 5, 3, Hazard::ball_3, 5},
    {"Ball2", 5050, 2775, true, "", 6, 2, Hazard::ball_2},
    {"Barrier6", 3550, 1575, false, "", 7, 1, Hazard::group_b},
    {"Barriers4And5A", 3100, 1575, false, "", 8, 1, Hazard::group_a},
    {"Barriers4And5B", 3100, 1575, false, "", 8, 1, Hazard::group_b},
    {"Barriers1To3A", 2600, 1575, false, "", 9, 1, Hazard::group_a},
    {"Barriers1To3B", 2600, 1575, false, "", 9, 1, Hazard::group_b},
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line.substr(0, line.find('#')));
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

bool is_wait(const std::string& line) {
  const std::vector<std::string> w = words(line);
  return !w.empty() && (w[0] == "swing" || w[0] == "timers");
}

int ball_index(Hazard h) { return h == Hazard::ball_1 ? 0 : h == Hazard::ball_2 ? 1 : 2; }
bool is_ball(Hazard h) { return h != Hazard::group_a && h != Hazard::group_b; }
const BarrierGroupTimer& timer_of(Hazard h) {
  return level_4.barrier_timers[h == Hazard::group_a ? 0 : 1];
}

float angle_at(int k, int phase) {
  float a = 0.0f;
  for (int i = 0; i < phase; ++i) a += level_4.angle_steps[k];
  return a;
}

int period_of(Hazard h) {
  if (is_ball(h)) return static_cast<int>(2 * M_PI / level_4.angle_steps[ball_index(h)]) + 1;
  return 2 * (timer_of(h).limit + 1);
}

// A timer at a phase of its period: on with the counter at phase for the first
// limit + 1 phases, off with the counter at phase - limit - 1 after them.
void set_timer(const BarrierGroupTimer& timer, int phase) {
  const bool on = phase <= timer.limit;
  for (int32_t* flag : timer.members) *flag = on ? 1 : 0;
  *timer.counter = on ? phase : phase - timer.limit - 1;
}
void hold_off(const BarrierGroupTimer& timer) {
  for (int32_t* flag : timer.members) *flag = 0;
  *timer.counter = 0;
}

// Whether the wait line lets the player go on at this phase of the hazard (for a
// timer, only the line's conditions on that timer's own variables count).
bool admitted(const std::vector<std::string>& wait, Hazard h, int phase) {
  if (is_ball(h)) {
    const double a = std::fmod(static_cast<double>(angle_at(ball_index(h), phase)), 2 * M_PI);
    for (size_t i = 2; i + 1 < wait.size(); i += 2)
      if (a >= std::atof(wait[i].c_str()) && a < std::atof(wait[i + 1].c_str())) return true;
    return false;
  }
  // timers <k> <from> <to> ...: the range given for this hazard's timer.
  const int k = h == Hazard::group_a ? 1 : 2;
  for (size_t i = 1; i + 2 < wait.size(); i += 3) {
    if (std::atoi(wait[i].c_str()) != k) continue;
    const int from = std::atoi(wait[i + 1].c_str()), to = std::atoi(wait[i + 2].c_str());
    return from <= to ? phase >= from && phase <= to : phase >= from || phase <= to;
  }
  return true;  // the wait does not look at this timer
}

std::string windows(const std::vector<int>& phases) {
  std::string out;
  for (size_t i = 0; i < phases.size();) {
    size_t j = i;
    while (j + 1 < phases.size() && phases[j + 1] == phases[j] + 1) ++j;
    out += (out.empty() ? "" : ", ") + std::to_string(phases[i]) +
           (j > i ? ".." + std::to_string(phases[j]) : "");
    i = j + 1;
  }
  return out;
}

// One hard step's trials among all of them.
struct Sweep {
  const HardStep* step = nullptr;
  std::vector<std::string> wait;  // the wait's words
  std::vector<int> wanted;        // the phases the wait admits
  std::vector<int> phases;        // the phases tried
  size_t first_trial = 0;
};

// The trials of one hard step, added to `trials`; false when the run has no such wait.
bool prepare(const HardStep& h, const std::vector<std::string>& route, bool full, Sweep& sweep,
             std::vector<Trial>& trials) {
  size_t at = 0;
  for (int seen = 0; at < route.size(); ++at)
    if (is_wait(route[at]) && ++seen == h.wait) break;
  if (at >= route.size()) return false;
  sweep.step = &h;
  sweep.wait = words(route[at]);
  std::string after;
  for (size_t i = at + 1, n = 0; i < route.size() && n < static_cast<size_t>(h.lines); ++i)
    if (!words(route[i]).empty()) {
      after += route[i] + "\n";
      ++n;
    }
  const int period = period_of(h.hazard);
  for (int phase = 0; phase < period; ++phase)
    if (admitted(sweep.wait, h.hazard, phase)) sweep.wanted.push_back(phase);
  if (full) {
    for (int phase = 0; phase < period; ++phase) sweep.phases.push_back(phase);
  } else {
    const std::vector<int>& w = sweep.wanted;
    for (size_t i = 0, from = 0; i < w.size(); ++i) {
      const bool first = i == 0 || w[i - 1] != w[i] - 1;
      if (first) from = i;
      const bool last = i + 1 == w.size() || w[i + 1] != w[i] + 1;
      if (first || last || (i - from) % sample_every == 0) sweep.phases.push_back(w[i]);
    }
  }
  sweep.first_trial = trials.size();
  for (int phase : sweep.phases) {
    Trial t;
    t.save = save_line(standing_at(h.x, h.y, h.right));
    t.steps = std::string(h.before) + "mark\n" + after + "wait 10\n";
    const HardStep step = h;
    t.at_start = [step] {
      if (step.start_phase >= 0)
        session.ball_angle[ball_index(step.hazard)] = angle_at(ball_index(step.hazard), step.start_phase);
      if (step.other_ball >= 0)
        session.ball_angle[step.other_ball] = angle_at(step.other_ball, step.other_phase);
    };
    t.at_mark = [step, phase](size_t) {
      if (is_ball(step.hazard))
        session.ball_angle[ball_index(step.hazard)] = angle_at(ball_index(step.hazard), phase);
      else
        set_timer(timer_of(step.hazard), phase);
    };
    if (!is_ball(h.hazard)) {
      const Hazard other = h.hazard == Hazard::group_a ? Hazard::group_b : Hazard::group_a;
      t.each_frame = [other] { hold_off(timer_of(other)); };
    }
    trials.push_back(t);
  }
  return true;
}

// Every hard step's trials in one run of the game.
TEST(Level4HardSteps, EveryPhaseAWaitAdmitsGetsPast) {
  const std::vector<std::string> route = lines_of(read_text(scenario_dir() / "level4_run.steps"));
  const bool full = std::getenv("MORVASK_FULL_SWEEPS") != nullptr;
  std::vector<Sweep> sweeps(std::size(steps));
  std::vector<Trial> trials;
  for (size_t k = 0; k < sweeps.size(); ++k) {
    ASSERT_TRUE(prepare(steps[k], route, full, sweeps[k], trials)) << steps[k].name;
    EXPECT_FALSE(sweeps[k].wanted.empty()) << steps[k].name << ": the wait admits no phase";
  }
  Game game(trials.front().save);
  run_trials(game, trials);

  for (const Sweep& sweep : sweeps) {
    SCOPED_TRACE(sweep.step->name);
    std::vector<int> passing;
    for (size_t i = 0; i < sweep.phases.size(); ++i) {
      const Trial& t = trials[sweep.first_trial + i];
      if (t.passed) passing.push_back(sweep.phases[i]);
      if (!t.passed && admitted(sweep.wait, sweep.step->hazard, sweep.phases[i]))
        ADD_FAILURE() << "phase " << sweep.phases[i] << ": " << t.message;
    }
    if (full)
      std::printf("%s: %zu of %d phases get past (%s); the wait admits %zu (%s)\n",
                  sweep.step->name, passing.size(), period_of(sweep.step->hazard),
                  windows(passing).c_str(), sweep.wanted.size(), windows(sweep.wanted).c_str());
  }
}

}  // namespace
