/*
 * Reads a level's grid file into the shared level_grid and answers cell lookups at world points.
 */
#include "engine/level_grid.h"

#include "shell/game.h"

LevelGrid level_grid;

namespace {
constexpr int grid_file_slot = 1;

int32_t cell_value_of_byte(int byte) {
  switch (byte) {
    case 1: return cell_empty;
    case 2: return cell_solid;
    case 3: return cell_ladder;
    case 4: return cell_other;
    default: return cell_empty;
  }
}
}  // namespace

void load_level_grid(const Text& grid_file) {
  // The old grid is released before a new one is allocated.
  if (level_grid.cells.cells) release_array(level_grid.cells);
  level_grid.cells = allocate_int_grid(LevelGrid::columns, LevelGrid::rows);
  if (!open_for_reading(grid_file_slot, grid_file)) end_program();
  int row = 0;
  while (!at_end_of_file(grid_file_slot)) {
    const Text line = read_byte_line(grid_file_slot);
    // Rows past 81 and bytes past column 151 are read and dropped; a short line leaves the rest of
    // its row as allocated.
    if (row < LevelGrid::rows && level_grid.cells.cells) {
      const int length = text_length(line);
      for (int column = 0; column < length && column < LevelGrid::columns; ++column) {
        level_grid.cells.at(column, row) =
            cell_value_of_byte(static_cast<unsigned char>(line[column]));
      }
    }
    ++row;
  }
  close_file_slot(grid_file_slot);
}

int32_t cell_at(int32_t x, int32_t y) {
  // Negatives are rejected first because division truncates toward zero: -1 / 50 is 0, which would
  // otherwise read column 0.
  if (!level_grid.cells.cells || x < 0 || y < 0) return cell_empty;
  // World (399, 375) lies in column 7, row 7.
  const int32_t column = x / LevelGrid::cell_size;
  const int32_t row = y / LevelGrid::cell_size;
  if (column >= level_grid.cells.columns || row >= level_grid.cells.rows) return cell_empty;
  return level_grid.cells.at(column, row);
}
