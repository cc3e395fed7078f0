/*
 * Runs a whole sweep inside one scripted game run. A Sweeper, reached from the driver's per-frame
 * callback through the file-level pointer `active`, first lets an autopilot play the route and
 * writes the level's save fields once the route is done. Then, for each listed phase, it reads
 * that save back, sets the ball angle or calls set_phase, and plays the step with a fresh
 * autopilot, recording pass or fail. sweep_hard_step builds the phase list and a temporary appdata
 * folder, runs the game, then removes the folder; window turns the pass list into frames.
 */
#include "sweep.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include "autopilot.h"
#include "engine/level_definition.h"
#include "platform/driver.h"
#include "shell/game.h"
#include "shell/handover.h"
#include "shell/save_file.h"

namespace scenario {

namespace fs = std::filesystem;

namespace {
constexpr float two_pi = 6.28318530718f;
// start_phase releases each of these keys so that nothing held at the end of one phase carries
// into the next.
constexpr int keys_an_autopilot_holds[] = {KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN, KEY_SPACE,
                                           KEY_LSHIFT, KEY_LCTRL, KEY_RETURN, KEY_ESCAPE};

// Shared by all frames of the run: at_step is false while the route is played, and next_phase
// indexes result.phases.
struct Sweeper {
  const SweepSpec& spec;
  SweepResult& result;
  std::unique_ptr<Autopilot> pilot;
  bool at_step = false;
  size_t next_phase = 0;
  int settle = 0;

  // Puts the game back at the step as a continued level would be: start values, then the saved
  // fields, with no frame request, reload or fade left pending, so the phase plays at once.
  void start_phase() {
    for (int key : keys_an_autopilot_holds) driver::scripted_key(key, false);
    reset_to_start_values(*current_level);
    read_save_file(spec.level, level_save_fields);
    frame_requests = FrameRequests{};
    reload_requested = 0;
    session.fade_alpha = 0;
    session.fade_in_active = 0;
    const int phase = result.phases[next_phase];
    if (spec.set_phase)
      spec.set_phase(phase);
    else
      session.ball_angle[spec.angle_index] =
          std::fmod(static_cast<float>(phase) * spec.angle_step, two_pi);
    pilot = std::make_unique<Autopilot>(spec.step);
    settle = 2;  // the released keys are seen before the step's own keys
  }

  // Returning false stops the scripted run; a route failure ends it at once with the failure set.
  bool frame(int64_t n) {
    if (!at_step) {
      const bool more = pilot->frame(n);
      if (pilot->failed()) {
        result.failure = "route: " + pilot->message();
        return false;
      }
      if (more || !pilot->done()) return true;
      write_save_file(spec.level, level_save_fields);
      at_step = true;
      start_phase();
      return true;
    }
    if (settle > 0) {
      --settle;
      return true;
    }
    const bool more = pilot->frame(n);
    // A death ends the phase at once, even with step lines left, and counts as a failed phase.
    if (more && player.death_state == 0) return true;
    result.passed.push_back(pilot->done() && player.death_state == 0);
    // The last phase returns false, which ends the run.
    if (++next_phase == result.phases.size()) return false;
    start_phase();
    return true;
  }
};

Sweeper* active = nullptr;
void start_game_entry() { start_game(); }
}  // namespace

// For example, a step of 0.1 gives 62.83, rounded up to 63 frames.
int swing_period(float angle_step) {
  return static_cast<int>(std::ceil(two_pi / angle_step));
}

int SweepResult::window() const {
  const int n = static_cast<int>(passed.size());
  int best = 0;
  for (int start = 0; start < n; ++start) {
    int run = 0;
    while (run < n && passed[(start + run) % n]) ++run;
    best = std::max(best, run);
  }
  // Frames per tried phase: for a period of 63 with 21 phases tried, the stride is 3, so a best
  // run of 5 phases gives 15 frames.
  const int stride = n > 0 && period > 0 ? (period + n - 1) / n : 1;
  return best * stride;
}

SweepResult sweep_hard_step(const SweepSpec& spec) {
  SweepResult result;
  result.period = spec.set_phase ? spec.period : swing_period(spec.angle_step);
  const int stride = std::max(spec.phase_stride, 1);
  // Starting at offset mod stride keeps the offset phase in the list: stride 4, offset 6 and
  // period 20 give 2, 6, 10, 14, 18.
  for (int p = spec.phase_offset % stride; p < result.period; p += stride) result.phases.push_back(p);

  std::random_device rd;
  // A random suffix keeps separate sweeps from sharing a folder.
  const fs::path appdata = fs::temp_directory_path() / ("morvask-sweep-" + std::to_string(rd()));
  fs::create_directories(appdata);
  if (!spec.save.empty()) {
    const fs::path save = appdata / "Quenlit" / "Morvask" / "Spielstand.mvk";
    fs::create_directories(save.parent_path());
    std::ofstream(save, std::ios::binary) << spec.save;
  }
  driver::ScriptedConfig config;
  config.data_dir = spec.data_dir;
  config.appdata_dir = appdata.string();
  config.max_frames = 400000;
  current_level = nullptr;  // nothing of an earlier run in this process counts
  player = PlayerState{};
  Sweeper sweeper{spec, result, std::make_unique<Autopilot>(spec.route)};
  active = &sweeper;
  // The lambda captures nothing, so it reaches the sweeper through `active`.
  config.on_frame = [](int64_t n) { return active->frame(n); };
  driver::run_scripted(config, start_game_entry);
  active = nullptr;
  fs::remove_all(appdata);
  // Fewer results than phases means the run stopped early, for example at max_frames.
  if (result.failure.empty() && result.passed.size() != result.phases.size())
    result.failure = "the run ended after " + std::to_string(result.passed.size()) + " phases";
  return result;
}

std::string step_lines(const std::string& text, int from, int to) {
  std::istringstream in(text);
  std::string out;
  int k = 0;
  for (std::string line; std::getline(in, line);) {
    ++k;
    if (k >= from && k <= to) out += line + "\n";
  }
  return out;
}

int nth_line_starting(const std::string& text, const std::string& word, int n) {
  std::istringstream in(text);
  int k = 0;
  for (std::string line; std::getline(in, line);) {
    ++k;
    std::istringstream words(line);
    std::string first;
    // n counts down only on matching lines; fewer than n of them, or n below 1, gives -1.
    if (words >> first && first == word && --n == 0) return k;
  }
  return -1;
}

}  // namespace scenario
