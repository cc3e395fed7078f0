// The level grid: the walkable structure of the current level, 151 x 81 cells of
// 50 x 50 pixels, read from the level's grid file at every level start.
//
// Cell values: 0 empty, 1 solid (floor or wall), 2 ladder, 3 a kind nothing tests.
// In the file, line i is row i and byte j of a line is column j: byte 1 is empty, 2
// solid, 3 ladder, 4 the fourth kind, any other byte empty.
#pragma once

#include <cstdint>

#include "platform/platform.h"

enum : int32_t {
  cell_empty = 0,
  cell_solid = 1,
  cell_ladder = 2,
  cell_other = 3,
};

struct LevelGrid {
  static constexpr int columns = 151;
  static constexpr int rows = 81;
  static constexpr int cell_size = 50;
  IntGrid cells;   // no cells before the first level start
};

extern LevelGrid level_grid;

// Replaces level_grid with the grid read from grid_file (a game path such as
// "Levels\1.mvk", read through file slot 1). A file that cannot be opened ends the
// program without a message.
void load_level_grid(const Text& grid_file);

// The cell containing world point (x, y). A point outside the grid, or any point before
// a grid was loaded, answers 0 (empty).
int32_t cell_at(int32_t x, int32_t y);
