#include "level4_game.h"
#include "levels/level4/level4.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <random>

#include "engine/level_definition.h"
#include "engine/play_loop.h"
#include "platform/internal.h"
#include "shell/handover.h"
#include "levels/registry.h"
#include "shell/game.h"
#include "shell/integrity.h"
#include "shell/integrity_table.h"

namespace fs = std::filesystem;

namespace level4_game {

namespace {
constexpr int last_field = 40;
constexpr int field_width = 10;
// Fields 3..40 of the start save: the player at (900, 3075) facing right, ball_offset_y
// 400, patrol_phase 1, the door flags, every barrier on, the alarm off, the clocks at 1:25.
const int32_t start_fields[last_field + 1] = {
    0,   0,   0,    900, 3075, 1, 421, 0, 0, 0, 0, 0, 400, 0, 0, 0, 1, 1, 1, 1, 1, 1,
    1,   1,   0,    0,   1,    0, 1,   1, 1, 1, 1, 1, 1,   1, 1, 0, 0, 137, 161};

std::string field_text(int64_t value) {
  std::string digits = std::to_string(static_cast<uint32_t>(value));
  return std::string(field_width - digits.size(), '0') + digits;
}
}  // namespace

std::string save_line(const std::map<int, int32_t>& changed) {
  int32_t fields[last_field + 1];
  std::copy(std::begin(start_fields), std::end(start_fields), fields);
  fields[2] = 4;
  for (const auto& [k, value] : changed) fields[k] = value;
  uint32_t sum = 0;
  for (int k = 2; k <= last_field; ++k) sum += static_cast<uint32_t>(fields[k]);
  std::string line = field_text(sum);
  for (int k = 2; k <= last_field; ++k) line += field_text(fields[k]);
  return line;
}

std::map<int, int32_t> standing_at(int32_t x, int32_t y, bool right) {
  return {{3, x}, {4, y}, {5, right ? 1 : 0}, {6, right ? 421 : 439}};
}

Game::Game(const std::string& save) : GameFolder("level4", 60000) { write_save(save); }

namespace {
scenario::Autopilot* pilot_now = nullptr;
std::function<void(int64_t)> watch_now;
int more_now = 0;
int64_t stop_at = -1;
}  // namespace

driver::RunResult Game::play(scenario::Autopilot& pilot, int more,
                             std::function<void(int64_t)> watch) {
  pilot_now = &pilot;
  watch_now = std::move(watch);
  more_now = more;
  stop_at = -1;
  config.on_frame = [](int64_t n) {
    if (watch_now) watch_now(n);
    if (stop_at < 0) {
      if (pilot_now->frame(n)) return true;
      if (pilot_now->failed()) return false;
      stop_at = n + more_now;
    }
    return n < stop_at;
  };
  driver::RunResult result = driver::run_scripted(config, start_game);
  pilot_now = nullptr;
  watch_now = nullptr;
  return result;
}

namespace {

struct TrialRun {
  Game* game = nullptr;
  std::vector<Trial>* trials = nullptr;
  std::function<void(size_t, int64_t)> watch;
  std::unique_ptr<scenario::Autopilot> pilot;
  size_t next = 0;
  int phase = 0;  // 0 into the level, 1 keys let go, 2 the reload, 3 steps, 4 frames after
  int counter = 0;
  int64_t started = 0;
};
TrialRun trial_run;
constexpr uint64_t trial_seed = 1;
constexpr int64_t frames_per_trial_at_most = 20000;

constexpr int all_keys[] = {KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN, KEY_LSHIFT,
                            KEY_SPACE, KEY_RETURN, KEY_ESCAPE, KEY_LCTRL, KEY_P};

void write_save(const Game& game, const std::string& line) {
  std::ofstream(game.appdata / "Quenlit" / "Morvask" / "Spielstand.mvk", std::ios::binary)
      << line;
}

bool trial_frame(int64_t n) {
  TrialRun& r = trial_run;
  std::vector<Trial>& trials = *r.trials;
  if (r.next >= trials.size()) return false;
  Trial& trial = trials[r.next];
  ++r.counter;
  switch (r.phase) {
    case 0:  // "Fortsetzen" into the level
      if (r.pilot->frame(n)) return true;
      if (r.pilot->failed()) {
        trial.message = r.pilot->message();
        return false;
      }
      r.phase = 1;
      r.counter = 0;
      return true;
    case 1:  // every key up for two frames, so no release is left over
      for (int key : all_keys) driver::scripted_key(key, false);
      if (r.counter < 3) return true;
      write_save(*r.game, trial.save);
      // The barriers' jitter draws from the random numbers; every trial starts them
      // alike, so a trial comes out the same whichever trials ran before it.
      plat::seed_random(trial_seed);
      death_reset();
      r.phase = 2;
      r.counter = 0;
      return true;
    case 2:
      if (reload_requested != 0) return true;
      if (r.counter == 1 && trial.at_start) trial.at_start();
      if (trial.after_fade_in && session.fade_in_active != 0) return true;
      r.pilot = std::make_unique<scenario::Autopilot>(trial.steps);
      r.phase = 3;
      r.started = n;
      [[fallthrough]];
    default: {
      if (r.watch) r.watch(r.next, n - r.started);
      if (trial.each_frame) trial.each_frame();
      const size_t marks = r.pilot->marks().size();
      if (r.phase == 4) {
        // The steps are over; the trial goes on for its `more` frames.
        if (r.counter < trial.more) return true;
        ++r.next;
        r.phase = 1;
        r.counter = 0;
        return r.next < trials.size();
      }
      const bool more = r.pilot->frame(n);
      if (trial.at_mark)
        for (size_t k = marks; k < r.pilot->marks().size(); ++k) trial.at_mark(k);
      if (more) return true;
      trial.passed = r.pilot->done();
      trial.message = r.pilot->message();
      trial.frames = n - r.started;
      for (int64_t mark : r.pilot->marks()) trial.marks.push_back(mark - r.started);
      if (trial.passed && trial.more > 0) {
        r.phase = 4;
        r.counter = 0;
        return true;
      }
      ++r.next;
      r.phase = 1;
      r.counter = 0;
      return r.next < trials.size();
    }
  }
}

}  // namespace

void run_trials(Game& game, std::vector<Trial>& trials,
                std::function<void(size_t, int64_t)> watch) {
  if (trials.empty()) return;
  write_save(game, trials.front().save);
  trial_run = TrialRun{};
  trial_run.game = &game;
  trial_run.trials = &trials;
  trial_run.watch = std::move(watch);
  trial_run.pilot = std::make_unique<scenario::Autopilot>("continue\nplay 4\n");
  // A step that never ends stops the run here.
  game.config.max_frames = frames_per_trial_at_most * static_cast<int64_t>(trials.size());
  game.config.on_frame = trial_frame;
  driver::run_scripted(game.config, start_game);
  trial_run = TrialRun{};
}

}  // namespace level4_game
