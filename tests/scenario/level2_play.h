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
#include "tests/common/sanitizers.h"

namespace scenario {

using test_build::under_sanitizers;

// A temporary application-data folder, removed when destroyed.
struct SaveFolder {
  SaveFolder();
  ~SaveFolder();
  SaveFolder(const SaveFolder&) = delete;
  SaveFolder& operator=(const SaveFolder&) = delete;
  std::filesystem::path root;
  std::filesystem::path save_file() const;
  std::string saved() const;  // the save file's text ("" when missing)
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

// One of several trials played one after another in a single run of level 2.
struct Trial {
  // The state the trial starts from, set after the level's start values (as a reload of
  // a save would set it); null: the state the continue or the trial before left.
  std::function<void()> prepare;
  std::string steps;  // autopilot steps
  // As for play_level_2: after the steps, while it returns true (null: none).
  std::function<bool(int64_t after_steps)> watch;
  // Called in every frame while the steps run, with the line of the step running.
  std::function<void(int line)> on_step;
};
struct TrialOutcome {
  bool done = false;     // every step finished
  std::string message;   // why a step failed
  int deaths = 0;
};

// Plays the trials in order in one run continued from folder's save. Before each trial
// every key is let go for a frame.
std::vector<TrialOutcome> play_trials(const SaveFolder& folder, const std::vector<Trial>& trials,
                                      int64_t max_frames = 1000000);

// Lets go of every key the autopilot and the tests press.
void release_all_keys();

// Replays an input script from the start of the game on folder's save; watch is
// called in every frame and may stop the run by returning false.
driver::RunResult replay_on_save(const SaveFolder& folder, const std::string& script,
                                 const std::function<bool(int64_t frame)>& watch,
                                 int64_t max_frames = 40000);

}  // namespace scenario
