/*
 * Builds level 4 for the route model: it reads the grid file, sets the start, and fills the door,
 * lever, barrier and timer tables. Those tables refer to flags by name strings made by du and bo.
 * Every flag name they use (door_usable[1..12], barrier_on[1..8], alarm_active, countdown_running)
 * is seeded in l.variables before the level is returned.
 */
#include "level3_4_route_levels.h"

#include <string>

using namespace route;

namespace {

// Builds the indexed flag name; for example, du(3) gives "door_usable[3]". The same string is the
// key into l.variables and the entry in the door and lever tables, so both must spell it alike.
std::string du(int k) { return "door_usable[" + std::to_string(k) + "]"; }
std::string bo(int k) { return "barrier_on[" + std::to_string(k) + "]"; }

}  // namespace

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
  // door_usable[k] starts as start[k-1], so doors 8, 9 and 11 begin unusable (for example, k = 9
  // reads start[8] = 0). Levers 3, 2 and 1 each set one of these to 1.
  const int start[12] = {1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 0, 1};
  for (int k = 1; k <= 12; ++k) l.variables[du(k)] = start[k - 1];
  // All eight barriers start on.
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
  // Barriers 1 to 6 stand at y 1700 and 7 to 8 at y 3200. For example, k = 7 takes xs[6] = 3100
  // and y 3200, with flag barrier_on[7].
  for (int k = 1; k <= 8; ++k) l.barriers.push_back({xs[k - 1], k <= 6 ? 1700 : 3200, bo(k)});
  // The two timers' lists name barrier_on 7, 4, 2 and 8, 6, 5, 3, 1, so between them they cover
  // all eight barriers.
  l.timers = {{50, bo(7), {bo(7), bo(4), bo(2)}},
              {100, bo(8), {bo(8), bo(6), bo(5), bo(3), bo(1)}}};
  return l;
}
