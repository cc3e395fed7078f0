// The countdown keeps its 1:25: whatever phases the balls have when the player comes
// back at save lever 101, there is a moment to pull the alarm lever from which the run
// reaches door 2 before the countdown closes it.
//
// The run after the pull is the recorded run's (level4_run.steps), with its waits for
// the balls and the barrier timers. A first run on the real game measures how long its
// moves take between the waits. The balls and the timers go on by the engine's own steps
// whatever the player does, so for each start phase of the balls the waits after a pull
// at frame P are known, and the first P that leaves a margin at door 2 is chosen. Runs
// on the real game from the chosen moments then check it: for the start phases with the
// least margin, or for all of them with MORVASK_FULL_SWEEPS=1.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "engine/hazards.h"
#include "engine/level_definition.h"
#include "engine/play_state.h"
#include "hard_steps.h"
#include "level4_game.h"
#include "levels/level4/level4.h"
#include "tests/common/sanitizers.h"

using namespace level4_game;

namespace {

constexpr int grid_steps = 6;        // start phases per ball: 6 x 6 x 6 combinations
constexpr int wanted_margin = 30;    // frames to spare at door 2 when choosing the pull
constexpr int latest_pull = 10302;   // the two barrier timers' joint period
constexpr int longest_run = 7000;    // frames from the pull to door 2, at most
constexpr int door_2_x = 5250, door_2_y = 1575;

// The recorded run from save lever 101 to door 2, with a wait of pull_wait frames before
// the alarm lever and marks: 0 before that wait, 1 after it, 2 after the pull, then one
// before and one after every wait of the run, and the last before door 2. The waits'
// lines go to *waits in order.
std::string run_from_save(int pull_wait, std::vector<std::vector<std::string>>* waits) {
  std::istringstream route(read_text(scenario_dir() / "level4_run.steps"));
  std::string out;
  bool on = false;
  for (std::string line; std::getline(route, line);) {
    const std::vector<std::string> w = scenario::step_words(line);
    if (w.empty()) continue;
    if (!on) {
      on = w[0] == "lever" && w.size() > 1 && w[1] == "101";
      continue;
    }
    const bool wait = w[0] == "swing" || w[0] == "timers";
    if (w[0] == "lever")
      out += "mark\nwait " + std::to_string(pull_wait) + "\nmark\n" + line + "\nmark\n";
    else if (wait)
      out += "mark\n" + line + "\nmark\n";
    else if (w[0] == "door" && w[1] == std::to_string(door_2_x + 250)) {
      out += "mark\n" + line + "\n";
      break;
    } else
      out += line + "\n";
    if (wait && waits) waits->push_back(w);
  }
  return out;
}

// Where save lever 101 leaves the player in the recorded run: doors 8 and 9 open.
std::string lever_101_save() {
  std::map<int, int32_t> fields = standing_at(2900, 2775, true);
  fields[24] = 1;
  fields[25] = 1;
  return save_line(fields);
}

float angle_at(int k, int phase) { return scenario::angle_after(level_4, k, phase); }
int period_of(int k) { return static_cast<int>(std::lround(2 * M_PI / level_4.angle_steps[k])); }

struct Start {
  int phase[3];
};

// What a run to door 2 saw.
struct Seen {
  int64_t alarm = -1;   // frame whose lever pass started the alarm
  int64_t door_2 = -1;  // frame whose door pass opened door 2
  int64_t end = -1;     // frame in which the countdown reaches 0:00 (door 2 still opens then)
  int32_t first_tick = 0, first_counter[2] = {}, first_flag[2] = {};  // at frame 0
};

// The state after frame f is seen at the start of frame f + 1.
void watch_run(Seen& seen, int64_t frame) {
  const int64_t f = frame - 1;
  if (frame == 0) {
    seen.first_tick = level4.countdown_tick;
    for (int k = 0; k < 2; ++k) {
      const BarrierGroupTimer& t = level_4.barrier_timers[k];
      seen.first_counter[k] = *t.counter;
      seen.first_flag[k] = *t.key;
    }
  }
  if (seen.alarm < 0 && level4.alarm_active == 1) seen.alarm = f;
  if (seen.door_2 < 0 && player.passage_state != 0 && player.passage_target_x == door_2_x + 250 &&
      player.scroll_y == door_2_y) {
    seen.door_2 = f;
    // Frames until the step that shows 0:00: the next step comes when the tick has
    // reached 60, every further one 61 frames later.
    const int32_t left = (level4.countdown_minutes - digit_zero) * seconds_per_minute +
                         level4.countdown_seconds - digit_zero;
    seen.end = f + (60 - level4.countdown_tick) + 1 + (left - 1) * 61;
  }
}

// The hazards from frame 0 on, by the engine's own steps.
struct Course {
  std::vector<int> timer_phase[2];  // at the start of each frame
  std::vector<int> tick;            // countdown_tick as each frame's countdown step sees it
};

Course timers_course(const Seen& first, int frames) {
  Course c;
  for (int k = 0; k < 2; ++k) {
    const BarrierGroupTimer& t = level_4.barrier_timers[k];
    for (int32_t* flag : t.members) *flag = first.first_flag[k];
    *t.counter = first.first_counter[k];
  }
  level4.countdown_tick = first.first_tick;
  level4.countdown_running = 0;
  session.paused = 0;
  for (int f = 0; f < frames; ++f) {
    for (int k = 0; k < 2; ++k) c.timer_phase[k].push_back(scenario::timer_phase(level_4.barrier_timers[k]));
    c.tick.push_back(level4.countdown_tick);
    update_alarm_and_countdown();
    update_barrier_timers();
  }
  return c;
}

// The three balls' angles modulo a full turn at the start of each frame.
std::vector<std::array<double, 3>> balls_course(const Start& start, int frames) {
  std::vector<std::array<double, 3>> out;
  for (int k = 0; k < 3; ++k) session.ball_angle[k] = angle_at(k, start.phase[k]);
  for (int f = 0; f < frames; ++f) {
    std::array<double, 3> a;
    for (int k = 0; k < 3; ++k) a[k] = std::fmod(static_cast<double>(session.ball_angle[k]), 2 * M_PI);
    out.push_back(a);
    update_balls();
  }
  return out;
}

// Whether a wait line lets the player go on in frame f.
bool wait_over(const std::vector<std::string>& w, const Course& c,
               const std::vector<std::array<double, 3>>& balls, int f) {
  if (w[0] == "swing")
    return scenario::in_swing_ranges(balls[f][std::atoi(w[1].c_str())],
                                     std::span<const std::string>(w).subspan(2));
  for (size_t i = 1; i + 2 < w.size(); i += 3) {
    const int p = c.timer_phase[std::atoi(w[i].c_str()) - 1][f];
    if (!scenario::in_timer_range(p, std::atoi(w[i + 1].c_str()), std::atoi(w[i + 2].c_str())))
      return false;
  }
  return true;
}

// For each frame, the first frame from it on in which the wait is over.
std::vector<int> next_over(const std::vector<std::string>& w, const Course& c,
                           const std::vector<std::array<double, 3>>& balls, int frames) {
  std::vector<int> next(frames + 1, frames);
  for (int f = frames - 1; f >= 0; --f) next[f] = wait_over(w, c, balls, f) ? f : next[f + 1];
  return next;
}

// The frames between the marks of a measured run, which do not depend on the waits.
struct Moves {
  int arrive = 0;             // frame 0 to the wait before the pull
  int pull = 0;               // the lever step
  int alarm = 0;              // from the lever step's start to the frame of the alarm
  std::vector<int> between;   // from the end of each wait to the start of the next (the
                              // first from the lever step's end, the last to door 2's step)
  int door = 0;               // from door 2's step to its door pass
};

struct Plan {
  int pull_wait = -1;         // frames waited at the alarm lever
  int64_t margin = -1;        // frames to spare at door 2
  int64_t best = -1;          // the most any wait up to latest_pull leaves
};

}  // namespace

namespace {

class Level4Countdown : public ::testing::Test {
 protected:
  std::vector<std::vector<std::string>> waits;
  Moves moves;
  Seen measured;
  Course course;
  int frames = latest_pull + longest_run;
  int start_seconds = 0;

  // One run with the balls at phase 0 and no wait before the pull.
  void measure() {
    const std::string steps = run_from_save(0, &waits);
    Game game(lever_101_save());
    std::vector<Trial> trials(1);
    trials[0].save = lever_101_save();
    trials[0].steps = steps;
    trials[0].at_start = [] { for (float& a : session.ball_angle) a = 0.0f; };
    run_trials(game, trials, [this](size_t, int64_t f) { watch_run(measured, f); });
    ASSERT_TRUE(trials[0].passed) << trials[0].message;
    const std::vector<int64_t>& m = trials[0].marks;
    ASSERT_EQ(m.size(), 3 + 2 * waits.size() + 1);
    moves.arrive = static_cast<int>(m[0]);
    moves.pull = static_cast<int>(m[2] - m[1]);
    moves.alarm = static_cast<int>(measured.alarm - m[1]);
    int64_t from = m[2];
    for (size_t i = 0; i < waits.size(); ++i) {
      moves.between.push_back(static_cast<int>(m[3 + 2 * i] - from));
      from = m[4 + 2 * i];
    }
    moves.between.push_back(static_cast<int>(m.back() - from));
    moves.door = static_cast<int>(measured.door_2 - m.back());
    course = timers_course(measured, frames);
    reset_to_start_values(level_4);
    start_seconds = (level4.countdown_minutes - digit_zero) * seconds_per_minute +
                    level4.countdown_seconds - digit_zero;
  }

  int64_t countdown_end(int alarm) const {
    int g = alarm;
    while (course.tick[g] != 60) ++g;
    return g + static_cast<int64_t>(start_seconds - 1) * 61;
  }

  std::vector<std::vector<int>> waits_over(const Start& start) const {
    const std::vector<std::array<double, 3>> balls = balls_course(start, frames);
    std::vector<std::vector<int>> next;
    for (const auto& w : waits) next.push_back(next_over(w, course, balls, frames));
    return next;
  }

  // The frames to spare at door 2 after waiting `wait` frames at the alarm lever.
  int64_t margin(const std::vector<std::vector<int>>& next, int wait) const {
    const int lever = moves.arrive + wait;
    int f = lever + moves.pull;
    for (size_t i = 0; i < waits.size(); ++i) f = next[i][std::min(f + moves.between[i], frames)];
    const int64_t door = f + moves.between.back() + moves.door;
    return countdown_end(lever + moves.alarm) - door;
  }

  Plan plan(const Start& start) const {
    const std::vector<std::vector<int>> next = waits_over(start);
    Plan p;
    for (int wait = 0; wait < latest_pull; ++wait) {
      const int64_t m = margin(next, wait);
      p.best = std::max(p.best, m);
      if (p.pull_wait < 0 && m >= wanted_margin) {
        p.pull_wait = wait;
        p.margin = m;
      }
    }
    return p;
  }
};

std::string describe(const Start& s) {
  return "balls at phases " + std::to_string(s.phase[0]) + ", " + std::to_string(s.phase[1]) +
         ", " + std::to_string(s.phase[2]);
}

template <typename T>
std::string spread(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  return std::to_string(v.front()) + " / " + std::to_string(v[v.size() / 2]) + " / " +
         std::to_string(v.back());
}

TEST_F(Level4Countdown, EveryStartOfTheBallsLeavesAMomentToPull) {
  if (test_build::under_sanitizers) GTEST_SKIP() << "several thousand frames of play per run; the normal build runs it";
  ASSERT_NO_FATAL_FAILURE(measure());
  // The measured run itself is foreseen to the frame.
  EXPECT_EQ(margin(waits_over(Start{{0, 0, 0}}), 0), measured.end - measured.door_2);

  std::vector<std::pair<Start, Plan>> plans;
  for (int i = 0; i < grid_steps; ++i)
    for (int j = 0; j < grid_steps; ++j)
      for (int k = 0; k < grid_steps; ++k) {
        const Start start{{i * period_of(0) / grid_steps, j * period_of(1) / grid_steps,
                           k * period_of(2) / grid_steps}};
        const Plan p = plan(start);
        EXPECT_GE(p.pull_wait, 0) << describe(start) << ": no moment to pull leaves "
                                  << wanted_margin << " frames (at best " << p.best << ")";
        plans.push_back({start, p});
      }
  std::vector<int64_t> margins, best, pulls;
  for (const auto& [start, p] : plans) {
    margins.push_back(p.margin);
    best.push_back(p.best);
    pulls.push_back(p.pull_wait);
  }
  std::printf("countdown: %zu ball starts; wait at the alarm lever (min / median / max) %s "
              "frames; margin at door 2 then %s; best margin %s\n",
              plans.size(), spread(pulls).c_str(), spread(margins).c_str(), spread(best).c_str());

  // On the real game: every start with MORVASK_FULL_SWEEPS, else the one with the least
  // margin.
  std::sort(plans.begin(), plans.end(),
            [](const auto& a, const auto& b) { return a.second.margin < b.second.margin; });
  if (!scenario::full_sweeps()) plans.resize(std::min<size_t>(plans.size(), 1));
  std::vector<Trial> trials;
  for (const auto& [start, p] : plans) {
    Trial t;
    t.save = lever_101_save();
    t.steps = run_from_save(p.pull_wait, nullptr);
    const Start s = start;
    t.at_start = [s] {
      for (int k = 0; k < 3; ++k) session.ball_angle[k] = angle_at(k, s.phase[k]);
    };
    trials.push_back(t);
  }
  std::vector<Seen> seen(trials.size());
  Game game(lever_101_save());
  run_trials(game, trials, [&](size_t i, int64_t f) { watch_run(seen[i], f); });
  std::vector<int64_t> real;
  for (size_t i = 0; i < trials.size(); ++i) {
    SCOPED_TRACE(describe(plans[i].first));
    EXPECT_TRUE(trials[i].passed) << trials[i].message;
    EXPECT_EQ(seen[i].end - seen[i].door_2, plans[i].second.margin);
    real.push_back(seen[i].end - seen[i].door_2);
  }
  std::printf("countdown on the real game: %zu runs, margin at door 2 %s frames\n", real.size(),
              spread(real).c_str());
}

}  // namespace
