// Level 2's hard steps swept on the real game over the phases of their hazards
// (hard_steps.h).
//
// The recorded route (level2_run.steps) waits before each hard step until its hazard
// reaches a phase: a swinging ball's angle, the barrier group's switch, the patrol
// ball's turn at home. The route is played once, keeping the whole play state at each of
// those waits; then, for every start frame d over one period of the hazard, that state is
// put back with the hazard moved to phase d and the step is played. A step passes when
// its lines finish without a death and the player is still alive a few frames later.
// Every phase the route's own wait can end in must pass.
//
// Under the normal build every phase_stride-th phase is tried (the route's own phases
// always); MORVASK_FULL_SWEEPS=1 tries every phase. Under AddressSanitizer the sweep is
// left out: the route's own phases are the recorded runs. For trying out a
// plan: MORVASK_SWEEP_ONLY=<name> sweeps that step alone, and MORVASK_SWEEP_LINES
// replaces its lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "autopilot.h"
#include "engine/hazards.h"
#include "engine/level_definition.h"
#include "hard_steps.h"
#include "level2_play.h"
#include "levels/level2/level2.h"
#include "tests/common/sanitizers.h"
#include "trials.h"

namespace {

using namespace scenario;

constexpr int phase_stride = 12;
constexpr int patrol_circuit = 142;     // frames of one circuit of the patrol ball
constexpr const char* alive_after = "wait 4\n";  // still alive in the 4 frames after the lines

// The hazard a wait of the route waits for.
enum class Hazard { swing, barriers, patrol };

struct Sweep {
  const char* name;
  const char* wait;    // the route's wait line before the step (without its comment)
  int occurrence;      // which of the route's lines reading so (1: the first)
  int lines;           // route lines after it that the step covers
  const char* extra;   // steps played after them ("" none)
};

const Sweep kSweeps[] = {
    {"Ball5CorridorOut", "swing 1 2.08 2.10", 1, 10, ""},
    {"BarrierRoomIn", "until barrier_on[1] 0", 1, 3, ""},
    {"BarrierRoomLever1", "until barrier_on[1] 0", 2, 5, ""},
    {"BarrierRoomOut", "until barrier_on[1] 0", 3, 2, ""},
    {"Ball5CorridorBack", "swing 1 5.42 5.44", 1, 9, ""},
    {"PatrolBallJump", "until patrol_phase 1", 1, 2, "wait 142\n"},  // hang through a circuit
    {"HallOfBall3", "swing 0 6.15 6.20", 1, 3, ""},
    {"LedgesAndDoor7", "swing 0 0.30 0.35", 1, 5, ""},
    {"UpperHallOut", "swing 0 2.95 3.00", 1, 4, ""},
    {"UpperHallBack", "swing 0 4.95 5.00", 1, 4, ""},
};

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
  int angle = 0;        // swing: which ball_angle
  size_t wait = 0;      // the wait's index in the route
  std::string steps;
  Snapshot at_wait;     // the state in the frame the route's wait ended in
};

// Moves the step's hazard to phase d (frames after the state the route's wait ends in).
void set_phase(const Step& s, int d) {
  switch (s.hazard) {
    case Hazard::swing:
      session.ball_angle[s.angle] = angle_after(level_2, s.angle, d);
      break;
    case Hazard::barriers: {
      // The group has just switched off: off for 101 frames from the switch.
      const BarrierGroupTimer& timer = level_2.barrier_timers[0];
      put_timer_at(timer, timer.limit + 1 + d);
      break;
    }
    case Hazard::patrol:
      put_patrol_ball_at(0, 0, d);  // home, just turned outward
      break;
  }
}

TEST(Level2Sweeps, EveryHardStepPassesFromTheRoutesOwnPhases) {
  if (test_build::under_sanitizers)
    GTEST_SKIP() << "the route's own phases are the recorded runs, which run here too";
  const std::vector<RouteLine> route = route_lines(scenario_file("level2_run.steps"));
  const char* only = std::getenv("MORVASK_SWEEP_ONLY");
  std::vector<Step> steps;
  std::vector<PhaseSweep> sweeps;
  for (const Sweep& sweep : kSweeps) {
    if (only && std::string(only) != sweep.name) continue;
    Step s;
    s.sweep = &sweep;
    s.wait = find_wait(route, sweep.wait, sweep.occurrence);
    ASSERT_LT(s.wait + sweep.lines, route.size())
        << sweep.name << ": the route has no wait \"" << sweep.wait << "\"";
    ASSERT_TRUE(steps.empty() || s.wait > steps.back().wait) << sweep.name << ": out of route order";
    s.steps = route_text(route, s.wait + 1, sweep.lines) + sweep.extra;
    if (const char* lines = std::getenv("MORVASK_SWEEP_LINES"); only && lines)
      s.steps = std::string(lines) + "\n";
    s.steps += alive_after;
    const std::vector<std::string> wait = step_words(sweep.wait);
    PhaseSweep phases;
    phases.name = sweep.name;
    phases.stride = phase_stride;
    if (wait[0] == "swing") {
      s.hazard = Hazard::swing;
      s.angle = std::atoi(wait[1].c_str());
      phases.period = swing_period(level_2, s.angle);
      phases.must_pass = swing_phases(level_2, wait);
    } else {
      // An until ends in the frame after the switch (or the patrol ball's turn).
      s.hazard = wait[1] == "patrol_phase" ? Hazard::patrol : Hazard::barriers;
      phases.period = s.hazard == Hazard::patrol ? patrol_circuit
                                                 : level_2.barrier_timers[0].limit + 1;
      phases.must_pass = {0};
    }
    steps.push_back(std::move(s));
    sweeps.push_back(phases);
  }
  ASSERT_FALSE(steps.empty());

  // First the route up to its last wait, keeping the state each wait ends in: the start
  // of the frame in which the route's next line first runs (the pilot has chosen its
  // keys; the game has not run the frame). Then one trial per step and phase.
  Trial the_route;
  for (size_t k = 0; k < steps.size(); ++k) {
    const size_t from = k == 0 ? 0 : steps[k - 1].wait + 1;
    the_route.steps += route_text(route, from, steps[k].wait + 1 - from) + "mark\n";
  }
  the_route.at_mark = [&steps](size_t k) { steps[k].at_wait = take(); };

  SaveFolder folder;
  write_level_2_save(folder);
  sweep_hard_steps(folder, continue_level(level_2.level_number), {the_route}, sweeps,
                   [&steps](size_t k, int phase) {
                     const Step& s = steps[k];
                     Trial t;
                     t.at_start = from_start_values([&s, phase] {
                       put_back(s.at_wait);
                       set_phase(s, phase);
                     });
                     t.steps = s.steps;
                     return t;
                   });
}

}  // namespace
