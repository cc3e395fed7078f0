// Level 2's hard steps swept on the real game over the phases of their hazards.
//
// The recorded route (level2_run.steps) waits before each hard step until its hazard
// reaches a phase: a swinging ball's angle, the barrier group's switch, the patrol
// ball's turn at home. The sweep plays the route once and keeps the whole play state at
// each of those waits; then, for every start frame d over one period of the hazard, it
// puts that state back with the hazard moved to phase d and plays the step. A step passes
// when its lines finish without a death and the player is still alive a few frames
// later. Every phase the route's own wait can end in must pass; the windows (the phases
// that pass) are printed.
//
// Under the normal build every phase_stride-th phase is tried (the route's own phases
// always); MORVASK_FULL_SWEEPS=1 tries every phase. Under AddressSanitizer the sweep is
// left out: the route's own phases are the recorded runs. For trying out a
// plan: MORVASK_SWEEP_ONLY=<name> sweeps that step alone, and MORVASK_SWEEP_LINES
// replaces its lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "engine/hazards.h"
#include "engine/level_definition.h"
#include "level2_play.h"
#include "levels/level2/level2.h"
#include "platform/driver.h"

namespace {

constexpr int phase_stride = 12;

// The hazard a wait of the route waits for.
enum class Hazard { swing, barriers, patrol };

struct Sweep {
  const char* name;
  const char* wait;    // the route's wait line before the step (without its comment)
  int lines;           // route lines after it that the step covers
  const char* extra;   // steps played after them ("" none)
};

const Sweep kSweeps[] = {
    {"Ball5CorridorOut", "swing 1 2.08 2.10", 10, ""},
    {"BarrierRoomIn", "until barrier_on[1] 0", 3, ""},
    {"BarrierRoomLever1", "until barrier_on[1] 0", 5, ""},
    {"BarrierRoomOut", "until barrier_on[1] 0", 2, ""},
    {"Ball5CorridorBack", "swing 1 5.42 5.44", 9, ""},
    {"PatrolBallJump", "until patrol_phase 1", 2, "wait 142\n"},  // hang through a circuit
    {"HallOfBall3", "swing 0 6.15 6.20", 3, ""},
    {"LedgesAndDoor7", "swing 0 0.30 0.35", 5, ""},
    {"UpperHallOut", "swing 0 2.95 3.00", 4, ""},
    {"UpperHallBack", "swing 0 4.95 5.00", 4, ""},
};

constexpr int settle_frames = 5;  // alive this long after the last line

std::string without_comment(const std::string& line) {
  std::istringstream words(line.substr(0, line.find('#')));
  std::string out;
  for (std::string w; words >> w;) out += (out.empty() ? "" : " ") + w;
  return out;
}

struct RouteLine {
  int number;  // 1-based line of the steps file
  std::string text;
};

std::vector<RouteLine> route_lines(const std::string& text) {
  std::vector<RouteLine> out;
  std::istringstream in(text);
  int number = 0;
  for (std::string l; std::getline(in, l);) {
    ++number;
    const std::string step = without_comment(l);
    if (!step.empty()) out.push_back({number, step});
  }
  return out;
}

// The whole play state at one moment.
struct Snapshot {
  PlayerState player;
  LevelSession session;
  BallSlots balls;
  Level2Variables level;
};
Snapshot take() { return {player, session, ball_slots, level2}; }
void put_back(const Snapshot& s) {
  player = s.player;
  session = s.session;
  ball_slots = s.balls;
  level2 = s.level;
  frame_requests = {};
}

// A sweep as the route gives it.
struct Step {
  const Sweep* sweep;
  Hazard hazard = Hazard::swing;
  int angle = 0;            // swing: which ball_angle
  double from = 0, to = 0;  // swing: the route's wait ends in [from, to)
  int period = 0;
  int first_line = 0;       // the steps file's line after the wait
  std::string steps;
  Snapshot at_wait;
  bool captured = false;
  std::vector<int> passed;  // phases that passed
  std::vector<int> tried;
};

float angle_after(int angle, int frames) {
  float a = 0.0f;
  for (int k = 0; k < frames; ++k) a += level_2.angle_steps[angle];
  return a;
}

// The phases the route's own wait can end in.
std::vector<int> route_phases(const Step& s) {
  if (s.hazard != Hazard::swing) return {0};  // an until ends in the frame after the switch
  std::vector<int> out;
  for (int d = 0; d < s.period; ++d) {
    const double a = std::fmod(static_cast<double>(angle_after(s.angle, d)), 2 * M_PI);
    if (a >= s.from && a < s.to) out.push_back(d);
  }
  return out;
}

// Moves the step's hazard to phase d (frames after the state the route's wait ends in).
void set_phase(const Step& s, int d) {
  switch (s.hazard) {
    case Hazard::swing:
      session.ball_angle[s.angle] = angle_after(s.angle, d);
      break;
    case Hazard::barriers:
      // The group has just switched off: off for 101 frames from the switch.
      for (int k = 1; k <= 12; ++k) level2.barrier_on[k] = 0;
      level2.barrier_timer = d;
      break;
    case Hazard::patrol: {
      // Home, just turned outward; then d steps of its circuit (the balls' step moves
      // the angles and the ball picture too, which are put back).
      const LevelSession kept = session;
      ball_slots.ball_offset_x = ball_slots.ball_offset_y = 0;
      level2.patrol_phase = 1;
      for (int k = 0; k < d; ++k) update_balls();
      session = kept;
      break;
    }
  }
}

std::string ranges(const std::vector<int>& phases) {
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

std::vector<int> phases_to_try(const Step& s) {
  std::vector<int> out = route_phases(s);
  const bool all = std::getenv("MORVASK_FULL_SWEEPS") != nullptr;
  const int stride = all ? 1 : phase_stride;
  for (int d = 0; stride > 0 && d < s.period; d += stride)
    if (std::find(out.begin(), out.end(), d) == out.end()) out.push_back(d);
  std::sort(out.begin(), out.end());
  return out;
}

// The lines of text before line number `line` (1-based).
std::string lines_before(const std::string& text, int line) {
  std::istringstream in(text);
  std::string out;
  int number = 0;
  for (std::string l; ++number < line && std::getline(in, l);) out += l + "\n";
  return out;
}

TEST(Level2Sweeps, EveryHardStepPassesFromTheRoutesOwnPhases) {
  if (scenario::under_sanitizers)
    GTEST_SKIP() << "the route's own phases are the recorded runs, which run here too";
  const std::string route_text = scenario::scenario_file("level2_run.steps");
  const std::vector<RouteLine> route = route_lines(route_text);
  std::vector<Step> steps;
  size_t search_from = 0;
  for (const Sweep& sweep : kSweeps) {
    Step s;
    s.sweep = &sweep;
    size_t at = search_from;
    while (at < route.size() && route[at].text != sweep.wait) ++at;
    ASSERT_LT(at + sweep.lines, route.size()) << sweep.name << ": the route has no wait \"" << sweep.wait << "\"";
    search_from = at + 1;
    s.first_line = route[at + 1].number;
    for (int k = 1; k <= sweep.lines; ++k) s.steps += route[at + k].text + "\n";
    s.steps += sweep.extra;
    if (const char* only = std::getenv("MORVASK_SWEEP_ONLY"); only && std::string(only) == sweep.name)
      if (const char* lines = std::getenv("MORVASK_SWEEP_LINES")) s.steps = std::string(lines) + "\n";
    std::istringstream w(sweep.wait);
    std::string cmd, what;
    w >> cmd >> what;
    if (cmd == "swing") {
      s.hazard = Hazard::swing;
      s.angle = std::stoi(what);
      w >> s.from >> s.to;
      s.period = static_cast<int>(std::lround(2 * M_PI / level_2.angle_steps[s.angle]));
    } else if (what == "patrol_phase") {
      s.hazard = Hazard::patrol;
      s.period = 142;
    } else {
      s.hazard = Hazard::barriers;
      s.period = 101;  // the frames the group stays off
    }
    steps.push_back(std::move(s));
  }
  if (const char* only = std::getenv("MORVASK_SWEEP_ONLY"))
    std::erase_if(steps, [only](const Step& s) { return std::string(only) != s.sweep->name; });
  ASSERT_FALSE(steps.empty());
  int last_line = 0;
  for (const Step& s : steps) last_line = std::max(last_line, s.first_line);

  // First the route up to its last wait, keeping the state each wait ends in: the start
  // of the frame in which the route's next line first runs (the pilot has chosen its
  // keys; the game has not run the frame). Then one trial per step and phase.
  std::vector<scenario::Trial> trials;
  static int before = 0;
  before = 0;
  trials.push_back({{}, lines_before(route_text, last_line), {}, [&steps](int line) {
                      const int now = line == 0 ? INT32_MAX : line;
                      for (Step& s : steps)
                        if (!s.captured && before < s.first_line && now >= s.first_line) {
                          s.at_wait = take();
                          s.captured = true;
                        }
                      before = now;
                    }});
  struct Attempt {
    Step* step;
    int phase;
    bool alive = true;  // through the settle frames
  };
  std::vector<Attempt> attempts;
  for (Step& s : steps)
    for (int d : phases_to_try(s)) attempts.push_back({&s, d});
  for (Attempt& a : attempts)
    trials.push_back({[&a] {
                        put_back(a.step->at_wait);
                        set_phase(*a.step, a.phase);
                      },
                      a.step->steps,
                      [&a](int64_t f) {
                        a.alive = a.alive && player.death_state == 0;
                        return a.alive && f + 1 < settle_frames;
                      },
                      {}});

  scenario::SaveFolder folder;
  scenario::write_level_2_save(folder);
  const auto outcomes = scenario::play_trials(folder, trials);
  ASSERT_EQ(outcomes.size(), trials.size());
  ASSERT_TRUE(outcomes[0].done) << "the route: " << outcomes[0].message;
  for (size_t i = 0; i < attempts.size(); ++i) {
    Attempt& a = attempts[i];
    a.step->tried.push_back(a.phase);
    if (outcomes[i + 1].done && a.alive) a.step->passed.push_back(a.phase);
  }

  for (const Step& s : steps) {
    SCOPED_TRACE(s.sweep->name);
    ASSERT_TRUE(s.captured);
    std::printf("%-20s period %3d: %3zu of %3zu tried pass; passing: %s\n", s.sweep->name, s.period,
                s.passed.size(), s.tried.size(), ranges(s.passed).c_str());
    for (int d : route_phases(s))
      EXPECT_NE(std::find(s.passed.begin(), s.passed.end(), d), s.passed.end())
          << "the route's own phase " << d << " fails";
  }
}

}  // namespace
