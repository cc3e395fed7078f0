// Everything one level hands to the play engine, and the current level.
//
// A level's definition is const data plus hook function pointers. Variables are
// referenced by pointer, so the definition itself never changes while the level runs.
// A level fills it like this (only what it uses; everything else may stay empty):
//
//   int32_t* const level_9_save_fields[] = {&player.scroll_x, &player.scroll_y, ...};
//   const IntStart level_9_ints[] = {{&door_usable[1], 0}, {&barrier_on[1], 1, 3}};
//   const FloatStart level_9_floats[] = {{&session.ball_angle[0], 0.0f, 3}};
//   const NumberRange level_9_pictures[] = {{101, 125}, {196, 245}, {421, 608}};
//   const int32_t level_9_textures[] = {123, 124, 376};
//   const KeyColour level_9_keys[] = {
//       {209, pack_rgb(255, 100, 200), KeyColourTime::right_after_its_load},
//       {101, pack_rgb(248, 177, 248), KeyColourTime::after_all_pictures, 19}};
//   const int32_t level_9_sounds[] = {101, 102, 104, 105};
//   const LevelDefinition level_9 = {
//       .level_number = 9, .grid_file = "Levels\\9.mvk",
//       .start_scroll_x = 800, .start_scroll_y = 1575,
//       .music_sound = 102, .escape_stop_sounds = level_9_stop_sounds,
//       .assets = {level_9_pictures, level_9_textures, level_9_keys, level_9_sounds},
//       .variables = {level_9_ints, level_9_floats, rebuild_level_9_texts},
//       .save_fields = level_9_save_fields,
//       ...
//       .hooks = {.after_falls = update_tension_music},
//       .level_end = {LevelEndKind::exit_door, 10}};
//
//   void load_level_9_assets(int) { load_level_assets(level_9); }
//   void setup_level_9() { run_level_start(level_9, load_level_9_assets); }
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/doors.h"
#include "engine/hazards.h"
#include "engine/levers.h"
#include "engine/play_state.h"
#include "engine/scenery.h"
#include "platform/platform.h"
#include "shell/save_file.h"
#include "shell/screens.h"

// ---- Level variables -------------------------------------------------------------------

// Start value of `count` consecutive 32-bit variables from `variable` on. A trace name,
// when given, registers the variables as a trace field (an array when count > 1).
struct IntStart {
  int32_t* variable = nullptr;
  int32_t value = 0;
  int32_t count = 1;
  const char* trace_name = nullptr;
};

struct FloatStart {
  float* variable = nullptr;
  float value = 0.0f;
  int32_t count = 1;
  const char* trace_name = nullptr;
};

// The level's own variables with their start values, which are also the values a death
// reset restores. `reset`, when given, runs after the lists (a level whose start values
// include texts built from other texts builds them there).
struct LevelVariables {
  std::span<const IntStart> ints;
  std::span<const FloatStart> floats;
  void (*reset)() = nullptr;
};

// ---- Assets ----------------------------------------------------------------------------

// The numbers first..last, both included.
struct NumberRange {
  int32_t first = 0;
  int32_t last = 0;
};

enum class KeyColourTime : int32_t {
  right_after_its_load,   // set as soon as that picture is loaded
  after_all_pictures,     // set after the last picture, in list order
};

// The key colour of `count` consecutive pictures from `picture` on.
struct KeyColour {
  int32_t picture = 0;
  Colour colour = 0;
  KeyColourTime time = KeyColourTime::after_all_pictures;
  int32_t count = 1;
};

// What a level's loader thread loads, in this order: the pictures in ascending order
// (the texture ones as textures, each made an alpha sprite at once), the key colours
// set after all pictures, then the sounds in ascending order.
struct AssetManifest {
  std::span<const NumberRange> pictures;    // ascending, Grafiken\<n>.png
  std::span<const int32_t> texture_pictures;
  std::span<const KeyColour> key_colours;
  std::span<const int32_t> sounds;          // ascending, Sounds\<n>.ogg

  bool is_texture(int32_t picture) const;
  int32_t picture_count() const;
};

// ---- Hooks and the level end ----------------------------------------------------------

// A level's own mechanisms at fixed points of the play frame; an empty slot does
// nothing.
struct LevelHooks {
  void (*after_passages)() = nullptr;      // right after update_doors; not when paused
  void (*after_falls)() = nullptr;         // after the floor phase; not when paused
  void (*after_barrier_draw)() = nullptr;  // after draw_barriers, also when paused
  void (*before_death_reset)() = nullptr;  // first step of death_reset
  void (*extra_overlay)() = nullptr;       // between the fade and the pause overlays
  const int32_t* movement_lock = nullptr;  // while it points at a non-zero value
};

enum class LevelEndKind : int32_t { exit_door, finish_line };

struct LevelEnd {
  LevelEndKind kind = LevelEndKind::exit_door;
  int32_t next_level = 0;             // exit_door: the level started through the exit
  ScreenFn next_screen = nullptr;     // when given, started instead of next_level
};

// ---- The definition --------------------------------------------------------------------

struct LevelDefinition {
  int32_t level_number = 0;
  const char* grid_file = "";
  int32_t start_scroll_x = 0;
  int32_t start_scroll_y = 0;
  int32_t music_sound = 0;
  std::span<const int32_t> escape_stop_sounds;
  AssetManifest assets;
  // Start values of the five ball slots (every one 0 but in levels whose patrol ball
  // starts elsewhere).
  BallSlots ball_slot_starts;
  LevelVariables variables;
  SaveFields save_fields;
  // The scenery: either runs, expanded once per level start with `variable` binding
  // the door flags, or a plain item list.
  const std::vector<SceneryRun>& (*scenery_runs)() = nullptr;
  std::span<const SceneryItem> scenery_items;
  int32_t darkness_alpha = 150;
  // The lighting list; its tickers and status lights are bound through `variable`
  // and `text` once per level start.
  const std::vector<LightingItem>& (*lighting)() = nullptr;
  int32_t* (*variable)(std::string_view name, int32_t index) = nullptr;
  const Text* (*text)(std::string_view name) = nullptr;
  std::span<const DoorEntry> doors;
  std::span<int32_t* const> closed_after_passage;
  std::span<const LeverEntry> levers;
  std::span<const HazardBall> balls;
  float angle_steps[3] = {0.0f, 0.0f, 0.0f};
  int32_t angle_step_count = 0;   // ball_angle[0 .. count-1] are stepped
  std::span<const Barrier> barriers;
  std::span<const BarrierGroupTimer> barrier_timers;
  LevelHooks hooks;
  LevelEnd level_end;
};

// The level being played (set by the level start; null before the first one), and its
// scenery and lighting as the level start expanded and bound them.
extern const LevelDefinition* current_level;
extern std::vector<SceneryItem> level_scenery;
extern std::vector<LightingItem> level_lighting;

// Makes definition the current level and expands its scenery and lighting.
void make_current_level(const LevelDefinition& definition);

// Start values: every field of PlayerState and LevelSession (scroll position from the
// definition), the five ball slots and every level variable; then the level's reset.
// The swinging-ball angles keep their values unless the level lists them.
void reset_to_start_values(const LevelDefinition& definition);

// True while the current level's movement_lock is set.
bool movement_locked();

// Registers the trace fields of the play state, the hand-over flags and the current
// level's named variables.
void trace_play_state_fields();
