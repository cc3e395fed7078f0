// Fuzz target: the level grid file, as the level start reads it into the grid and as
// the data-file test sums it, checked against the grid rules written out here.
//
// The input is the grid file's bytes. Line i is row i and byte j of a line column j
// (rows past 81 and columns past 151 are not read): byte 1 is empty, 2 solid, 3 a
// ladder, 4 the fourth kind, any other byte empty. A line ends at LF, CR, CR LF or a
// NUL byte. The data-file sum adds every byte of every line, line ends left out, in
// 32-bit wrapping arithmetic. Points outside the grid answer empty.
#include <string>
#include <vector>

#include "engine/level_grid.h"
#include "harness.h"
#include "shell/integrity.h"

namespace {

constexpr int size = LevelGrid::cell_size;
constexpr int test_slot = 3;

std::vector<std::string> lines_of(const uint8_t* data, size_t n) {
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < n) {
    std::string line;
    while (i < n && data[i] != '\n' && data[i] != '\r' && data[i] != 0)
      line.push_back(static_cast<char>(data[i++]));
    if (i < n && data[i] == '\r' && i + 1 < n && data[i + 1] == '\n') ++i;
    ++i;
    lines.push_back(line);
  }
  return lines;
}

int32_t cell_of_byte(unsigned char b) {
  switch (b) {
    case 2: return cell_solid;
    case 3: return cell_ladder;
    case 4: return cell_other;
    default: return cell_empty;
  }
}

struct Seen {
  std::vector<int32_t> cells;   // row by row
  std::vector<int32_t> outside;
  bool summed = false;
  int32_t sum = 0;
};
Seen seen;

void read_grid() {
  load_level_grid("Levels\\1.mvk");
  for (int row = 0; row < LevelGrid::rows; ++row)
    for (int column = 0; column < LevelGrid::columns; ++column)
      seen.cells.push_back(cell_at(column * size + (row + column) % size, row * size + column % size));
  const int width = LevelGrid::columns * size, height = LevelGrid::rows * size;
  for (const auto& [x, y] : {std::pair{-1, 0}, {0, -1}, {width, 0}, {0, height},
                             {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}})
    seen.outside.push_back(cell_at(x, y));
  seen.summed = grid_file_byte_sum(test_slot, "Levels\\1.mvk", seen.sum);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
  fuzz::write_file(fuzz::scratch_folder() + "/Levels/1.mvk", data, n);
  seen = Seen{};
  const driver::RunResult run = fuzz::run_in_game(read_grid);
  FUZZ_CHECK(!run.ended_by_program, "a grid file that opens is read");

  const std::vector<std::string> lines = lines_of(data, n);
  for (int row = 0; row < LevelGrid::rows; ++row) {
    for (int column = 0; column < LevelGrid::columns; ++column) {
      const std::string* line = row < static_cast<int>(lines.size()) ? &lines[row] : nullptr;
      const int32_t expected =
          line && column < static_cast<int>(line->size())
              ? cell_of_byte(static_cast<unsigned char>((*line)[column]))
              : cell_empty;
      FUZZ_CHECK(seen.cells[row * LevelGrid::columns + column] == expected,
                 "cell " + std::to_string(column) + "," + std::to_string(row));
    }
  }
  for (int32_t cell : seen.outside) FUZZ_CHECK(cell == cell_empty, "outside the grid is empty");

  uint32_t sum = 0;
  for (const std::string& line : lines)
    for (unsigned char c : line) sum += c;
  FUZZ_CHECK(seen.summed, "the data-file test opens a regular file");
  FUZZ_CHECK(seen.sum == static_cast<int32_t>(sum), "the byte sum leaves out the line ends");
  return 0;
}
