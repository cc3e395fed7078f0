// The drawn world of a level: scenery items and lighting items, the runs in which a
// level writes its scenery, and the expansion of runs into plain item lists.
//
// A level writes its scenery as a list of SceneryRun rows, each exactly as the level's
// world is laid out (what the items show, mode, x values, y values, order). At level
// start expand_scenery() turns the runs into the plain SceneryItem list that
// draw_scenery walks every frame; door and clock items get pointers to the level's
// variables through a VariableBinder given by the level. Lighting items are written
// directly as LightingItem values (a variant, so further kinds slot in) with the
// names of the variables they read; bind_lighting() fills in the pointers.
//
// Nothing here draws; the drawing phases only read these records. Bad level data is
// reported, never thrown: each step answers what it made or the first fault it found.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/platform.h"  // Colour, Text

// What a step made from level data, or why the data is bad.
template <typename T>
struct [[nodiscard]] Checked {
  T value{};
  std::string error;   // empty when the data is good
  bool ok() const { return error.empty(); }
};

// ---- Variable references -------------------------------------------------------------

// A level variable named the way the level names it: "door_usable" with index 11,
// "start_door_usable" (no index), "lock_flags" with index 3, "countdown_minutes".
// Indices are the level's own (door_usable and lock_flags count from 1).
struct VarRef {
  static constexpr int32_t no_index = -1;
  const char* name = nullptr;
  int32_t index = no_index;

  bool empty() const { return name == nullptr; }
};

// Answers the address of a level variable (a number), or nullptr if the level has
// no such variable. Each level gives one for its own variables.
using VariableBinder = std::function<int32_t*(std::string_view name, int32_t index)>;
// Answers the address of a level text variable (a ticker text), or nullptr.
using TextBinder = std::function<const Text*(std::string_view name)>;

// ---- Scenery items -------------------------------------------------------------------

enum class SceneryKind : uint8_t { fixed, door, lever, clock };
enum class DrawMode : uint8_t { opaque, keyed };

// One drawn item, as draw_scenery reads it.
//   fixed: draws `picture` with `mode`.
//   door:  draws `picture` (open) if every bound flag equals 1, else `closed_picture`.
//   lever: `picture` is the lever_id; draws that lever's current picture, keyed.
//   clock: draws picture *minutes at (x, y) and *seconds at (x + 30, y), opaque.
struct SceneryItem {
  SceneryKind kind = SceneryKind::fixed;
  int32_t picture = 0;         // fixed: picture; door: open picture; lever: lever_id
  int32_t closed_picture = 0;  // door only
  int32_t flag_count = 0;      // door only: 1..4
  std::array<const int32_t*, 4> flags{};  // door only; bound at expansion
  int32_t x = 0;               // world x of the top-left corner
  int32_t y = 0;               // world y of the top-left corner
  DrawMode mode = DrawMode::opaque;
  const int32_t* minutes = nullptr;  // clock only
  const int32_t* seconds = nullptr;  // clock only
  std::array<VarRef, 4> flag_refs{};  // door only: the flags by name (for tools, tests)

  // True when a door item shows its open picture (every flag bound and equal to 1).
  bool door_open() const;
  // The picture a fixed or door item draws now (door: by its flags).
  int32_t current_picture() const;
};

// ---- Runs ----------------------------------------------------------------------------

// What every item of a run shows.
struct SceneryLook {
  SceneryKind kind = SceneryKind::fixed;
  int32_t picture = 0;         // fixed: picture; door: open picture; lever: lever_id
  int32_t closed_picture = 0;  // door only
  std::array<VarRef, 4> flags{};  // door only
};

SceneryLook fixed_picture(int32_t picture);
SceneryLook door_look(int32_t open_picture, int32_t closed_picture, VarRef flag);
SceneryLook door_look(int32_t open_picture, int32_t closed_picture,
                      std::array<VarRef, 4> flags);  // unused entries left empty
SceneryLook lever_look(int32_t lever_id);
SceneryLook clock_look();

// Order of a grid with several x and several y values. A part with one x or one y
// value has one order only; `single` marks that (any order gives the same items).
enum class RunOrder : uint8_t { single, rows, columns };

// One grid of positions. xs and ys are value lists written as the level gives them:
//   "500..900"              500, 600, 700, 800, 900 (step 100)
//   "500..6500 step 1000"   500, 1500, ..., 6500
//   "500-6000/100"          the same as "500..6000 step 100"
//   "1000..1200, 1500, 1600, 2600..5800"   pieces taken in the order written
// rows: for each y in order, every x in order; columns: for each x, every y.
struct RunPart {
  const char* xs = "";
  const char* ys = "";
  RunOrder order = RunOrder::single;
};

// A group of consecutive items with one look and one mode. Most runs are one grid;
// a run whose positions are several grids drawn one after the other lists them all.
struct SceneryRun {
  int32_t item = 0;   // 1-based number of the run's first item in the level's list
  int32_t count = 0;  // number of items of the run
  SceneryLook look;
  DrawMode mode = DrawMode::opaque;
  std::vector<RunPart> parts;
};

// Parses a value list (see RunPart). A malformed list or a range whose end is not
// reached by its step is an error.
Checked<std::vector<int32_t>> parse_run_values(std::string_view text);

// The positions of one part, in drawing order.
Checked<std::vector<std::pair<int32_t, int32_t>>> run_part_positions(const RunPart& part);

// Expands runs into the item list, in order. Each run must start at the item after
// the previous run's last one (the first at item 1) and expand to exactly its count;
// a part with several x and y values must say rows or columns. Door flags and clock
// variables are bound through `bind` when given (a name it does not know is an error);
// without a binder they stay null and only flag_refs name them. An error names the run.
Checked<std::vector<SceneryItem>> expand_scenery(const std::vector<SceneryRun>& runs,
                                                 const VariableBinder& bind = nullptr);

// Counts of a list by kind and mode, as the level data states them.
struct SceneryCounts {
  int32_t fixed_opaque = 0;
  int32_t fixed_keyed = 0;
  int32_t door = 0;
  int32_t lever = 0;
  int32_t clock = 0;
  int32_t total() const { return fixed_opaque + fixed_keyed + door + lever + clock; }
};
SceneryCounts count_scenery(const std::vector<SceneryItem>& items);

// ---- Lighting items -----------------------------------------------------------------

// A row of ceiling lamps: lamp bodies' top edge `y`, the lamps' x in drawing order.
struct LampRow {
  int32_t y = 0;
  std::vector<int32_t> lamps;
};

// A scrolling text on a board. `pos` and `tick` are level variables.
struct Ticker {
  const char* text_name = nullptr;  // the level's text variable, e.g. "tips_text"
  int32_t x = 0;
  int32_t y = 0;
  Colour colour = 0;
  const char* pos_name = nullptr;   // e.g. "tips_pos"
  const char* tick_name = nullptr;  // e.g. "tips_tick"
  // Bound by bind_lighting:
  const Text* text = nullptr;
  int32_t* pos = nullptr;
  int32_t* tick = nullptr;
};

// A blinking light that shows one lock flag.
struct StatusLight {
  int32_t x = 0;
  int32_t y = 0;
  VarRef flag;                   // e.g. {"lock_flags", 3}
  const int32_t* value = nullptr;  // bound by bind_lighting
};

// The alarm lamps of one storey: top edge `y`, each lamp's left edge.
struct AlarmLamps {
  int32_t y = 0;
  std::vector<int32_t> lamps;
};

using LightingItem = std::variant<LampRow, Ticker, StatusLight, AlarmLamps>;

// Fills in the variable pointers of tickers and status lights. Answers the first name
// the binders do not know as an error ("" when every name is bound).
[[nodiscard]] std::string bind_lighting(std::vector<LightingItem>& items,
                                        const VariableBinder& bind, const TextBinder& bind_text);
