// A small test level for the door, lever, hazard and world phases: floors on every
// storey, simple test pictures, and tables that each test fills in. The level runs in
// the scripted driver through the real play loop.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/level_definition.h"
#include "engine/play_state.h"
#include "engine/scenery.h"
#include "platform/driver.h"

namespace wfx {

// The fixture level's own variables. All start at 0 unless a test's start values say
// otherwise; the death reset restores the same start values.
struct Vars {
  int32_t flag[8] = {};
  int32_t barrier_on[4] = {};
  int32_t release[4] = {};
  int32_t offset[8] = {};
  int32_t patrol_phase = 0;
  int32_t counter[2] = {};
  int32_t guard = 0;
  int32_t value[8] = {};
  int32_t group[4] = {};
  int32_t ticker_pos[2] = {};
  int32_t ticker_tick[2] = {};
};
extern Vars vars;
// Ticker texts and variables, bound by name: "ticker_0" with "ticker_0_pos" and
// "ticker_0_tick", "ticker_1" likewise.
extern Text ticker_text[2];
Ticker ticker(int k, int32_t x, int32_t y, Colour colour);

// Colours of the test pictures (0x00RRGGBB), for checks of what the screen shows.
constexpr uint32_t player_colour = 0xDC3C3C;
constexpr uint32_t ball_colour = 0x8080A0;
constexpr uint32_t door_open_colour = 0x203040;
constexpr uint32_t door_closed_colour = 0x806020;
constexpr uint32_t tile_a_colour = 0x505050;
constexpr uint32_t tile_b_colour = 0x30A030;
constexpr uint32_t lever_rest_colour = 0xC0C000;
constexpr uint32_t lever_right_colour = 0x00C0C0;
constexpr uint32_t lever_left_colour = 0xC000C0;
constexpr uint32_t save_rest_colour = 0x4040FF;
constexpr uint32_t save_right_colour = 0x40FF40;
constexpr uint32_t save_left_colour = 0xFF4040;
// The grid: a floor on every storey; one ladder joins storey 1575 to storey 1275 for a
// player standing at scroll_x 1000.
constexpr int ladder_column = 27;
constexpr int32_t ladder_stand_x = 1000;

// Pictures of the test scenery.
constexpr int32_t tile_a = 126;
constexpr int32_t tile_b = 127;
constexpr int32_t door_open = 196;
constexpr int32_t door_closed = 205;

// What one run uses. Tables are spans over arrays the test keeps alive.
struct Setup {
  std::span<const DoorEntry> doors;
  std::span<int32_t* const> closed_after_passage;
  std::span<const LeverEntry> levers;
  std::span<const HazardBall> balls;
  float angle_steps[3] = {0.0f, 0.0f, 0.0f};
  int32_t angle_step_count = 0;
  std::span<const Barrier> barriers;
  std::span<const BarrierGroupTimer> barrier_timers;
  std::vector<SceneryItem> scenery;
  std::vector<LightingItem> lighting;
  LevelHooks hooks;
  int32_t start_x = 800;
  int32_t start_y = 1575;
  int32_t start_facing_right = 1;
  // Start values of the fixture's variables beyond 0 (also the death-reset values).
  std::function<void()> start_values;
  // Runs once after the start values, before the first frame.
  std::function<void()> before_play;
  // Called at the start of every frame n (inside its present_frame, before the frame's
  // steps), with the state as frame n - 1 left it. Return false to stop.
  std::function<bool(int64_t frame)> on_frame;
  int64_t max_frames = 2000;
  uint64_t seed = 1;
  std::vector<std::pair<int64_t, std::string>> shots;
  std::string trace_path;     // "" = no trace
  bool skip_fade_in = true;   // start fully visible (fade_alpha 0, fade-in over)
};

// The state after one play frame, as the next frame's start found it.
struct Snapshot {
  PlayerState player;
  int32_t ball_frame_counter = 0;
  float ball_angle[3] = {};
  int32_t lever_sprite[20] = {};
  int32_t save_lever_sprite[10] = {};
  int32_t exit_requested = 0;
  int32_t fade_alpha = 0;
  int32_t paused = 0;
  int32_t save_requested = 0;
  BallSlots balls;
  Vars vars;
  int32_t music_state = 0;
  int32_t tension_volume = 0;
  std::vector<std::string> sounds;   // sound operations of that frame
};
// history[k]: after play frame k (0 is the loop's first frame). Filled by run().
extern std::vector<Snapshot> history;
// Set when the play loop handed over to the next screen (the exit): the play frame in
// which it happened.
extern int64_t exit_frame;

// Runs the fixture level with this setup until on_frame stops it, max_frames, or the
// exit (which ends the run).
driver::RunResult run(Setup& setup);

// The sound operations recorded so far in the current frame.
const std::vector<std::string>& sounds();

// Presses (down) or lets go of (up) a key for the polls from this frame on.
void press(int key);
void release(int key);

// The save file of the fixture's application-data folder (removed before every run).
std::string save_file();
// Field k (1-based) of the save file's line, or -1 when there is no save file. The
// fixture saves scroll_x, scroll_y, facing_right, player_sprite as fields 3..6.
int32_t saved_field(int k);

// The folder holding the test pictures (written on first use).
const std::string& data_dir();

}  // namespace wfx
