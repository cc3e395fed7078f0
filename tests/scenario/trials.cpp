/*
 * Drives a list of trials through one scripted game run. trial_frame, called each frame through
 * the file-level `run` pointer, moves through the stages: entry once for the entry steps, then
 * let_go, come_back, steps and optionally after for each trial, with next_trial advancing the
 * index and going back to let_go. run_trials sets up the Run, clears state from earlier runs in
 * the process, caps the frame count and marks trials left unplayed. read_back_at_once loads a save
 * line straight into the game for use from at_start.
 */
#include "trials.h"

#include <fstream>
#include <memory>

#include "autopilot.h"
#include "engine/level_definition.h"
#include "engine/play_loop.h"
#include "engine/play_state.h"
#include "platform/driver.h"
#include "platform/internal.h"
#include "shell/game.h"
#include "shell/handover.h"
#include "shell/save_file.h"

namespace scenario {

namespace {

constexpr int frames_keys_let_go = 3;
constexpr uint64_t trial_seed = 1;
// With one budget more for the entry, three trials give max_frames 80000.
constexpr int64_t frames_per_trial_at_most = 20000;  // a step that never ends stops the run

constexpr int every_key[] = {KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN, KEY_LSHIFT,
                             KEY_SPACE, KEY_RETURN, KEY_ESCAPE, KEY_LCTRL, KEY_P};

enum class Stage { entry, let_go, come_back, steps, after };

// State shared between run_trials and trial_frame for the length of one run.
struct Run {
  const GameFolder* game = nullptr;
  std::vector<Trial>* trials = nullptr;
  std::function<void(size_t, int64_t)> watch;
  std::unique_ptr<Autopilot> pilot;
  size_t next = 0;
  Stage stage = Stage::entry;
  // Raised at the top of every trial_frame and reset to 0 on a stage change, so a stage's first
  // frame sees 1.
  int counter = 0;       // frames in the stage
  int64_t started = 0;   // the frame the trial's steps started in
  std::string broke_off;
};
Run* run = nullptr;

// Ends the trial under way; false when it was the last one.
bool next_trial() {
  ++run->next;
  run->stage = Stage::let_go;
  run->counter = 0;
  return run->next < run->trials->size();
}

// Returning false stops the driver; a failed entry stops the whole run.
bool trial_frame(int64_t n) {
  Run& r = *run;
  if (r.next >= r.trials->size()) return false;
  Trial& trial = (*r.trials)[r.next];
  ++r.counter;
  switch (r.stage) {
    case Stage::entry:
      if (r.pilot->frame(n)) return true;
      if (r.pilot->failed()) {
        r.broke_off = "the entry failed: " + r.pilot->message();
        return false;
      }
      r.stage = Stage::let_go;
      r.counter = 0;
      return true;
    case Stage::let_go:
      for (int key : every_key) driver::scripted_key(key, false);
      // Keys are released in each of the three frames; the save and reload happen in the third.
      if (r.counter < frames_keys_let_go) return true;
      if (!trial.save.empty()) {
        r.game->write_save(trial.save);
        // Seeding before death_reset makes each reload start from the same random numbers,
        // whichever trials ran before.
        plat::seed_random(trial_seed);
        death_reset();
      }
      r.stage = Stage::come_back;
      r.counter = 0;
      return true;
    case Stage::come_back:
      // While the reload is pending the counter keeps rising, and at_start runs only when
      // come_back's first frame finds no reload pending.
      if (reload_requested != 0) return true;
      if (r.counter == 1 && trial.at_start) {
        if (trial.save.empty()) plat::seed_random(trial_seed);  // (the reload seeded them)
        trial.at_start();
      }
      r.pilot = std::make_unique<Autopilot>(trial.steps);
      r.stage = Stage::steps;
      r.started = n;
      // The steps start in the same frame come_back ends, so watch's frame 0 is that frame.
      [[fallthrough]];
    case Stage::steps:
    case Stage::after: {
      if (r.watch) r.watch(r.next, n - r.started);
      if (trial.each_frame) trial.each_frame();
      // counter is 1 in the first frame after the steps finished; once after answers false, the
      // next trial begins.
      if (r.stage == Stage::after) return trial.after(r.counter) || next_trial();
      // The mark count before the frame tells which marks this frame added.
      const size_t marks = r.pilot->marks().size();
      const bool more = r.pilot->frame(n);
      if (trial.at_mark)
        for (size_t k = marks; k < r.pilot->marks().size(); ++k) trial.at_mark(k);
      if (more) return true;
      trial.passed = r.pilot->done();
      trial.message = r.pilot->message();
      for (int64_t mark : r.pilot->marks()) trial.marks.push_back(mark - r.started);
      // after(0) is asked in the finishing frame; failed trials skip the after stage.
      if (trial.passed && trial.after && trial.after(0)) {
        r.stage = Stage::after;
        r.counter = 0;
        return true;
      }
      return next_trial();
    }
  }
  return false;
}

void start_game_entry() { start_game(); }

}  // namespace

std::function<bool(int64_t)> go_on_for(int frames) {
  // go_on_for(3) answers true for 0, 1 and 2 and false at 3, so the run goes on for two frames
  // after the finishing one.
  return [frames](int64_t f) { return f < frames; };
}

std::string continue_level(int n) { return "continue\nplay " + std::to_string(n) + "\n"; }

void run_trials(const GameFolder& game, const std::string& entry, std::vector<Trial>& trials,
                const std::function<void(size_t, int64_t)>& watch) {
  if (trials.empty()) return;
  Run r;
  r.game = &game;
  r.trials = &trials;
  r.watch = watch;
  r.pilot = std::make_unique<Autopilot>(entry);
  run = &r;
  // Nothing of an earlier run in this process counts.
  current_level = nullptr;
  player = PlayerState{};
  driver::ScriptedConfig config = game.config;
  config.max_frames = frames_per_trial_at_most * static_cast<int64_t>(trials.size() + 1);
  config.on_frame = trial_frame;
  const driver::RunResult result = driver::run_scripted(config, start_game_entry);
  run = nullptr;
  // Without an entry failure, the reason is the frame where the driver stopped.
  if (r.broke_off.empty()) r.broke_off = "the run stopped at frame " + std::to_string(result.frames);
  for (size_t k = r.next; k < trials.size(); ++k)
    if (trials[k].message.empty()) trials[k].message = "not played to its end: " + r.broke_off;
}

// Needs a level in play, since current_level is dereferenced; it clears the same pending requests
// as a sweep phase does.
void read_back_at_once(const GameFolder& game, const std::string& line) {
  game.write_save(line);
  reset_to_start_values(*current_level);
  read_save_file(current_level->level_number, level_save_fields);
  frame_requests = FrameRequests{};
  reload_requested = 0;
  session.fade_alpha = 0;
  session.fade_in_active = 0;
}

}  // namespace scenario
