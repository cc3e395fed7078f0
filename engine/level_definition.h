// Everything one level hands to the play engine, and the current level.
//
// A level's definition is const data plus hook function pointers: its variables table
// (engine/level_variables.h), its assets, its world, its rows (engine/level_rows.h) and
// its own mechanisms as hooks. Variables are referenced by pointer, so the definition
// itself never changes while the level runs. A level fills only what it uses:
//
//   const LevelDefinition level_9 = {
//       .level_number = 9, .grid_file = "Levels\\9.mvk",
//       .start_scroll_x = 800, .start_scroll_y = 1575,
//       .music_sound = 102, .escape_stop_sounds = level_9_stop_sounds,
//       .assets = {level_9_pictures, level_9_textures, level_9_keys, level_9_sounds},
//       .variables = level_9_variables, .texts = level_9_texts,
//       ...
//       .hooks = {.after_falls = update_level_9_music},
//       .level_end = {.next_level = 10}};
//
// The registry (engine/level_registry.h) knows the definition of every level.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/level_rows.h"
#include "engine/level_variables.h"
#include "engine/play_state.h"
#include "engine/scenery.h"
#include "platform/platform.h"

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

// A level's own mechanisms at fixed points of the play frame and of the level start;
// an empty slot does nothing.
struct LevelHooks {
  void (*after_start_values)() = nullptr;  // after the variables' start values are set
  void (*after_passages)() = nullptr;      // right after update_doors; not when paused
  void (*after_falls)() = nullptr;         // after the floor phase; not when paused
  void (*after_barrier_draw)() = nullptr;  // after draw_barriers, also when paused
  void (*before_death_reset)() = nullptr;  // first step of death_reset
  void (*extra_overlay)() = nullptr;       // between the fade and the pause overlays
  const int32_t* movement_lock = nullptr;  // while it points at a non-zero value
  // Asked by the save step before a requested save is written, with the state the save
  // would hold: false drops the request and nothing is written (the save lever has
  // moved and sounded all the same). An empty slot lets every save through.
  bool (*save_allowed)() = nullptr;
  // Drawers of the lighting kinds that belong to a level's own mechanisms; a kind
  // without a drawer draws nothing.
  void (*draw_status_light)(const StatusLight& light) = nullptr;
  void (*draw_alarm_lamps)(const AlarmLamps& lamps) = nullptr;
};

// Where the level leads when it ends (through its exit door or its own end): the start
// of next_level as a newly reached level, or next_screen when given.
struct LevelEnd {
  int32_t next_level = 0;
  void (*next_screen)() = nullptr;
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
  VariableTable variables;
  std::span<const LevelText> texts;
  // The scenery: either runs, expanded once per level start with door flags bound
  // through the variables table, or a plain item list.
  const std::vector<SceneryRun>& (*scenery_runs)() = nullptr;
  std::span<const SceneryItem> scenery_items;
  int32_t darkness_alpha = 150;
  // The lighting list; its tickers and status lights are bound through the variables
  // and texts once per level start.
  const std::vector<LightingItem>& (*lighting)() = nullptr;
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

// The level being played (set by the level start; null before the first one), its
// scenery and lighting as the level start expanded and bound them, and its save fields
// in field order (derived from its variables table).
extern const LevelDefinition* current_level;
extern std::vector<SceneryItem> level_scenery;
extern std::vector<LightingItem> level_lighting;
extern std::vector<int32_t*> level_save_fields;

// Makes definition the current level: expands its scenery and lighting, derives its
// save fields. Answers what is wrong with the level's scenery or lighting data ("" when
// nothing is; the scenery and lighting are then empty).
std::string make_current_level(const LevelDefinition& definition);

// Start values: every field of PlayerState and LevelSession (scroll position from the
// definition), the five ball slots and every level variable; then the level's
// after_start_values hook. The swinging-ball angles keep their values unless the
// level's table lists them.
void reset_to_start_values(const LevelDefinition& definition);

// True while the current level's movement_lock is set.
bool movement_locked();

// Registers the trace fields of the play state, the hand-over flags and the current
// level's own variables.
void trace_play_state_fields();
