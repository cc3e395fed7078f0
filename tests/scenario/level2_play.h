// Level 2 played on the real game from a save: a save line written with the level's own
// save fields, "Fortsetzen" in the main menu, and the autopilot playing steps from there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game_folder.h"
#include "platform/driver.h"
#include "trials.h"

namespace scenario {

// A game folder of level 2's tests (see GameFolder).
struct SaveFolder : GameFolder {
  SaveFolder();
};

// Writes level 2's save line into folder: the start values of level 2, then change()
// (which sets player and level variables), written by the game's own save writer.
void write_level_2_save(const SaveFolder& folder, const std::function<void()>& change = {});

struct Played {
  bool done = false;         // every step finished
  std::string message;       // why a step failed
  int deaths = 0;
  int64_t frames = 0;
  std::string script;        // the keys the autopilot pressed, as an input script
};

// Starts the game on folder's save, clicks "Fortsetzen", waits for level 2's play loop
// and plays steps (autopilot.h). Without a watch the run ends with the steps. watch,
// when given, is called in every frame after the autopilot, with the number of frames
// since the steps finished (-1 while they run; 0 in the first frame after them, which
// may press keys with driver::scripted_key), and the run goes on while it returns true.
Played play_level_2(const SaveFolder& folder, const std::string& steps,
                    const std::function<bool(int64_t after_steps)>& watch = {},
                    int64_t max_frames = 40000);

// Tries of parts of level 2 (trials.h) in one run of the game continued from folder's
// save.
void run_trials(const SaveFolder& folder, std::vector<Trial>& trials);
// For a trial's at_start: level 2's start values (as a reload sets them before it reads
// the save), then change().
std::function<void()> from_start_values(std::function<void()> change);

// Replays an input script from the start of the game on folder's save; watch is
// called in every frame and may stop the run by returning false.
driver::RunResult replay_on_save(const SaveFolder& folder, const std::string& script,
                                 const std::function<bool(int64_t frame)>& watch,
                                 int64_t max_frames = 40000);

}  // namespace scenario
