// The grids of levels 1 and 2 follow their scenery (the picture reading), and every grid
// file in data/Levels is its map converted.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "levels/worlds.h"
#include "tools/gridgen/reading.h"
#include "scenery_items.h"

namespace {

namespace wt = worldtools;

// Paths in the source tree, rooted at the build-defined MORVASK_SOURCE_DIR.
std::string source(const std::string& rel) { return std::string(MORVASK_SOURCE_DIR) + "/" + rel; }

struct Cell {
  int column, row;
  char in_map;
  // Defaulted equality lets std::find match a found departure against a listed one.
  bool operator==(const Cell&) const = default;
};

// The cells where a level's map departs from the grid its scenery reads as.
std::vector<Cell> departures(int level) {
  const wt::ReadingTable reading = wt::load_reading(source("levels/picture_reading.md"));
  // The dereference needs the level to have scenery runs; levels 1 and 2 are the ones passed here.
  const wt::GridMap derived = wt::derive_grid(scenery_items(*level_scenery_runs(level)), level, reading);
  const wt::GridMap map = wt::read_grid_map(source("levels/level" + std::to_string(level) + "/grid.txt"));
  std::vector<Cell> out;
  // Rows are the outer loop, so departures come top to bottom, then left to right.
  for (int r = 0; r < wt::kGridRows; ++r)
    for (int c = 0; c < wt::kGridColumns; ++c)
      if (map[r][c] != derived[r][c]) out.push_back({c, r, map[r][c]});
  return out;
}

struct LevelGrid {
  int level;
  std::vector<Cell> departures;  // where the map may differ from the pictures, and why
};

// Both entries list no departures, so any cell that differs fails.
const LevelGrid kGrids[] = {
    {1, {}},  // the pictures alone make level 1 finishable
    {2, {}},  // the same for level 2
};

class LevelGridTest : public ::testing::TestWithParam<LevelGrid> {};

TEST_P(LevelGridTest, TheMapFollowsTheSceneryExceptWhereItMustNot) {
  const std::vector<Cell> got = departures(GetParam().level);
  for (const Cell& c : got)
    if (std::find(GetParam().departures.begin(), GetParam().departures.end(), c) == GetParam().departures.end())
      ADD_FAILURE() << "cell (" << c.column << ", " << c.row << ") at x " << c.column * 50 << ", y " << c.row * 50
                    << " is '" << c.in_map << "' in the map but reads otherwise from the scenery";
  // The size check also catches a listed departure that no longer occurs.
  EXPECT_EQ(got.size(), GetParam().departures.size());
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelGridTest, ::testing::ValuesIn(kGrids),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

TEST(PictureReading, EveryPictureOfEveryWorldHasOne) {
  const wt::ReadingTable reading = wt::load_reading(source("levels/picture_reading.md"));
  int worlds = 0;
  for (int level = 1; level <= 4; ++level) {
    const std::vector<SceneryRun>* runs = level_scenery_runs(level);
    if (!runs) continue;
    ++worlds;
    std::vector<int> unread;
    wt::derive_grid(scenery_items(*runs), level, reading, &unread);
    // gtest builds the message only on failure, so front() runs only when unread is not empty.
    EXPECT_TRUE(unread.empty()) << "level " << level << ": picture " << unread.front() << " has no reading";
  }
  // Requiring two worlds keeps the loop from passing with every level skipped.
  EXPECT_GE(worlds, 2);
}

TEST(GridFiles, EachIsItsMapConverted) {
  int maps = 0;
  for (int level = 1; level <= 4; ++level) {
    const std::string map_path = source("levels/level" + std::to_string(level) + "/grid.txt");
    if (!std::filesystem::exists(map_path)) continue;
    ++maps;
    const std::string file = std::string(MORVASK_DATA_DIR) + "/Levels/" + std::to_string(level) + ".mvk";
    // ASSERT ends the test here, since comparing against a missing file says nothing more.
    ASSERT_TRUE(std::filesystem::exists(file)) << file << " is missing: run tools/update-grids";
    EXPECT_EQ(wt::read_file(file), wt::grid_file_bytes(wt::read_grid_map(map_path)))
        << file << " is not the conversion of " << map_path << ": run tools/update-grids";
  }
  EXPECT_GE(maps, 2);
}

TEST(GridFiles, TheSumLeavesLineEndsOut) {
  struct Case {
    std::string bytes;
    uint32_t sum;
  };
  // Traced: the first case sums 1 + 2 + 3 + 2 = 8, the line-end bytes adding nothing.
  const Case cases[] = {
      {"\x01\x02\x03\n\x02", 8},      {"\x01\x02\x03\n\x02\n", 8},  // a last line end adds nothing
      {"\x01\x02\x03\r\n\x02", 8},    {"\x01\x02\x03\r\x02", 8},    // CR LF and CR end lines
      {std::string("\x01\x02\x00\x03", 4), 6}, {"", 0},                // NUL ends a line
  };
  for (const Case& c : cases) EXPECT_EQ(wt::grid_file_sum(c.bytes), c.sum);
}

TEST(GridMaps, ConvertToOneByteACellAndOneLineARow) {
  wt::GridMap map(wt::kGridRows, std::string(wt::kGridColumns, '.'));
  map[0][0] = '#';
  map[0][1] = 'H';
  map[80][150] = '4';
  const std::string bytes = wt::grid_file_bytes(map);
  // Each row is kGridColumns cell bytes plus a line end.
  ASSERT_EQ(bytes.size(), static_cast<size_t>(wt::kGridRows * (wt::kGridColumns + 1)));
  EXPECT_EQ(bytes.substr(0, 3), std::string("\x02\x03\x01"));
  EXPECT_EQ(bytes[wt::kGridColumns], '\n');
  // The test expects the cell at row 80, column 150 to be the last one, just before the final line
  // end.
  EXPECT_EQ(bytes[bytes.size() - 2], '\x04');
}

}  // namespace
