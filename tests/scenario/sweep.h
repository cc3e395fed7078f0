// Sweeps of a hard step on the real game: the place where a swinging ball leaves the
// player only part of its swing to get past, tried from every start phase of the ball.
//
// One scripted run does the whole sweep. The autopilot plays the route's steps up to
// the step; the game is saved there (the level's own save fields). Then, for every
// start phase, the save is read back in the same play loop, the ball's angle is set to
// phase * angle_step, and the step's own lines are played by a fresh autopilot without
// any wait for the ball. A phase passes when those lines finish without a death.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace scenario {

struct SweepSpec {
  std::string route;      // steps up to the hard step (from the main menu on)
  std::string step;       // the step's own lines, played from the save
  int level = 1;
  int angle_index = 0;    // the swinging ball's ball_angle element
  float angle_step = 0.0f;
  int phase_stride = 1;   // try every phase_stride-th phase of one period
  int phase_offset = 0;   // ... those that leave this remainder (a phase that must be tried)
  std::string data_dir;
  // A hazard that is not a swinging ball: its phases 0 .. period-1, each set up by
  // set_phase after the save is read back (in place of the angle).
  int period = 0;
  std::function<void(int phase)> set_phase;
  // The save file the run starts with, when the route begins with "continue".
  std::string save;
};

struct SweepResult {
  std::string failure;       // the route did not reach the step, or the run broke off
  std::vector<int> phases;   // the phases tried, ascending
  std::vector<bool> passed;  // per phase tried
  int period = 0;            // frames of one full swing (or the spec's period)

  // The longest run of passing phases (circular over one period), in frames.
  int window() const;
};

SweepResult sweep_hard_step(const SweepSpec& spec);

// The number of frames of one full swing at this step: ceil(2 pi / step).
int swing_period(float angle_step);

// Lines from..to (1-based, both included) of a steps text; "" when out of range.
std::string step_lines(const std::string& text, int from, int to);
// The 1-based line number of the n-th (1-based) line that starts with the word.
int nth_line_starting(const std::string& text, const std::string& word, int n);

}  // namespace scenario
