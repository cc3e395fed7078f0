// Trials on the real game: parts of a level tried again and again, one trial after the
// other in a single run of the game.
//
// The run enters the game with the autopilot's `entry` steps ("Fortsetzen" of the
// folder's save into a level, or nothing, when the first trial starts from the main
// menu). Then, for each trial in turn:
//   1. every key is let go for three frames, so that no release is left over;
//   2. with a `save` line, the player comes back there through the engine's own reload,
//      as after a death, in the last of those frames;
//   3. at_start runs in the first frame after that, before the game runs the frame: it
//      puts the state the trial needs in place (a save read back at once, a state kept
//      from an earlier trial, a hazard at some phase);
//   4. a fresh autopilot plays the trial's steps, from that same frame on;
//   5. once the steps are done, the run goes on while `after` says so.
// The barriers' jitter draws from the random numbers. They are seeded alike as a trial's
// state is put in place (with the reload, or else right before at_start), so that the
// trial comes out the same whichever trials ran before it. A trial with neither a save
// nor at_start goes on from where the trial before left, random numbers and all.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game_folder.h"

namespace scenario {

struct Trial {
  std::string save;                  // the save line the trial comes back at ("" none)
  std::function<void()> at_start;    // the state the trial starts from (see above)
  std::string steps;                 // autopilot steps (autopilot.h)
  std::function<void()> each_frame;  // at the start of every frame of the steps and after
  // In the frame of mark step k (0-based), after the autopilot chose the frame's keys and
  // before the game runs the frame.
  std::function<void(size_t k)> at_mark;
  // Once every step is done: the run goes on while this answers true; f is 0 in the frame
  // the steps finished in, 1 in the next, ... (null: the trial ends with its steps).
  std::function<bool(int64_t f)> after;
  // Results.
  bool passed = false;               // every step done (a death only where a step expects it)
  std::string message;               // why it failed
  std::vector<int64_t> marks;        // frame (from the steps' start) of each mark step
};

// After the steps, the trial goes on for `frames` frames with no key held.
std::function<bool(int64_t)> go_on_for(int frames);

// The entry of a run that continues level n from the folder's save.
std::string continue_level(int n);

// Runs the trials one after the other in one run of the game in game's folder, which is
// entered with the entry steps; watch, when given, sees every frame of every trial's
// steps and of its `after`, with the trial's index and the frame counted from the
// steps' start. A trial the run did not get to says why in its message.
void run_trials(const GameFolder& game, const std::string& entry, std::vector<Trial>& trials,
                const std::function<void(size_t trial, int64_t frame)>& watch = nullptr);

// For at_start: the state a save line holds, put in place at once, as a continued level
// reads its save: the current level's start values, then the line (written to the
// folder's save file) read by the game's own reader; no reload is left pending and no
// fade runs.
void read_back_at_once(const GameFolder& game, const std::string& line);

}  // namespace scenario
