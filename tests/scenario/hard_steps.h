// The hard steps of a level's route on the real game: the lines that must get past a
// hazard (a swinging ball, the patrol ball, a dropping ball, a barrier timer), each tried
// from phases of that hazard, all of them as trials of one run of the game (trials.h).
// A phase is a frame of the hazard's period, 0 .. period - 1; what phase 0 is and when a
// trial puts the hazard at its phase, each level's table says.
//
// Every phase at which the route's own wait can let the player go must pass, and where a
// step asks for it, enough of the period must be open in one piece (the step's window).
// Each step prints the phases that pass.
//
// The usual runs try a sample of the phases; MORVASK_FULL_SWEEPS=1 tries every phase.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/level_definition.h"
#include "game_folder.h"
#include "trials.h"

namespace scenario {

// Whether every phase is tried (MORVASK_FULL_SWEEPS is set).
bool full_sweeps();

// One hard step: its hazard's period, the phases it must pass, and which phases to try.
struct PhaseSweep {
  std::string name;
  int period = 0;
  std::vector<int> must_pass;  // ascending: the phases the route's wait can end in
  int min_window = 0;          // frames that must be open in one piece (0: none; needs a stride)
  // Unless every phase is tried: every stride-th phase, counted from the first that must
  // pass (0: none of these), and of the phases that must pass, both ends of every run of
  // them and every sample-th between (0: the ends alone).
  int stride = 0;
  int sample = 1;
};

// The phases of a sweep to try, ascending.
std::vector<int> phases_to_try(const PhaseSweep& sweep);

// Tries every sweep in one run of the game in game's folder, entered with the entry
// steps: first the trials `first` (a route that keeps the states the steps start from,
// say), which must pass, then trial_at(k, phase) for each phase of sweeps[k]. Then checks
// each sweep and prints the phases that passed.
void sweep_hard_steps(const GameFolder& game, const std::string& entry, std::vector<Trial> first,
                      const std::vector<PhaseSweep>& sweeps,
                      const std::function<Trial(size_t k, int phase)>& trial_at);

// ---- The route ----------------------------------------------------------------------

// A step line of a steps file: its line number (1-based) and its words, without the
// comment, one space between them.
struct RouteLine {
  int number = 0;
  std::string text;
};
// The step lines of a steps text (blank and comment lines left out).
std::vector<RouteLine> route_lines(const std::string& steps_text);
// The index of the occurrence-th (1-based) line of route that reads wait; route.size()
// when there is none.
size_t find_wait(const std::vector<RouteLine>& route, const std::string& wait, int occurrence = 1);
// The lines route[from .. from + count - 1] as steps text (those that exist).
std::string route_text(const std::vector<RouteLine>& route, size_t from, size_t count);

// ---- The hazards --------------------------------------------------------------------

// ball_angle[k] after `frames` unpaused frames from 0, added up frame by frame as the
// game adds it.
float angle_after(const LevelDefinition& level, int k, int frames);
// Frames of one full swing of ball_angle[k]: the fewest whose steps reach 2 pi.
int swing_period(const LevelDefinition& level, int k);
// The phases of a swing wait's ball ("swing k from to ...", as words) at which the wait
// lets the player go: those whose angle_after, modulo 2 pi, lies in one of its ranges.
std::vector<int> swing_phases(const LevelDefinition& level, const std::vector<std::string>& wait);

// A barrier timer at a phase of its period of 2 (limit + 1) frames (see timer_phase): its
// group on with the counter at phase for the phases 0 .. limit, off with the counter at
// phase - limit - 1 for the rest.
void put_timer_at(const BarrierGroupTimer& timer, int phase);

// The current level's patrol ball `frames` frames into its circuit from its home (the
// offsets home_x, home_y, going out), stepped by the engine's own ball step; the other
// balls and the angles stay as they are (no ball may be dropping or rolling).
void put_patrol_ball_at(int32_t home_x, int32_t home_y, int frames);

}  // namespace scenario
