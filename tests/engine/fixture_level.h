// A small level for engine tests, shared by every tests/engine suite.
//
// The map (columns 0..39 of rows 30..46; the floors run on to column 150):
//
//   col  0         1         2         3
//        0123456789012345678901234567890123456789
//   32   ..................H.....................   storey A: feet row
//   33   ########.#########H#####################   storey A: floor (hole at 8)
//   34   ..................H.....................
//   35   ..................H.....................
//   36   ..................H.....................
//   37   ..................H.....................
//   38   ........H.........H...........#.........   storey B: feet row, wall at 30
//   39   ########H###.#..########################   storey B: floor
//   40   ........H...............................
//   41   ........H...............................
//   42   ........H...............................
//   43   ........H...............................
//   44   ........H.....##........................   storey C: feet row
//   45   ########################################   storey C: floor
//
// '#' solid, 'H' ladder. The player starts on storey B at (800, 1575), body column 23.
// The ladder at column 18 joins B to A; the shaft at column 8 joins B to C, with a
// hole in A's floor above it; column 12 is a pit one storey deep, columns 14 and 15 a pit
// whose floor lies 250 pixels down; the wall at column 30 stops the player at scroll_x 1100.
//
// Running it: run_fixture() runs the play loop of a definition (fixture_definition()
// or a copy a test has changed) in the scripted driver, with the keys a test sets per
// frame, and records the play state after every frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/level_definition.h"
#include "platform/driver.h"
#include "shell/integrity.h"

namespace fixture {

constexpr int32_t start_x = 800;
constexpr int32_t storey_a_y = 1275;
constexpr int32_t storey_b_y = 1575;
constexpr int32_t storey_c_y = 1875;
constexpr int32_t ladder_x = 550;        // the foot of the ladder B -> A
constexpr int32_t shaft_x = 50;          // the ladder shaft B -> C
constexpr int32_t deep_pit_x = 250;      // one storey deep
constexpr int32_t shallow_pit_x = 350;   // two cells wide (350, 400); floor at scroll_y 1825
constexpr int32_t shallow_pit_floor_y = 1825;
constexpr int32_t wall_stop_x = 1100;    // body column right next to the wall

// The 81 rows of the map as characters ('.', '#', 'H').
std::vector<std::string> map_rows();
// The grid file bytes of a map (1 empty, 2 solid, 3 ladder; LF line ends).
std::string grid_file_bytes(const std::vector<std::string>& rows);

// A temporary working folder with Levels\1.mvk .. 4.mvk (the fixture map), files
// standing in for the 23 tested pictures, and an application-data folder with the save
// folders made. Its integrity expectation matches those files; removed when destroyed.
struct Folder {
  Folder();
  ~Folder();
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  std::filesystem::path root;
  std::string data_dir;
  std::string appdata_dir;
  IntegrityExpectation expectation{};
  std::filesystem::path save_file() const;
  void write_file(const std::string& relative, const std::string& bytes) const;
};

// The fixture level's own variable, saved after the seven common fields.
extern int32_t fixture_flag;
// What the hooks saw: "after_passages", "after_falls", "after_barrier_draw",
// "extra_overlay", "before_death_reset", each with the frame number it ran in.
struct HookCall {
  std::string hook;
  int64_t frame;
};
extern std::vector<HookCall> hook_calls;

// A definition whose hooks record into hook_calls; level number 1.
LevelDefinition fixture_definition();

struct PlayRun {
  const LevelDefinition* definition = nullptr;  // fixture_definition() when null
  int64_t frames = 100;                           // play frames to run
  // Changes the start state (after the start values, before the first frame).
  std::function<void()> prepare;
  // Sets the keys of play frame n (0 is the first frame of the loop).
  std::function<void(int64_t n)> input;
  // Looks at the state after play frame n (n = 0 .. frames - 1).
  std::function<void(int64_t n)> after_frame;
  bool through_level_start = false;   // run the level start (loader, loading screen)
  void (*loader)(int) = nullptr;      // the level start's loader (the fixture's when null)
  bool real_threads = false;
  bool continue_requested = false;    // the menu's "Fortsetzen" asked for this start
  const Folder* folder = nullptr;     // the working folder; a fresh one when null
  // Called in every frame before the play loop begins (the loading screen's frames),
  // with the driver's frame number.
  std::function<void(int64_t frame)> on_loading_frame;
  std::string trace_path;             // the scripted driver's trace ("" none)

  // Results.
  std::vector<PlayerState> players;    // players[n]: after play frame n
  std::vector<LevelSession> sessions;  // sessions[n]: after play frame n
  std::vector<std::vector<std::string>> sounds;  // sound operations of play frame n
  driver::RunResult result;
  int64_t first_play_frame = -1;       // driver frame of play frame 0
  std::vector<int32_t> loading_frames_seen;   // loading_frame at every loading present
};
void run_fixture(PlayRun& run);

// The fixture level's loader thread procedure (loads fixture_definition()'s manifest).
void load_fixture_assets(int argument);

// Runs body inside a scripted run on the folder (platform operations work there; keys
// set with hold() are seen after poll_keyboard()).
driver::RunResult in_driver(const Folder& folder, const std::function<void()>& body);

// Holds a key in the current frame (inside PlayRun::input; every key is up unless held).
void hold(int key, bool down = true);

}  // namespace fixture
