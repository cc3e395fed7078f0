/*
 * Works over a level's variable table: it resets own rows to their start values, builds the save
 * field list, looks variables and texts up by name, and registers trace fields. Each function
 * walks the table in row order and keeps no state of its own, so a level can call them in any
 * order once its table exists.
 */
#include "engine/level_variables.h"

#include <algorithm>
#include <string>

#include "platform/trace.h"

namespace {
using Kind = LevelVariable::Kind;

// Shared and alias rows are never traced.
bool traced(const LevelVariable& row) { return row.kind == Kind::own || row.kind == Kind::watched; }
}  // namespace

void reset_level_variables(VariableTable table) {
  for (const LevelVariable& row : table) {
    if (row.kind != Kind::own) continue;
    for (int32_t k = 0; k < row.count; ++k) {
      // Every element of a row gets the same start value; a row without a number or angle pointer
      // skips that part.
      if (row.number) row.number[k] = row.start;
      if (row.angle) row.angle[k] = row.start_angle;
    }
  }
}

std::vector<int32_t*> save_fields_of(VariableTable table) {
  std::vector<int32_t*> fields;
  for (const LevelVariable& row : table) {
    // Rows with no save field, and angle-only rows, which have no number pointer, take no field.
    if (row.save_field <= 0 || !row.number) continue;
    for (int32_t k = 0; k < row.count; ++k) {
      // Field 3 maps to slot 0, so a row with save_field 10 and count 4 fills slots 7 to 10.
      const size_t slot = static_cast<size_t>(row.save_field + k - 3);
      if (row.save_field + k < 3) return {};
      if (fields.size() <= slot) fields.resize(slot + 1, nullptr);
      if (fields[slot]) return {};  // a field given twice
      fields[slot] = row.number + k;
    }
  }
  // A null slot means some field between 3 and the highest given one was never listed, and the
  // whole list is refused.
  if (std::find(fields.begin(), fields.end(), nullptr) != fields.end()) return {};  // a gap
  return fields;
}

int32_t* find_level_variable(VariableTable table, std::string_view name, int32_t index) {
  for (const LevelVariable& row : table) {
    // The first row of that name whose range holds the index wins.
    if (!row.number || name != row.name) continue;
    if (row.index == LevelVariable::plain) {
      if (index == LevelVariable::plain) return row.number;
    } else if (index >= row.index && index < row.index + row.count) {
      return row.number + (index - row.index);
    }
  }
  return nullptr;
}

const Text* find_level_text(std::span<const LevelText> texts, std::string_view name) {
  for (const LevelText& row : texts)
    if (name == row.name) return row.text;
  return nullptr;
}

void trace_level_variables(VariableTable table) {
  for (size_t r = 0; r < table.size(); ++r) {
    const LevelVariable& row = table[r];
    if (!traced(row)) continue;
    bool first_of_name = true;
    for (size_t e = 0; e < r; ++e)
      if (traced(table[e]) && std::string_view(table[e].name) == row.name) first_of_name = false;
    if (!first_of_name) continue;
    if (row.index == LevelVariable::plain) {
      if (row.number) trace_int(row.name, row.number);
      if (row.angle) trace_float(row.name, row.angle);
      continue;
    }
    // The array from the lowest to the highest index its rows list.
    int32_t low = row.index;
    // Later rows of the same name widen low..high, and the trace counts from the lowest row's
    // pointer, which needs the rows of one name to lie in one contiguous array. Example: rows
    // [1..4] and [5..6] give low 1, high 6 and count 6, starting at the row with index 1.
    int32_t high = row.index + row.count - 1;
    const LevelVariable* lowest = &row;
    for (size_t e = r + 1; e < table.size(); ++e) {
      const LevelVariable& other = table[e];
      if (!traced(other) || std::string_view(other.name) != row.name) continue;
      if (other.index < low) {
        low = other.index;
        lowest = &other;
      }
      high = std::max(high, other.index + other.count - 1);
    }
    const int32_t count = high - low + 1;
    if (lowest->number) trace_int_array(row.name, lowest->number, count);
    if (lowest->angle) trace_float_array(row.name, lowest->angle, count);
  }
}
