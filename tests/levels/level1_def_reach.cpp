// Every door and lever of level 1 can be reached on the shipped grid, with the doors
// opening as the levers that can be reached open them.
//
// The walk model: a place is a floor position (scroll_x on the 50-pixel grid, scroll_y
// of a storey) where the body column stands on a solid cell or hangs at a ladder top.
// From a place the player walks to the next place unless a wall stands at feet height,
// jumps over holes of up to 200 pixels, climbs a ladder one storey up or down where the
// ladder column is unbroken, and passes the doors whose flags are 1. A lever that can
// be reached applies its effects to the flags, which may open further doors.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <queue>
#include <set>
#include <string>
#include <vector>

#include "engine/level_definition.h"
#include "levels/level1/level1.h"

namespace {

struct Grid {
  std::vector<std::vector<int>> cells = std::vector<std::vector<int>>(81, std::vector<int>(151, 0));
  int at(int x, int y) const {
    if (x < 0 || y < 0 || x / 50 >= 151 || y / 50 >= 81) return 0;
    return cells[y / 50][x / 50];
  }
};

Grid read_grid_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  Grid g;
  int row = 0, col = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char b = bytes[i];
    if (b == '\r' || b == '\n' || b == 0) {
      if (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      ++row;
      col = 0;
      continue;
    }
    if (row < 81 && col < 151 && b >= 1 && b <= 4) g.cells[row][col] = b - 1;
    ++col;
  }
  return g;
}

using Place = std::pair<int, int>;  // scroll_x, scroll_y

class Level1Reach : public ::testing::Test {
 protected:
  void SetUp() override {
    grid = read_grid_file(std::string(MORVASK_DATA_DIR) + "/Levels/1.mvk");
    make_current_level(def);
    reset_to_start_values(def);
  }

  bool solid(int x, int y) const { return grid.at(x, y) == 1; }
  bool ladder(int x, int y) const { return grid.at(x, y) == 2; }
  bool supported(int x, int y) const {
    return solid(x + 350, y + 375) || solid(x + 399, y + 375) ||
           (ladder(x + 350, y + 325) && ladder(x + 399, y + 325));
  }
  bool open_body(int x, int y) const { return !solid(x + 350, y + 374); }
  bool ladder_run(int x, int from_y, int to_y) const {
    for (int y = from_y; y <= to_y; y += 50)
      if (!ladder(x + 350, y)) return false;
    return true;
  }

  // Places reachable from the start, with the flags as reachable levers leave them.
  std::set<Place> explore(const LevelDefinition& def, bool& exit_reached) {
    std::map<int32_t*, int32_t> flag;
    auto value = [&](int32_t* v) {
      auto it = flag.find(v);
      return it == flag.end() ? *v : it->second;
    };
    std::set<Place> seen;
    std::set<int32_t> pulled;
    exit_reached = false;
    for (bool changed = true; changed;) {
      changed = false;
      std::queue<Place> todo;
      todo.push({def.start_scroll_x, def.start_scroll_y});
      seen = {todo.front()};
      auto go = [&](int x, int y) {
        if (x < 0 || x > 7100 || y < 75 || y > 3700) return;
        if (seen.insert({x, y}).second) todo.push({x, y});
      };
      while (!todo.empty()) {
        const auto [x, y] = todo.front();
        todo.pop();
        for (int dir : {1, -1}) {
          const int wall_x = dir > 0 ? x + 449 : x + 300;
          if (solid(wall_x, y + 374)) continue;
          if (supported(x + 50 * dir, y) && open_body(x + 50 * dir, y)) go(x + 50 * dir, y);
          // Jumps over holes of one to four cells.
          for (int k = 1; k <= 4; ++k) {
            const int over = x + 50 * k * dir;
            if (supported(over, y) || !open_body(over, y)) break;
            const int land = over + 50 * dir;
            if (supported(land, y) && open_body(land, y)) {
              go(land, y);
              break;
            }
          }
        }
        if (ladder(x + 350, y + 320) && ladder_run(x, y - 300 + 325, y + 320)) go(x, y - 300);
        if (ladder(x + 350, y + 375) && ladder_run(x, y + 375, y + 300 + 325)) go(x, y + 300);
        for (const DoorEntry& d : def.doors) {
          if (d.stand_x != x || d.stand_y != y) continue;
          bool open = true;
          for (int32_t* f : d.required_flags)
            if (f && value(f) != 1) open = false;
          if (!open) continue;
          if (d.action == DoorAction::horizontal) go(d.target, y);
          if (d.action == DoorAction::vertical) go(x, d.target + 20);
          if (d.action == DoorAction::exit) exit_reached = true;
        }
      }
      for (const LeverEntry& l : def.levers) {
        if (!seen.count({l.stand_x, l.stand_y}) && !seen.count({l.stand_x + 50, l.stand_y}))
          continue;
        if (!pulled.insert(l.lever_id).second) continue;
        changed = true;
        for (const LeverEffect& e : l.effects) {
          if (e.kind == LeverEffectKind::set) flag[e.variable] = e.value;
          if (e.kind == LeverEffectKind::set_if_zero && value(e.variable) == 0)
            for (int32_t i = 0; i < e.group_count; ++i) flag[e.group[i].variable] = e.group[i].value;
        }
      }
    }
    return seen;
  }

  const LevelDefinition& def = level_1;
  Grid grid;
};

TEST_F(Level1Reach, StandPositionsAreFloorPositions) {
  EXPECT_TRUE(supported(def.start_scroll_x, def.start_scroll_y));
  for (const DoorEntry& d : def.doors) {
    EXPECT_TRUE(supported(d.stand_x, d.stand_y)) << "door at " << d.stand_x << ", " << d.stand_y;
    EXPECT_TRUE(open_body(d.stand_x, d.stand_y)) << "door at " << d.stand_x << ", " << d.stand_y;
  }
  for (const LeverEntry& l : def.levers) {
    for (int x : {l.stand_x, l.stand_x + 50}) {
      EXPECT_TRUE(supported(x, l.stand_y)) << "lever " << l.lever_id << " at " << x;
      EXPECT_TRUE(open_body(x, l.stand_y)) << "lever " << l.lever_id << " at " << x;
    }
  }
}

TEST_F(Level1Reach, EveryDoorAndLeverCanBeReached) {
  bool exit_reached = false;
  const std::set<Place> reach = explore(def, exit_reached);
  EXPECT_TRUE(exit_reached);
  for (const DoorEntry& d : def.doors)
    EXPECT_TRUE(reach.count({d.stand_x, d.stand_y})) << "door at " << d.stand_x << ", " << d.stand_y;
  for (const LeverEntry& l : def.levers)
    EXPECT_TRUE(reach.count({l.stand_x, l.stand_y}) || reach.count({l.stand_x + 50, l.stand_y}))
        << "lever " << l.lever_id;
}

TEST_F(Level1Reach, TheExitNeedsLever1) {
  // Door 1 is the only way into the yard with the exit, and lever 1 opens it.
  std::vector<LeverEntry> others;
  for (const LeverEntry& l : def.levers)
    if (l.lever_id != 1) others.push_back(l);
  LevelDefinition without = def;
  without.levers = others;
  bool exit_reached = true;
  explore(without, exit_reached);
  EXPECT_FALSE(exit_reached);
}

}  // namespace
