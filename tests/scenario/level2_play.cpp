/*
 * Plays level 2 from a save in the scripted driver. play_level_2 puts an Autopilot, loaded with
 * "continue", "play 2" and the caller's steps, into the file-scope run together with the watch.
 * The driver then calls run_frame in every frame. fresh_game clears current_level and player
 * before each run, so the menu sees no level played yet.
 */
#include "level2_play.h"

#include "autopilot.h"
#include "engine/level_definition.h"
#include "engine/play_state.h"
#include "levels/level2/level2.h"
#include "shell/game.h"
#include "shell/save_file.h"

namespace scenario {

namespace {

// Set by play_level_2 before the driver runs and read by run_frame in each frame.
struct Run {
  Autopilot* pilot = nullptr;
  const std::function<bool(int64_t)>* watch = nullptr;
  int64_t done_at = -1;  // the frame the steps finished in
};
Run run;
// A failed step ends the run even when a watch would go on. The watch gets -1 until the steps end,
// then frames since: steps ending in frame 300 give 0 there and 5 in frame 305. Without a watch
// the run ends with the steps.
bool run_frame(int64_t n) {
  const bool more = run.pilot->frame(n) && !run.pilot->failed();
  if (run.pilot->failed()) return false;
  const bool watched = run.watch && *run.watch;
  if (!more && run.done_at < 0) run.done_at = n;
  if (!watched) return more;
  return (*run.watch)(run.done_at < 0 ? -1 : n - run.done_at);
}

// The game as the menu finds it: the folder's levels and integrity table (see
// GameFolder), and no level played yet in this process.
driver::ScriptedConfig fresh_game(const SaveFolder& folder, int64_t max_frames) {
  current_level = nullptr;
  player = PlayerState{};
  driver::ScriptedConfig config = folder.config;
  config.max_frames = max_frames;
  return config;
}

}  // namespace

SaveFolder::SaveFolder() : GameFolder("level2", 40000) {}

void write_level_2_save(const SaveFolder& folder, const std::function<void()>& change) {
  folder.write_level_save(level_2, change);
  // Cleared again after the save is written, so the next run starts with no level loaded.
  current_level = nullptr;
}

Played play_level_2(const SaveFolder& folder, const std::string& steps,
                    const std::function<bool(int64_t frame)>& watch, int64_t max_frames) {
  Autopilot pilot("continue\nplay 2\n" + steps);
  run = {&pilot, &watch};
  driver::ScriptedConfig config = fresh_game(folder, max_frames);
  config.on_frame = run_frame;
  const driver::RunResult result = driver::run_scripted(config, start_game);
  // Cleared because run points at this call's local pilot and watch, which end with it.
  run = {};
  Played played;
  played.done = pilot.done();
  // A failure message comes first; an unfinished run gets the frame it stopped in.
  played.message = pilot.failed() ? pilot.message()
                   : pilot.done() ? ""
                                  : "stopped at frame " + std::to_string(result.frames);
  played.deaths = pilot.deaths();
  played.frames = result.frames;
  played.script = pilot.script();
  return played;
}

void run_trials(const SaveFolder& folder, std::vector<Trial>& trials) {
  run_trials(folder, continue_level(level_2.level_number), trials);
}

std::function<void()> from_start_values(std::function<void()> change) {
  return [change = std::move(change)] {
    reset_to_start_values(level_2);
    frame_requests = {};
    if (change) change();
  };
}

driver::RunResult replay_on_save(const SaveFolder& folder, const std::string& script,
                                 const std::function<bool(int64_t frame)>& watch,
                                 int64_t max_frames) {
  driver::ScriptedConfig config = fresh_game(folder, max_frames);
  std::string error;
  // A script that does not parse returns an empty result and nothing is played.
  if (!driver::parse_script(script, config.events, &error)) return {};
  config.on_frame = watch;
  return driver::run_scripted(config, start_game);
}

}  // namespace scenario
