// A level's variables as one table.
//
// Each row names a variable the way the level names it, points at its storage, and
// gives its start value and its place in the save line. Everything else is derived from
// the table: the start values a level start and a death reset restore, the save fields
// (3..N) in their order, the trace fields, and the name lookup world data binds through.
//
//   constexpr auto level_9_variables = with_common_save_fields({   // fields 3..9
//       numbers("door_usable", level9.door_usable, 1, 4, 0, 10),   // [1..4] start 0, fields 10..13
//       numbers("door_usable", level9.door_usable, 5, 2, 1, 14),   // [5..6] start 1, fields 14..15
//       number("music_state", level9.music_state, 0, 16),
//       number("blink_tick", level9.blink_tick, 0),                // not saved
//       saved("ball_offset_x", ball_slots.ball_offset_x, 17),      // a shared record's variable
//       angles("ball_angle", session.ball_angle, 2, 0.0f),
//       alias("start_door_usable", level9.door_usable[2]),
//   });
//
// Rows of one name cover one array: the trace shows the array from its lowest to its
// highest listed index; every element between them must be listed.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>
#include <vector>

#include "engine/play_state.h"
#include "platform/platform.h"

struct LevelVariable {
  enum class Kind : uint8_t {
    own,     // the level's own: start value, traced, saved when save_field > 0
    shared,  // a shared record's variable (player, ball slots): only its save place
    alias,   // a second name for an element listed elsewhere: only the lookup
    watched, // traced only (a flag that lives across level starts)
  };
  static constexpr int32_t plain = -1;

  const char* name = "";
  Kind kind = Kind::own;
  int32_t* number = nullptr;  // the row's first element (32-bit numbers) ...
  float* angle = nullptr;     // ... or its first float32 element
  int32_t index = plain;      // the array index of the first element; plain: no array
  int32_t count = 1;
  int32_t start = 0;          // start value of every element (numbers)
  float start_angle = 0.0f;   // start value of every element (float32)
  int32_t save_field = 0;     // field of the first element, the next ones follow; 0: unsaved
};

// A plain 32-bit variable with its start value, saved at save_field when given.
constexpr LevelVariable number(const char* name, int32_t& v, int32_t start,
                               int32_t save_field = 0) {
  return {name, LevelVariable::Kind::own, &v, nullptr, LevelVariable::plain, 1, start, 0.0f,
          save_field};
}
// Elements first .. first+count-1 of a 32-bit array, all with one start value; saved in
// consecutive fields from save_field on when given.
constexpr LevelVariable numbers(const char* name, int32_t* array, int32_t first, int32_t count,
                                int32_t start, int32_t save_field = 0) {
  return {name, LevelVariable::Kind::own, array + first, nullptr, first, count, start, 0.0f,
          save_field};
}
// Elements 0 .. count-1 of a float32 array with one start value (never saved).
constexpr LevelVariable angles(const char* name, float* array, int32_t count, float start) {
  return {name, LevelVariable::Kind::own, nullptr, array, 0, count, 0, start, 0};
}
// A shared record's variable the level saves at save_field.
constexpr LevelVariable saved(const char* name, int32_t& v, int32_t save_field) {
  return {name, LevelVariable::Kind::shared, &v, nullptr, LevelVariable::plain, 1, 0, 0.0f,
          save_field};
}
// A variable that is only traced: neither reset nor saved.
constexpr LevelVariable watched(const char* name, int32_t& v) {
  return {name, LevelVariable::Kind::watched, &v, nullptr, LevelVariable::plain, 1, 0, 0.0f, 0};
}
// Another name for one variable, for world data that binds to it.
constexpr LevelVariable alias(const char* name, int32_t& v) {
  return {name, LevelVariable::Kind::alias, &v, nullptr, LevelVariable::plain, 1, 0, 0.0f, 0};
}

// Save fields 3..9 are the same in every level: the player's scroll position, facing and
// picture, and the first three ball slots, which every level saves whether it uses them
// or not. A level's own save fields follow from field 10 on.
inline constexpr LevelVariable common_save_rows[] = {
    saved("scroll_x", player.scroll_x, 3),
    saved("scroll_y", player.scroll_y, 4),
    saved("facing_right", player.facing_right, 5),
    saved("player_sprite", player.player_sprite, 6),
    saved("ball_d_offset", ball_slots.ball_d_offset, 7),
    saved("ball_release_1", ball_slots.ball_release_1, 8),
    saved("ball_release_2", ball_slots.ball_release_2, 9),
};

// A level's table: the rows of save fields 3..9, then the level's own rows.
template <size_t N>
constexpr std::array<LevelVariable, std::size(common_save_rows) + N> with_common_save_fields(
    const LevelVariable (&own)[N]) {
  std::array<LevelVariable, std::size(common_save_rows) + N> table{};
  auto next = std::copy(std::begin(common_save_rows), std::end(common_save_rows), table.begin());
  std::copy(std::begin(own), std::end(own), next);
  return table;
}

// A text variable of the level (a ticker's text), by name.
struct LevelText {
  const char* name = "";
  Text* text = nullptr;
};

using VariableTable = std::span<const LevelVariable>;

// Sets every own variable to its start value.
void reset_level_variables(VariableTable table);

// The saved variables in field order (field 3 first). Empty when the fields are not
// exactly 3..N, each once.
std::vector<int32_t*> save_fields_of(VariableTable table);

// The address of a number variable by name; index is VarRef::no_index (-1) for a plain
// variable. nullptr when the table has no such variable.
int32_t* find_level_variable(VariableTable table, std::string_view name, int32_t index);
const Text* find_level_text(std::span<const LevelText> texts, std::string_view name);

// Registers the own and watched variables as trace fields in table order, one field
// per name (an array from the lowest to the highest index when the rows have indexes).
void trace_level_variables(VariableTable table);
