/*
 * Checks how much timing slack a route's hard steps have. Each step's phase is swept over its
 * period, and the game is played from each phase tried. phases_to_try picks the phases, either all
 * of them or the ends and samples of the route's admitted phases plus an optional stride grid.
 * sweep_hard_steps lays out the setup trials and then one trial per phase, sweep after sweep, runs
 * them all at once and reads the results back in that same order. The remaining helpers parse
 * route text, compute the phases at which a swing wait holds, and put barrier timers or the patrol
 * ball at a given phase.
 */
#include "hard_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <sstream>

#include "autopilot.h"
#include "engine/hazards.h"
#include "engine/level_variables.h"
#include "engine/play_state.h"

namespace scenario {

namespace {

// "a..b, c, ..." for ascending phases.
std::string ranges(const std::vector<int>& phases) {
  // Joins runs of consecutive phases: {3, 4, 5, 9} gives "3..5, 9".
  std::string out;
  for (size_t i = 0; i < phases.size();) {
    size_t j = i;
    while (j + 1 < phases.size() && phases[j + 1] == phases[j] + 1) ++j;
    if (!out.empty()) out += ", ";
    out += std::to_string(phases[i]) + (j > i ? ".." + std::to_string(phases[j]) : "");
    i = j + 1;
  }
  return out.empty() ? "none" : out;
}

// The longest run of passing phases around the period, in frames: a phase tried stands
// for the frames up to the next one tried.
int window(const std::vector<int>& phases, const std::vector<bool>& passed, int period) {
  const size_t n = phases.size();
  // When every phase passes, the whole period is open; with no phases tried, none of it is.
  if (std::find(passed.begin(), passed.end(), false) == passed.end()) return n > 0 ? period : 0;
  auto frames_of = [&](size_t k) {
    // The last phase wraps to the first one: with phases {0, 10, 20} and period 30, it covers 0 +
    // 30 - 20 = 10 frames.
    return k + 1 < n ? phases[k + 1] - phases[k] : phases[0] + period - phases[k];
  };
  int best = 0;
  for (size_t start = 0; start < n; ++start) {
    int open = 0;
    // Ends at the first failing phase, and one is sure to exist here. With passed {true, false,
    // true}, starting at 20 gives 10 + 10 = 20 frames.
    for (size_t k = start; passed[k % n]; ++k) open += frames_of(k % n);
    best = std::max(best, open);
  }
  return best;
}

}  // namespace

// Only whether the variable is set counts, not its value.
bool full_sweeps() { return std::getenv("MORVASK_FULL_SWEEPS") != nullptr; }

std::vector<int> phases_to_try(const PhaseSweep& sweep) {
  std::vector<int> out;
  if (full_sweeps()) {
    for (int p = 0; p < sweep.period; ++p) out.push_back(p);
    return out;
  }
  const std::vector<int>& must = sweep.must_pass;
  // Keeps the first and last phase of each consecutive run, plus every sample-th phase after the
  // run's first. With must {4..8} and sample 2 this gives 4, 6 and 8. The binary_search in
  // sweep_hard_steps needs must_pass sorted ascending.
  for (size_t i = 0, from = 0; i < must.size(); ++i) {
    const bool first = i == 0 || must[i - 1] != must[i] - 1;
    if (first) from = i;
    const bool last = i + 1 == must.size() || must[i + 1] != must[i] + 1;
    if (first || last || (sweep.sample > 0 && (i - from) % sweep.sample == 0)) out.push_back(must[i]);
  }
  if (sweep.stride > 0)
    for (int p = (must.empty() ? 0 : must.front()) % sweep.stride; p < sweep.period; p += sweep.stride)
      out.push_back(p);
  // The grid and the must phases can overlap, so the list is sorted and duplicates are removed.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

void sweep_hard_steps(const GameFolder& game, const std::string& entry, std::vector<Trial> first,
                      const std::vector<PhaseSweep>& sweeps,
                      const std::function<Trial(size_t k, int phase)>& trial_at) {
  // The order matters: the firsts come first, then each sweep's phases in phases[k] order, which
  // the pointer walk below depends on.
  std::vector<Trial> trials = std::move(first);
  const size_t firsts = trials.size();
  std::vector<std::vector<int>> phases;
  for (size_t k = 0; k < sweeps.size(); ++k) {
    phases.push_back(phases_to_try(sweeps[k]));
    for (int p : phases.back()) trials.push_back(trial_at(k, p));
  }
  run_trials(game, entry, trials);
  // A failed setup trial makes the sweep results meaningless, so it reports one failure and stops.
  for (size_t i = 0; i < firsts; ++i)
    if (!trials[i].passed) {
      ADD_FAILURE() << "trial " << i << " before the steps: " << trials[i].message;
      return;
    }

  const Trial* trial = trials.data() + firsts;
  for (size_t k = 0; k < sweeps.size(); ++k) {
    const PhaseSweep& sweep = sweeps[k];
    SCOPED_TRACE(sweep.name);
    EXPECT_FALSE(sweep.must_pass.empty()) << "the route's wait admits no phase";
    std::vector<bool> passed;
    std::vector<int> passing;
    for (int p : phases[k]) {
      passed.push_back(trial->passed);
      if (trial->passed) passing.push_back(p);
      // A failing phase is an error only if the route's wait can end there; other failures count
      // only toward the window.
      if (!trial->passed && std::binary_search(sweep.must_pass.begin(), sweep.must_pass.end(), p))
        ADD_FAILURE() << "phase " << p << ", at which the route's wait can end: " << trial->message;
      ++trial;
    }
    std::printf("%-22s period %3d: %3zu of %3zu tried pass: %s; the route's wait: %s",
                sweep.name.c_str(), sweep.period, passing.size(), phases[k].size(),
                ranges(passing).c_str(), ranges(sweep.must_pass).c_str());
    // Only phases tried over the whole period show how much of it is open.
    if (sweep.stride > 0 || full_sweeps()) {
      const int open = window(phases[k], passed, sweep.period);
      std::printf("; window %d", open);
      if (sweep.min_window > 0) {
        EXPECT_GE(open, sweep.min_window) << "frames open in one piece";
      }
    }
    std::printf("\n");
  }
}

std::vector<RouteLine> route_lines(const std::string& steps_text) {
  std::vector<RouteLine> out;
  std::istringstream in(steps_text);
  int number = 0;
  // number counts every line, blank and comment lines too. text rejoins the words with single
  // spaces, so find_wait matches regardless of spacing or comments.
  for (std::string line; std::getline(in, line);) {
    ++number;
    std::string text;
    for (const std::string& word : step_words(line)) text += (text.empty() ? "" : " ") + word;
    if (!text.empty()) out.push_back({number, text});
  }
  return out;
}

// occurrence is 1-based. The result is route.size() when there are fewer matches than that.
size_t find_wait(const std::vector<RouteLine>& route, const std::string& wait, int occurrence) {
  for (size_t i = 0; i < route.size(); ++i)
    if (route[i].text == wait && --occurrence == 0) return i;
  return route.size();
}

std::string route_text(const std::vector<RouteLine>& route, size_t from, size_t count) {
  std::string out;
  for (size_t i = from; i < route.size() && i < from + count; ++i) out += route[i].text + "\n";
  return out;
}

float angle_after(const LevelDefinition& level, int k, int frames) {
  float a = 0.0f;
  // Sums the step frame by frame in float instead of multiplying.
  for (int i = 0; i < frames; ++i) a += level.angle_steps[k];
  return a;
}

int swing_period(const LevelDefinition& level, int k) {
  // A step of 0.1 gives ceil(62.83...) = 63 frames.
  return static_cast<int>(std::ceil(2 * M_PI / level.angle_steps[k]));
}

std::vector<int> swing_phases(const LevelDefinition& level, const std::vector<std::string>& wait) {
  // wait is the whole step, "swing k from to ...", so word 1 is the ball and the bounds start at
  // word 2.
  const int k = std::atoi(wait.at(1).c_str());
  const std::span<const std::string> bounds = std::span<const std::string>(wait).subspan(2);
  std::vector<int> out;
  for (int p = 0; p < swing_period(level, k); ++p)
    if (in_swing_ranges(std::fmod(static_cast<double>(angle_after(level, k, p)), 2 * M_PI), bounds))
      out.push_back(p);
  return out;
}

void put_timer_at(const BarrierGroupTimer& timer, int phase) {
  // Phases 0..limit are on, with the counter equal to the phase; later phases are off. With limit
  // 9, phase 12 sets the members to 0 and the counter to 2.
  const bool on = phase <= timer.limit;
  for (int32_t* flag : timer.members) *flag = on ? 1 : 0;
  *timer.counter = on ? phase : phase - timer.limit - 1;
}

void put_patrol_ball_at(int32_t home_x, int32_t home_y, int frames) {
  int32_t* phase = find_level_variable(current_level->variables, "patrol_phase", -1);
  // update_balls changes the session as well, so the session is restored afterwards and only the
  // ball slots keep the result.
  const LevelSession kept = session;  // the ball step moves the angles and the ball picture too
  ball_slots.ball_offset_x = home_x;
  ball_slots.ball_offset_y = home_y;
  *phase = 1;
  for (int k = 0; k < frames; ++k) update_balls();
  session = kept;
}

}  // namespace scenario
