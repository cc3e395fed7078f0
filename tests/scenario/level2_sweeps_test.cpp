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
// Under the normal build every phase_stride-th phase is tried, under AddressSanitizer
// only the route's own phases; MORVASK_SWEEP_ALL=1 tries every phase. For trying out a
// plan: MORVASK_SWEEP_ONLY=<name> sweeps that step alone, and MORVASK_SWEEP_LINES
// replaces its lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "autopilot.h"
#include "engine/hazards.h"
#include "engine/level_definition.h"
#include "level2_play.h"
#include "levels/level2/level2.h"
#include "platform/driver.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int phase_stride = 0;  // the route's phases only
#else
constexpr int phase_stride = 9;
#endif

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

// The sweep's run: first the route up to the last wait, keeping the state at each wait,
// then the attempts one after another.
struct SweepRun {
  std::vector<Step>* steps = nullptr;
  std::unique_ptr<scenario::Autopilot> pilot;
  int last_line = 0;           // the route is played up to here
  bool capturing = true;
  size_t step = 0;             // the step being swept
  size_t next_phase = 0;       // into its phase list
  std::vector<int> phases;     // of the step being swept
  int stage = 0;               // 0 let keys go, 1 put back, 2 playing, 3 settling
  int settle = 0;
  std::string failure;
};
SweepRun run;

const int keys[] = {KEY_LEFT, KEY_RIGHT, KEY_UP,     KEY_DOWN,   KEY_LSHIFT,
                    KEY_SPACE, KEY_RETURN, KEY_LCTRL, KEY_ESCAPE, KEY_P};

std::vector<int> phases_to_try(const Step& s) {
  std::vector<int> out = route_phases(s);
  const bool all = std::getenv("MORVASK_SWEEP_ALL") != nullptr;
  const int stride = all ? 1 : phase_stride;
  for (int d = 0; stride > 0 && d < s.period; d += stride)
    if (std::find(out.begin(), out.end(), d) == out.end()) out.push_back(d);
  std::sort(out.begin(), out.end());
  return out;
}

bool sweep_frame(int64_t f) {
  if (f < 0) return true;
  std::vector<Step>& steps = *run.steps;
  if (run.capturing) {
    // Keep the state each wait ends in: the start of the frame in which the route's next
    // line first runs (the pilot has chosen its keys; the game has not run the frame).
    const int before = run.pilot->line();
    run.pilot->frame(f);
    if (run.pilot->failed()) {
      run.failure = "the route: " + run.pilot->message();
      return false;
    }
    const int now = run.pilot->line() == 0 ? INT32_MAX : run.pilot->line();
    for (Step& s : steps)
      if (!s.captured && before < s.first_line && now >= s.first_line) {
        s.at_wait = take();
        s.captured = true;
      }
    if (now <= run.last_line) return true;
    run.capturing = false;
    run.stage = 0;
    run.phases = phases_to_try(steps[0]);
    return true;
  }
  if (run.step >= steps.size()) return false;
  Step& s = steps[run.step];
  switch (run.stage) {
    case 0:
      for (int k : keys) driver::scripted_key(k, false);
      run.stage = 1;
      return true;
    case 1:
      put_back(s.at_wait);
      set_phase(s, run.phases[run.next_phase]);
      run.pilot = std::make_unique<scenario::Autopilot>(s.steps);
      run.stage = 2;
      [[fallthrough]];
    case 2: {
      const bool more = run.pilot->frame(f);
      const bool dead = run.pilot->failed() || player.death_state != 0;
      if (!dead && more) return true;
      if (!dead) {
        run.stage = 3;
        run.settle = 0;
        return true;
      }
      break;  // failed
    }
    case 3:
      if (player.death_state == 0 && ++run.settle < settle_frames) return true;
      if (player.death_state == 0) s.passed.push_back(run.phases[run.next_phase]);
      break;
  }
  s.tried.push_back(run.phases[run.next_phase]);
  run.stage = 0;
  if (++run.next_phase == run.phases.size()) {
    run.next_phase = 0;
    if (++run.step < steps.size()) run.phases = phases_to_try(steps[run.step]);
  }
  return run.step < steps.size();
}

TEST(Level2Sweeps, EveryHardStepPassesFromTheRoutesOwnPhases) {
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

  scenario::SaveFolder folder;
  scenario::write_level_2_save(folder);
  run = SweepRun{};
  run.steps = &steps;
  run.last_line = last_line;
  run.pilot = std::make_unique<scenario::Autopilot>(route_text);
  const scenario::Played played = scenario::play_level_2(folder, "", sweep_frame, 5000000);
  ASSERT_TRUE(played.done) << played.message;
  ASSERT_EQ(run.failure, "");
  ASSERT_EQ(run.step, steps.size()) << "the sweeps did not finish";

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
