// Level 4 on the real game in the scripted driver: a working folder whose save file
// holds a level-4 save line, entered through "Fortsetzen", and a run of autopilot steps
// or of trials from there.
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
#include "trials.h"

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

// Tries of parts of the level (trials.h) in one run of the game that continues the level
// from game's save; a trial's save line comes back through the engine's reload.
using scenario::Trial;
void run_trials(Game& game, std::vector<Trial>& trials,
                const std::function<void(size_t trial, int64_t frame)>& watch = nullptr);

}  // namespace level4_game
