#include "level3_4_route_levels.h"

#include <string>

using namespace route;

namespace {

std::string du(int k) { return "door_usable[" + std::to_string(k) + "]"; }
std::string bo(int k) { return "barrier_on[" + std::to_string(k) + "]"; }
std::string lock(int k) { return "lock_flags[" + std::to_string(k) + "]"; }

// A group switch as lever effects: if the key flag is 0 every member becomes 1, else 0.
// The model's effects are plain sets with an optional "only while 0" guard, so the
// switch first notes the key in two helper flags (was_off is 0 when the key was 1,
// was_on is 0 when it was 0) and then sets the members under them.
std::vector<LeverEffect> flip_group(int key, std::vector<int> members) {
  const std::string was_off = "flip_key_was_off", was_on = "flip_key_was_on";
  std::vector<LeverEffect> e{
      {was_off, 0, ""}, {was_off, 1, bo(key)}, {was_on, 1, ""}, {was_on, 0, bo(key)}};
  for (int m : members) e.push_back({bo(m), 1, was_on});
  for (int m : members) e.push_back({bo(m), 0, was_off});
  return e;
}

}  // namespace

Level level3_route_level() {
  Level l;
  l.number = 3;
  l.grid = read_grid("levels/level3/grid.txt");
  l.start_x = 800;
  l.start_y = 1275;
  l.start_facing_right = true;
  using A = DoorAction;
  l.doors = {
      {2550, 675, {du(1)}, A::vertical, 955},
      {1900, 975, {du(2)}, A::horizontal, 2150},
      {2150, 975, {du(3)}, A::horizontal, 1900},
      {2550, 975, {du(4)}, A::vertical, 655},
      {2350, 1275, {lock(1), lock(2), lock(3), lock(4)}, A::vertical, 3055},
      {2150, 1575, {du(8)}, A::vertical, 2155},
      {2550, 1575, {du(9)}, A::horizontal, 2800},
      {2800, 1575, {du(10)}, A::horizontal, 2550},
      {1200, 1875, {du(13)}, A::horizontal, 1750},
      {1750, 1875, {du(16)}, A::horizontal, 1200},
      {750, 1875, {du(11)}, A::vertical, 2155},
      {1050, 1875, {du(12)}, A::vertical, 2155},
      {1450, 1875, {du(14)}, A::vertical, 2455},
      {1600, 1875, {du(15)}, A::vertical, 2155},
      {1900, 1875, {du(17)}, A::vertical, 3055},
      {750, 2175, {du(18)}, A::vertical, 1855},
      {900, 2175, {du(19)}, A::vertical, 2455},
      {1050, 2175, {du(20)}, A::vertical, 1855},
      {1200, 2175, {du(21)}, A::horizontal, 1450},
      {1450, 2175, {du(22)}, A::horizontal, 1200},
      {1600, 2175, {du(23)}, A::vertical, 1855},
      {1750, 2175, {du(24)}, A::vertical, 2455},
      {2150, 2175, {du(25)}, A::vertical, 1555},
      {750, 2475, {du(26)}, A::horizontal, 1050},
      {1050, 2475, {du(28)}, A::horizontal, 750},
      {900, 2475, {du(27)}, A::vertical, 2155},
      {1200, 2475, {du(29)}, A::horizontal, 1600},
      {1600, 2475, {du(31)}, A::horizontal, 1200},
      {1450, 2475, {du(30)}, A::vertical, 1855},
      {1750, 2475, {du(32)}, A::vertical, 2155},
      {1900, 3075, {du(33)}, A::vertical, 1855},
      {2350, 3075, {du(34)}, A::vertical, 1255},
      {5700, 3075, {du(35)}, A::exit, 0},
  };
  for (int k = 1; k <= 36; ++k) l.variables[du(k)] = (k == 6 || k == 7) ? 0 : 1;
  for (int k = 1; k <= 4; ++k) l.variables[lock(k)] = 0;
  for (int k = 1; k <= 5; ++k) l.variables[bo(k)] = 1;
  l.variables["flip_key_was_off"] = 0;
  l.variables["flip_key_was_on"] = 0;
  l.variables["ball_release_1"] = 0;
  l.variables["ball_release_2"] = 0;
  l.variables["ball_release_3"] = 0;
  l.levers = {
      {5, 2850, 375, {{lock(2), 1, ""}}},
      {1, 2300, 675, {{lock(1), 1, ""}}},
      {2, 3050, 975, {{"ball_release_1", 1, ""}}},
      {3, 3350, 975, {{"ball_release_2", 1, ""}}},
      {4, 3650, 975, {{"ball_release_3", 1, ""}}},
      {101, 1700, 975, {}},
      {102, 2900, 975, {}},
      {11, 3900, 1575, {{lock(4), 1, ""}}},
      {104, 2900, 1575, {}},
      {6, 3150, 1575, flip_group(1, {1, 2, 3})},
      {7, 3200, 1575, flip_group(1, {1, 2, 4})},
      {8, 3250, 1575, flip_group(3, {3, 4, 5})},
      {9, 3300, 1575, flip_group(1, {1, 3, 5})},
      {10, 3350, 1575, flip_group(2, {2, 3, 4})},
      {103, 2000, 2175, {}},
      {12, 2050, 3075, {{lock(3), 1, ""}}},
  };
  for (int k = 1; k <= 5; ++k) l.barriers.push_back({3750 + 50 * k, 1700, bo(k)});
  return l;
}

Level level4_route_level() {
  Level l;
  l.number = 4;
  l.grid = read_grid("levels/level4/grid.txt");
  l.start_x = 900;
  l.start_y = 3075;
  l.start_facing_right = true;
  using A = DoorAction;
  l.doors = {
      {4100, 1575, {du(1)}, A::vertical, 3055},
      {5250, 1575, {du(2)}, A::horizontal, 5500},
      {5500, 1575, {du(3)}, A::horizontal, 5250},
      {2650, 2475, {du(6)}, A::vertical, 3055},
      {3800, 2175, {du(4)}, A::horizontal, 4350},
      {4350, 2175, {du(5)}, A::horizontal, 3800},
      {1950, 2775, {du(7)}, A::horizontal, 2200},
      {2200, 2775, {du(8)}, A::horizontal, 1950},
      {2400, 2775, {du(9)}, A::horizontal, 2650},
      {2650, 2775, {du(10)}, A::horizontal, 2400},
      {1650, 3075, {}, A::horizontal, 1900},
      {1900, 3075, {}, A::horizontal, 1650},
      {2650, 3075, {du(11)}, A::vertical, 2455},
      {4100, 3075, {du(12)}, A::vertical, 1555},
  };
  const int start[12] = {1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 0, 1};
  for (int k = 1; k <= 12; ++k) l.variables[du(k)] = start[k - 1];
  for (int k = 1; k <= 8; ++k) l.variables[bo(k)] = 1;
  l.variables["alarm_active"] = 0;
  l.variables["countdown_running"] = 0;
  l.levers = {
      {2, 1950, 2475, {{du(9), 1, ""}}},
      {3, 2400, 2475, {{du(8), 1, ""}}},
      {101, 2900, 2775, {}},
      {1, 2850, 3075, {{"alarm_active", 1, ""}, {"countdown_running", 1, ""}, {du(11), 1, ""}}},
  };
  const int xs[8] = {2750, 2800, 2850, 3300, 3350, 3800, 3100, 3150};
  for (int k = 1; k <= 8; ++k) l.barriers.push_back({xs[k - 1], k <= 6 ? 1700 : 3200, bo(k)});
  l.timers = {{50, bo(7), {bo(7), bo(4), bo(2)}},
              {100, bo(8), {bo(8), bo(6), bo(5), bo(3), bo(1)}}};
  return l;
}
