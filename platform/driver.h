// Driver selection and the scripted driver's controls. Used by tests and by
// morvask-replay only; the game executable never includes this and always runs live.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform.h"

namespace driver {

// One input event of a script.
struct ScriptEvent {
  int frame = 0;
  enum Kind { KeyDown, KeyUp, MouseMove, Press, Release } kind = KeyDown;
  int key = 0;      // key code for KeyDown / KeyUp
  int x = 0, y = 0; // screen position for MouseMove
};

// Parses the script text: "<frame> down <Key>", "<frame> up <Key>",
// "<frame> mouse <x> <y>", "<frame> press", "<frame> release"; '#' starts a comment.
// Returns false (and an error message) on a malformed line.
bool parse_script(const std::string& text, std::vector<ScriptEvent>& events,
                  std::string* error = nullptr);

// The steps of the file operations that change the disk, as a test can make them fail.
enum class FileStep { create, write, sync, close, rename, sync_folder, remove };

struct ScriptedConfig {
  std::string data_dir = "data";          // the working folder
  std::string appdata_dir;                // the application-data folder ("" = unset)
  // Where the application-data folder is left to the game and $HOME is unset: the home
  // the password database gives the account ("" = the real one).
  std::string account_home;
  std::vector<ScriptEvent> events;
  int64_t max_frames = -1;                // stop after this many frames (-1: never)
  uint64_t seed = 1;
  bool real_threads = false;              // worker threads really run in parallel
  // Device initialisations that fail (1 graphics, 2 mouse, 3 keyboard, 4 audio,
  // 5 alpha sprites, 6 display); 0 = none.
  int failing_device = 0;
  // Asked before each step that changes the disk, with the step and the host path it
  // works on: answers the error number (ENOSPC, EIO, ...) the step fails with as a full
  // or broken disk would fail it, or 0 to let it run. Empty: every step runs.
  std::function<int(FileStep step, const std::string& host_path)> file_fault;
  // Trace: line N is written in present_frame call N and holds the state after
  // everything before that call; its "sounds" are the operations made since call N-1.
  // The last line is {"exit":0,"frame":F} with F the number of present_frame calls that
  // returned (so --frames N ends with "frame":N).
  std::string trace_path;                 // "" = no trace, "-" = standard output
  // Empty = every field; otherwise "frame", "screen" and the fields named here
  // ("level" and "sounds" included only when named).
  std::vector<std::string> trace_fields;
  // Screenshots: what present_frame call N presents (the picture the frame before drew),
  // written as PNG; taken before the frame limit stops the run, so N = max_frames works.
  std::vector<std::pair<int64_t, std::string>> shots;
  // Called inside present_frame call N, after the script's input for frame N has been
  // applied and before the trace line is written. Return false to stop the run.
  std::function<bool(int64_t frame)> on_frame;
};

// How a scripted run ended.
struct RunResult {
  bool ended_by_program = false;  // the game called end_process
  int exit_code = 0;
  int64_t frames = 0;             // present_frame calls that returned
};

// Selects the scripted driver with this configuration and runs entry (normally
// start_game) until the game ends or the run is stopped. All platform state (pictures,
// sounds, fonts, open files, input, the screen name) is reset before the run and
// released after it, so runs can follow each other in one process; the trace-field
// registry is kept (fields may be registered once, before the first run). With
// real_threads, worker threads still running when the run ends are joined first.
// Relative paths of the game are taken from data_dir.
RunResult run_scripted(const ScriptedConfig& config, void (*entry)());

// Inside a scripted run: the back buffer as it stands (800 x 600, 0x00RRGGBB).
const uint32_t* scripted_pixels();
uint32_t scripted_pixel(int x, int y);
bool write_screenshot(const std::string& png_path);
// Sound operations recorded in the current frame so far ("start 102 loop", ...).
const std::vector<std::string>& scripted_sound_log();
// Texts rendered to glyphs so far in this process (a cache hit renders none).
int64_t scripted_glyph_renders();
// Injects input from a test's on_frame callback, applied to the next polls.
void scripted_key(int key, bool down);
void scripted_mouse_move(int x, int y);
void scripted_mouse_button(bool down);
// Message boxes shown so far in this run: (title, text).
const std::vector<std::pair<std::string, std::string>>& scripted_error_boxes();
// The window title given to open_fullscreen ("" before the display opened).
const std::string& scripted_window_title();
// The screen the game named last (trace_screen: "main_menu", "play", ...) and its level.
const std::string& screen_name();
int screen_level();
// Removes every trace field whose name starts with prefix ("" removes all).
void forget_trace_fields(const std::string& prefix);

// From here on a termination signal (SIGTERM, SIGINT, SIGHUP) and a display server that
// goes away end the process through the end path, with exit code 0, at whatever moment
// they come. run_live does this first; the game executable does it even before its
// static initialisers run.
void watch_for_ends_from_outside();

// Runs the live driver: real window, keyboard, mouse and sound. Never returns.
[[noreturn]] void run_live(void (*entry)());

}  // namespace driver
