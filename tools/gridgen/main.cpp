// gridgen: derives a first grid map of a level from its scenery, converts grid maps into
// the grid files the game loads, and compares two maps.
//
//   gridgen derive <level> <picture_reading.md> <out map>
//   gridgen convert <map> <out .mvk>
//   gridgen diff <map a> <map b>
#include <cstdio>
#include <exception>
#include <set>
#include <string>

#include "levels/worlds.h"
#include "tools/gridgen/reading.h"

using namespace worldtools;

namespace {

// Dispatches the three gridgen commands. derive expands a level's scenery runs into items and
// turns them into a grid map through the picture reading. convert turns a map file into grid file
// bytes, and diff compares two maps cell by cell. Unreadable or malformed files and non-numeric
// arguments come up as exceptions, which main reports with exit code 1. A wrong command or
// argument count prints the usage and returns 2.
int usage() {
  std::fprintf(stderr,
               "usage: gridgen derive <level> <picture_reading.md> <out map>\n"
               "       gridgen convert <map> <out .mvk>\n"
               "       gridgen diff <map a> <map b>\n");
  return 2;
}

int derive(int level, const std::string& reading_path, const std::string& out) {
  const std::vector<SceneryRun>* runs = level_scenery_runs(level);
  if (!runs) {
    std::fprintf(stderr, "gridgen: level %d has no world\n", level);
    return 1;
  }
  const Checked<std::vector<SceneryItem>> items = expand_scenery(*runs);
  if (!items.ok()) {
    std::fprintf(stderr, "gridgen: level %d: %s\n", level, items.error.c_str());
    return 1;
  }
  std::vector<int> unread;
  GridMap grid = derive_grid(items.value, level, load_reading(reading_path), &unread);
  // derive_grid adds a picture to the list once for each fixed item that shows it, so the set
  // collapses repeats into one message per picture, in ascending order. The map is still written
  // when pictures are missing, but the exit code is then 1.
  std::set<int> missing(unread.begin(), unread.end());
  for (int p : missing) std::fprintf(stderr, "gridgen: picture %d of level %d has no reading\n", p, level);
  write_grid_map(grid, out);
  return missing.empty() ? 0 : 1;
}

int diff(const std::string& a, const std::string& b) {
  GridMap ga = read_grid_map(a), gb = read_grid_map(b);
  int n = 0;
  for (int r = 0; r < kGridRows; ++r)
    for (int c = 0; c < kGridColumns; ++c)
      if (ga[r][c] != gb[r][c]) {
        // Column comes first, then row, each followed by its pixel span: column c covers x from c
        // * kCell through c * kCell + kCell - 1.
        std::printf("cell (%d, %d) x %d..%d y %d..%d: %c -> %c\n", c, r, c * kCell,
                    c * kCell + kCell - 1, r * kCell, r * kCell + kCell - 1, ga[r][c], gb[r][c]);
        ++n;
      }
  std::printf("%d cells differ\n", n);
  return n == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string cmd = argc > 1 ? argv[1] : "";
    // std::stoi throws on a level that is not a number, and the catch below reports it.
    if (cmd == "derive" && argc == 5) return derive(std::stoi(argv[2]), argv[3], argv[4]);
    if (cmd == "convert" && argc == 4) {
      write_file(argv[3], grid_file_bytes(read_grid_map(argv[2])));
      return 0;
    }
    if (cmd == "diff" && argc == 4) return diff(argv[2], argv[3]);
    return usage();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gridgen: %s\n", e.what());
    return 1;
  }
}
