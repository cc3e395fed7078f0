// The scripted driver: no window, input from a script, sounds recorded, frames unpaced,
// random numbers from a seed, a JSON trace line per frame.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "platform/internal.h"
#include "platform/trace.h"

namespace plat {

// Points at the running run's copy of its configuration; it is set only between the start of
// run_scripted and its return, and null otherwise.
driver::ScriptedConfig* scripted_config = nullptr;

namespace {
// The state of one scripted run, which lives on run_scripted's stack. The events are sorted
// stably, so two events of the same frame apply in the order the script gave them.
struct Run {
  driver::ScriptedConfig config;
  std::vector<driver::ScriptEvent> events;   // sorted by frame, stable
  size_t next_event = 0;
  int64_t frame = 0;   // present_frame calls that have returned
  FILE* trace = nullptr;
};
// Non-null only while entry runs. The scripted hooks below do nothing when it is null, so calls
// made outside a run leave no trace.
Run* run = nullptr;
// Kept from the start of one run to the start of the next, so a test can look at them
// after the run ended.
std::vector<std::pair<std::string, std::string>> boxes;
std::string title;

// Writes to pending_input, not to the input the game reads directly. Key codes outside 0..255 are
// dropped, and mouse positions are clamped onto the screen, so a move to (-5, 10) lands at (0,
// 10).
void apply(const driver::ScriptEvent& e) {
  switch (e.kind) {
    case driver::ScriptEvent::KeyDown:
      if (e.key >= 0 && e.key < 256) pending_input.keys[e.key] = true;
      break;
    case driver::ScriptEvent::KeyUp:
      if (e.key >= 0 && e.key < 256) pending_input.keys[e.key] = false;
      break;
    case driver::ScriptEvent::MouseMove:
      pending_input.mouse_x = std::clamp(e.x, 0, kScreenW - 1);
      pending_input.mouse_y = std::clamp(e.y, 0, kScreenH - 1);
      break;
    case driver::ScriptEvent::Press:
      pending_input.button = true;
      break;
    case driver::ScriptEvent::Release:
      pending_input.button = false;
      break;
  }
}

// Everything a run touches, back to its start state.
void reset_platform() {
  close_all_files();
  clear_pictures();
  reset_sounds();
  reset_text();
  reset_input();
  reset_trace_screen();
  end_requested = false;
  frame_cap = 60;
}
}  // namespace

void scripted_error_box(const std::string& title, const std::string& text) {
  if (run) boxes.emplace_back(title, text);
}

void scripted_open_display(const std::string& window_title) {
  if (run) title = window_title;
}

// The order matters here. An end request wins first. Then the screenshots for frame n are taken,
// before the max_frames check, so a shot at frame max_frames is still written. Next come the
// events due by frame n, then the caller's hook, then one trace line. For example, with max_frames
// 3, calls at n = 0, 1 and 2 return, and the fourth call throws, leaving frames at 3.
void scripted_present() {
  if (!run) return;
  if (!on_main_thread()) return;   // presenting is the main thread's business
  if (end_requested) throw RunEnded{true};
  const int64_t n = run->frame;
  for (const auto& [frame, path] : run->config.shots)
    if (frame == n) encode_png(path, kScreenW, kScreenH, back_buffer_pixels());
  // A negative max_frames means there is no frame limit.
  if (run->config.max_frames >= 0 && n >= run->config.max_frames) throw RunEnded{false};
  while (run->next_event < run->events.size() && run->events[run->next_event].frame <= n)
    apply(run->events[run->next_event++]);
  if (run->config.on_frame && !run->config.on_frame(n)) throw RunEnded{false};
  {
    std::lock_guard<std::mutex> lock(sound_log_mutex);
    // The sound log is cleared every frame, even without a trace, so each trace line holds only
    // the operations since the previous present.
    if (run->trace) {
      std::string line = trace_line(n, run->config.trace_fields, sound_log);
      line.push_back('\n');
      std::fwrite(line.data(), 1, line.size(), run->trace);
    }
    sound_log.clear();
  }
  run->frame = n + 1;
}

}  // namespace plat

namespace driver {

using namespace plat;

// Each line is "frame event [args]", and a '#' starts a comment that runs to the line's end. For
// example, "12 down space" is a key press at frame 12. On any error the event list is emptied and
// the message names the 1-based line.
bool parse_script(const std::string& text, std::vector<ScriptEvent>& events, std::string* error) {
  events.clear();
  std::istringstream in(text);
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(number) + ": " + why;
    events.clear();
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string frame_word;
    if (!(words >> frame_word)) continue;   // blank or comment only
    ScriptEvent e;
    size_t used = 0;
    long long frame = -1;
    // stoll throws on a non-number or an out-of-range number; setting used to 0 then sends both
    // cases to the failure below. A partial parse such as "12x" fails as well, because used (2) is
    // not the word's size (3).
    try {
      frame = std::stoll(frame_word, &used);
    } catch (...) {
      used = 0;
    }
    if (used != frame_word.size() || frame < 0) return fail("bad frame number \"" + frame_word + "\"");
    e.frame = static_cast<int>(frame);
    std::string what;
    if (!(words >> what)) return fail("missing event");
    if (what == "down" || what == "up") {
      std::string key;
      if (!(words >> key)) return fail("missing key name");
      e.key = key_from_name(key);
      // key_from_name gives 0 for a name it does not know.
      if (!e.key) return fail("unknown key \"" + key + "\"");
      e.kind = what == "down" ? ScriptEvent::KeyDown : ScriptEvent::KeyUp;
    } else if (what == "mouse") {
      if (!(words >> e.x >> e.y)) return fail("mouse needs x and y");
      e.kind = ScriptEvent::MouseMove;
    } else if (what == "press") {
      e.kind = ScriptEvent::Press;
    } else if (what == "release") {
      e.kind = ScriptEvent::Release;
    } else {
      return fail("unknown event \"" + what + "\"");
    }
    std::string extra;
    // A word left over after a complete event rejects the line.
    if (words >> extra) return fail("unexpected \"" + extra + "\"");
    events.push_back(e);
  }
  return true;
}

// The trace goes to stdout for "-", to nowhere for an empty path, and to nowhere if the file fails
// to open. The boxes and title are cleared here rather than at the end, so a test can read them
// after the run.
RunResult run_scripted(const ScriptedConfig& config, void (*entry)()) {
  Run r;
  r.config = config;
  r.events = config.events;
  std::stable_sort(r.events.begin(), r.events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
  if (config.trace_path == "-") r.trace = stdout;
  else if (!config.trace_path.empty()) r.trace = std::fopen(config.trace_path.c_str(), "w");

  mode = Mode::Scripted;
  set_main_thread();
  reset_platform();
  fill_screen(0);
  boxes.clear();
  title.clear();
  run = &r;
  scripted_config = &r.config;
  working_dir = config.data_dir;
  appdata_dir.clear();
  if (!config.appdata_dir.empty()) {
    std::error_code ec;
    // If the path cannot be made absolute, it is used exactly as given.
    auto abs = std::filesystem::absolute(config.appdata_dir, ec);
    appdata_dir = ec ? config.appdata_dir : abs.string();
  }
  seed_random(config.seed);

  RunResult result;
  // A RunEnded thrown by the present hook carries by_program true for an end request, and false
  // for the frame limit or for a stop from on_frame.
  try {
    entry();
  } catch (const RunEnded& e) {
    result.ended_by_program = e.by_program;
  } catch (const WorkerStop&) {
    // end_process from a thread the platform did not start; treat as the game's end.
    result.ended_by_program = true;
  }
  // Workers are joined before the frame count is read and the platform is reset.
  join_workers();
  result.exit_code = 0;
  result.frames = r.frame;
  if (r.trace) {
    std::fprintf(r.trace, "{\"exit\":%d,\"frame\":%lld}\n", result.exit_code,
                 static_cast<long long>(r.frame));
    if (r.trace == stdout) std::fflush(stdout);
    else std::fclose(r.trace);
  }
  reset_platform();
  run = nullptr;
  scripted_config = nullptr;
  working_dir.clear();
  appdata_dir.clear();
  mode = Mode::None;
  return result;
}

const uint32_t* scripted_pixels() { return back_buffer_pixels(); }

// Coordinates off the screen read as 0, the same as a pixel that holds 0.
uint32_t scripted_pixel(int x, int y) {
  if (x < 0 || y < 0 || x >= kScreenW || y >= kScreenH) return 0;
  return back_buffer_pixels()[y * kScreenW + x];
}

bool write_screenshot(const std::string& png_path) {
  return encode_png(png_path, kScreenW, kScreenH, back_buffer_pixels());
}

const std::vector<std::string>& scripted_sound_log() { return sound_log; }

// This uses the same bounds as a script's key events, but it acts at once instead of at a scripted
// frame.
void scripted_key(int key, bool down) {
  if (key >= 0 && key < 256) pending_input.keys[key] = down;
}

void scripted_mouse_move(int x, int y) {
  pending_input.mouse_x = std::clamp(x, 0, kScreenW - 1);
  pending_input.mouse_y = std::clamp(y, 0, kScreenH - 1);
}

void scripted_mouse_button(bool down) { pending_input.button = down; }

const std::vector<std::pair<std::string, std::string>>& scripted_error_boxes() {
  return boxes;
}

const std::string& scripted_window_title() { return title; }

int64_t scripted_glyph_renders() { return glyph_renders.load(); }

}  // namespace driver
