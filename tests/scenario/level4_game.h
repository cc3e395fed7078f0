// Level 4 on the real game in the scripted driver: a working folder whose save file
// holds a level-4 save line, entered through "Fortsetzen", and a run of autopilot steps
// or of test tasks from there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "autopilot.h"
#include "game_folder.h"
#include "levels/level4/level4.h"
#include "platform/driver.h"

namespace level4_game {

// The save line of a newly started level 4 with some fields (3..40) changed; the
// checksum is the sum of fields 2..40.
std::string save_line(const std::map<int, int32_t>& changed = {});

// The fields of a save line stand where the player stands: scroll_x, scroll_y, facing,
// the standing picture.
std::map<int, int32_t> standing_at(int32_t x, int32_t y, bool right);

using scenario::read_text;
using scenario::scenario_dir;

// The game in a folder of its own (see GameFolder) whose save file holds save.
struct Game : scenario::GameFolder {
  explicit Game(const std::string& save);

  // Plays autopilot steps from the start of the program; stops when they are done
  // (or failed) and `more` frames later. watch, when given, sees every frame.
  driver::RunResult play(scenario::Autopilot& pilot, int more = 0,
                         std::function<void(int64_t)> watch = nullptr);
};

// One try of a part of the level within a run of many: the player comes back at the
// trial's save line through the engine's reload (as after a death) and plays the steps
// from the frame after it.
struct Trial {
  std::string save;                  // the save line the try starts from
  std::string steps;                 // autopilot steps
  std::function<void()> at_start;    // right after the reload (to put the balls somewhere)
  std::function<void()> each_frame;  // at the start of every frame of the steps
  // In the frame of mark step k (0-based), before the frame's phases run.
  std::function<void(size_t k)> at_mark;
  bool after_fade_in = false;        // start the steps only once the fade-in is over
  int more = 0;                      // frames to go on (no key held) after the steps
  // Results.
  bool passed = false;               // every step done (a death only where a step expects it)
  int64_t frames = 0;                // frames of the steps
  std::string message;               // why it failed
  std::vector<int64_t> marks;        // frame (from the steps' start) of each mark step
};

// Runs the trials one after the other in one run of the game; watch, when given, sees
// every frame of every trial with the trial's index.
void run_trials(Game& game, std::vector<Trial>& trials,
                std::function<void(size_t trial, int64_t frame)> watch = nullptr);

}  // namespace level4_game
