// The reading of the level pictures (levels/picture_reading.md) and the grid text maps:
// deriving a first grid from a level's scenery, reading and writing grid maps, and
// converting a map into the grid file the game loads.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/level_grid.h"
#include "engine/scenery.h"

namespace worldtools {

constexpr int kGridColumns = LevelGrid::columns;
constexpr int kGridRows = LevelGrid::rows;
constexpr int kCell = LevelGrid::cell_size;

enum class Reading { none, room, solid, ladder };

struct PictureReading {
  Reading reading = Reading::none;
  int width = 0;
  int height = 0;
};

struct ReadingTable {
  std::map<std::pair<int, int>, PictureReading> entries;  // (level, picture)
  const PictureReading* find(int level, int picture) const;
};

// Reads every table row "| levels | pictures | reading | W × H | note |" of the file.
// Throws std::runtime_error on a file that cannot be read or a malformed row.
ReadingTable load_reading(const std::string& path);

// A grid map: kGridRows strings of kGridColumns characters '.', '#', 'H' (and '4' for
// the fourth kind no probe tests).
using GridMap = std::vector<std::string>;

// Derives the grid of a level from its scenery items: each cell takes the reading of the
// last drawn picture that covers more than half of it; cells no picture reads stay empty.
// Fixed items whose picture has no reading are listed in `unread` (picture numbers).
GridMap derive_grid(const std::vector<SceneryItem>& items, int level, const ReadingTable& table,
                    std::vector<int>* unread = nullptr);

// Reads a grid map file: exactly kGridRows lines of kGridColumns characters from ".#H4".
// Throws std::runtime_error naming the line on any fault.
GridMap read_grid_map(const std::string& path);
void write_grid_map(const GridMap& grid, const std::string& path);

// The bytes of the grid file: one line per row, byte 1 empty, 2 solid, 3 ladder, 4 the
// fourth kind, each line ended by LF.
std::string grid_file_bytes(const GridMap& grid);

// The integrity sum of a grid file's bytes: every byte of every line, line ends (LF, CR,
// CR LF, NUL) excluded, as a 32-bit sum.
uint32_t grid_file_sum(const std::string& bytes);

// Cell value as the engine holds it: 0 empty, 1 solid, 2 ladder, 3 fourth kind.
int cell_value(char map_char);

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

}  // namespace worldtools
