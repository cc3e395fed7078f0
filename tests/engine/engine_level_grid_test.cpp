// Reading grid files and answering cells.
#include <gtest/gtest.h>

#include <string>

#include "engine/level_grid.h"
#include "fixture_level.h"

namespace {

// Loads bytes as a grid file inside the driver and hands the grid to check.
void load_bytes(const std::string& bytes, const std::function<void()>& check) {
  fixture::Folder folder;
  folder.write_file("Levels/test.mvk", bytes);
  fixture::in_driver(folder, [&] {
    load_level_grid("Levels\\test.mvk");
    check();
  });
}

// Samples each cell at its top-left pixel, so column c of row r is read at (c * 50, r * 50); for
// example, row 2, column 3 reads cell_at(150, 100).
std::vector<int32_t> row_cells(int row, int columns) {
  std::vector<int32_t> cells;
  for (int c = 0; c < columns; ++c) cells.push_back(cell_at(c * 50, row * 50));
  return cells;
}

}  // namespace

// Each byte maps to a cell kind: 1 gives 0, 2 gives 1, 3 gives 2, 4 gives 3, and 5, 'A' and 0xff
// give 0; column 7 lies past the line's seven bytes and also reads 0.
TEST(LevelGrid, ByteValuesBecomeCellKinds) {
  load_bytes(std::string("\x01\x02\x03\x04\x05" "A\xff", 7), [] {
    EXPECT_EQ(row_cells(0, 8), (std::vector<int32_t>{0, 1, 2, 3, 0, 0, 0, 0}));
  });
}

TEST(LevelGrid, LineEndsAndAMissingLastLineEndGiveTheSameGrid) {
  const std::string rows[] = {"\x02\x02\x03", "", "\x03\x02"};
  // The four encodings use LF, CRLF, bare CR, and LF without a final line end; each must give the
  // same three rows, with the empty middle row all 0.
  const std::string variants[] = {
      rows[0] + "\n" + rows[1] + "\n" + rows[2] + "\n",
      rows[0] + "\r\n" + rows[1] + "\r\n" + rows[2] + "\r\n",
      rows[0] + "\r" + rows[1] + "\r" + rows[2],
      rows[0] + "\n" + rows[1] + "\n" + rows[2],
  };
  for (const std::string& bytes : variants) {
    load_bytes(bytes, [] {
      EXPECT_EQ(row_cells(0, 4), (std::vector<int32_t>{1, 1, 2, 0}));
      EXPECT_EQ(row_cells(1, 4), (std::vector<int32_t>{0, 0, 0, 0}));
      EXPECT_EQ(row_cells(2, 4), (std::vector<int32_t>{2, 1, 0, 0}));
      EXPECT_EQ(row_cells(3, 4), (std::vector<int32_t>{0, 0, 0, 0}));
    });
  }
}

TEST(LevelGrid, ANulByteEndsALine) {
  // The NUL ends row 0 after one cell, and the following "\x03\x03" becomes row 1 before the
  // newline, so the data gives three rows, not two.
  load_bytes(std::string("\x02\x00\x03\x03\n\x02", 6), [] {
    EXPECT_EQ(row_cells(0, 3), (std::vector<int32_t>{1, 0, 0}));
    EXPECT_EQ(row_cells(1, 3), (std::vector<int32_t>{2, 2, 0}));
    EXPECT_EQ(row_cells(2, 3), (std::vector<int32_t>{1, 0, 0}));
  });
}

TEST(LevelGrid, LongLinesAndExtraLinesAreIgnored) {
  std::string bytes;
  // There are 82 lines of 160 cells, but only 151 columns and 81 rows are kept; the rest reads 0.
  for (int row = 0; row < 82; ++row) bytes += std::string(160, '\x02') + "\n";
  load_bytes(bytes, [] {
    EXPECT_EQ(cell_at(150 * 50, 80 * 50), 1);
    EXPECT_EQ(cell_at(151 * 50, 0), 0);     // beyond the grid
    EXPECT_EQ(cell_at(0, 81 * 50), 0);
    EXPECT_EQ(level_grid.cells.columns, 151);
    EXPECT_EQ(level_grid.cells.rows, 81);
  });
}

TEST(LevelGrid, CellAtDividesByFiftyAndAnswersEmptyOutside) {
  // Cell (6, 7) solid, (7, 7) ladder, (7, 8) the fourth kind.
  std::string bytes;
  for (int row = 0; row < 9; ++row) {
    std::string line(8, '\x01');
    if (row == 7) line[6] = '\x02', line[7] = '\x03';
    if (row == 8) line[7] = '\x04';
    bytes += line + "\n";
  }
  load_bytes(bytes, [] {
    // 349 / 50 = 6 and 374 / 50 = 7, so this reads cell (6, 7), the byte 2 set above.
    EXPECT_EQ(cell_at(349, 374), 1);
    EXPECT_EQ(cell_at(350, 375), 2);
    EXPECT_EQ(cell_at(399, 400), 3);
    EXPECT_EQ(cell_at(-1, 374), 0);
    EXPECT_EQ(cell_at(349, -1), 0);
    EXPECT_EQ(cell_at(1 << 30, 0), 0);
  });
}

TEST(LevelGrid, ALevelStartReplacesTheWholeGrid) {
  fixture::Folder folder;
  folder.write_file("Levels/a.mvk", std::string(151, '\x02'));
  folder.write_file("Levels/b.mvk", "\x03");
  fixture::in_driver(folder, [] {
    load_level_grid("Levels\\a.mvk");
    EXPECT_EQ(cell_at(100 * 50, 0), 1);
    load_level_grid("Levels\\b.mvk");
    // b.mvk has a single column, so column 100, set by a.mvk, must be cleared, not kept.
    EXPECT_EQ(cell_at(0, 0), 2);
    EXPECT_EQ(cell_at(100 * 50, 0), 0);
  });
}

TEST(LevelGrid, AMissingGridFileEndsTheProgram) {
  fixture::Folder folder;
  bool returned = false;
  // A missing file ends the program with exit code 0, and load_level_grid never returns.
  const driver::RunResult result = fixture::in_driver(folder, [&] {
    load_level_grid("Levels\\missing.mvk");
    returned = true;
  });
  EXPECT_TRUE(result.ended_by_program);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_FALSE(returned);
}
