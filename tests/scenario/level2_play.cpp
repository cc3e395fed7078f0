#include "level2_play.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <random>

#include "autopilot.h"
#include "engine/level_definition.h"
#include "engine/play_state.h"
#include "levels/level2/level2.h"
#include "levels/registry.h"
#include "shell/game.h"
#include "shell/integrity.h"
#include "shell/integrity_table.h"
#include "shell/save_file.h"

namespace fs = std::filesystem;

namespace scenario {

namespace {

const std::function<void()>* change_to_run = nullptr;
void write_save_entry() {
  make_current_level(level_2);
  reset_to_start_values(level_2);
  if (change_to_run && *change_to_run) (*change_to_run)();
  write_save_file(level_2.level_number, level_save_fields);
}

struct Run {
  Autopilot* pilot = nullptr;
  const std::function<bool(int64_t)>* watch = nullptr;
  int64_t done_at = -1;  // the frame the steps finished in
};
Run run;
bool run_frame(int64_t n) {
  const bool more = run.pilot->frame(n) && !run.pilot->failed();
  if (run.pilot->failed()) return false;
  const bool watched = run.watch && *run.watch;
  if (!more && run.done_at < 0) run.done_at = n;
  if (!watched) return more;
  return (*run.watch)(run.done_at < 0 ? -1 : n - run.done_at);
}

// The game as the menu finds it: every level installed, the shipped data's integrity
// table, and no level played yet in this process.
void fresh_game(driver::ScriptedConfig& config, const SaveFolder& folder, int64_t max_frames) {
  install_levels();
  use_integrity_expectation(&shipped_integrity);
  current_level = nullptr;
  player = PlayerState{};
  config.data_dir = MORVASK_DATA_DIR;
  config.appdata_dir = folder.root.string();
  config.max_frames = max_frames;
}

}  // namespace

SaveFolder::SaveFolder() {
  std::random_device rd;
  root = fs::temp_directory_path() / ("morvask-level2-" + std::to_string(rd()));
  fs::create_directories(root / "Quenlit" / "Morvask");
}
SaveFolder::~SaveFolder() { fs::remove_all(root); }
fs::path SaveFolder::save_file() const { return root / "Quenlit" / "Morvask" / "Spielstand.mvk"; }
std::string SaveFolder::saved() const { return read_text(save_file()); }

void write_level_2_save(const SaveFolder& folder, const std::function<void()>& change) {
  driver::ScriptedConfig config;
  config.data_dir = MORVASK_DATA_DIR;
  config.appdata_dir = folder.root.string();
  change_to_run = &change;
  driver::run_scripted(config, write_save_entry);
  change_to_run = nullptr;
  current_level = nullptr;
}

Played play_level_2(const SaveFolder& folder, const std::string& steps,
                    const std::function<bool(int64_t frame)>& watch, int64_t max_frames) {
  Autopilot pilot("continue\nplay 2\n" + steps);
  run = {&pilot, &watch};
  driver::ScriptedConfig config;
  fresh_game(config, folder, max_frames);
  config.on_frame = run_frame;
  const driver::RunResult result = driver::run_scripted(config, start_game);
  use_integrity_expectation(nullptr);
  run = {};
  Played played;
  played.done = pilot.done();
  played.message = pilot.failed() ? pilot.message()
                   : pilot.done() ? ""
                                  : "stopped at frame " + std::to_string(result.frames);
  played.deaths = pilot.deaths();
  played.frames = result.frames;
  played.script = pilot.script();
  return played;
}

namespace {
struct TrialRun {
  const std::vector<Trial>* trials = nullptr;
  std::vector<TrialOutcome> outcomes;
  size_t next = 0;
  int stage = 0;  // 0 let keys go, 1 prepare, 2 steps, 3 watch
  int64_t watched = 0;
  std::unique_ptr<Autopilot> pilot;
};
TrialRun trial_run;

void end_trial(bool done, const std::string& message) {
  trial_run.outcomes.push_back({done, message, trial_run.pilot->deaths()});
  ++trial_run.next;
  trial_run.stage = 0;
}

bool trial_frame(int64_t f) {
  TrialRun& r = trial_run;
  if (f < 0) return true;
  if (r.next >= r.trials->size()) return false;
  const Trial& t = (*r.trials)[r.next];
  switch (r.stage) {
    case 0:
      release_all_keys();
      r.stage = 1;
      return true;
    case 1:
      if (t.prepare) {
        reset_to_start_values(level_2);
        frame_requests = {};
        t.prepare();
      }
      r.pilot = std::make_unique<Autopilot>(t.steps);
      r.stage = 2;
      [[fallthrough]];
    case 2: {
      const bool more = r.pilot->frame(f);
      if (r.pilot->failed()) {
        end_trial(false, r.pilot->message());
        return true;
      }
      if (t.on_step) t.on_step(r.pilot->line());
      if (more) return true;
      r.stage = 3;
      r.watched = 0;
      [[fallthrough]];
    }
    case 3:
      if (t.watch && t.watch(r.watched++)) return true;
      end_trial(true, "");
      return true;
  }
  return true;
}
}  // namespace

void release_all_keys() {
  for (int key : {KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN, KEY_LSHIFT, KEY_SPACE, KEY_RETURN,
                  KEY_LCTRL, KEY_ESCAPE, KEY_P})
    driver::scripted_key(key, false);
}

std::vector<TrialOutcome> play_trials(const SaveFolder& folder, const std::vector<Trial>& trials,
                                      int64_t max_frames) {
  trial_run = TrialRun{};
  trial_run.trials = &trials;
  const Played played = play_level_2(folder, "", trial_frame, max_frames);
  std::vector<TrialOutcome> outcomes = std::move(trial_run.outcomes);
  trial_run = TrialRun{};
  if (!played.done) outcomes.push_back({false, "the run: " + played.message, played.deaths});
  return outcomes;
}

driver::RunResult replay_on_save(const SaveFolder& folder, const std::string& script,
                                 const std::function<bool(int64_t frame)>& watch,
                                 int64_t max_frames) {
  driver::ScriptedConfig config;
  fresh_game(config, folder, max_frames);
  std::string error;
  if (!driver::parse_script(script, config.events, &error)) return {};
  config.on_frame = watch;
  const driver::RunResult result = driver::run_scripted(config, start_game);
  use_integrity_expectation(nullptr);
  return result;
}

}  // namespace scenario
