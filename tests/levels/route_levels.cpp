/*
 * Describes level 2 for the route model: its grid file, its start, the doors with the flags that
 * open them, the levers with the flags they set, the barriers with their on-flags, the timer that
 * flips them, and the balls the overlap test checks against the player.
 */
#include "route_levels.h"

#include "sprite_masks.h"

#include <string>

using namespace route;

namespace {

// These flag names are shared by doors, levers, barriers and the timer. World::variable throws on
// a name with no start value, so every name made here is seeded in l.variables below.
std::string du(int k) { return "door_usable[" + std::to_string(k) + "]"; }
std::string bo(int k) { return "barrier_on[" + std::to_string(k) + "]"; }

}  // namespace

Level level2_route_level() {
  Level l;
  l.number = 2;
  l.grid = read_grid("levels/level2/grid.txt");
  l.start_x = 800;
  l.start_y = 1575;
  l.start_facing_right = true;
  using A = DoorAction;
  l.doors = {
      {6450, 1275, {du(1)}, A::exit, 0},          {2350, 1575, {du(2)}, A::vertical, 2455},
      {2600, 1575, {du(3)}, A::vertical, 2155},   {2600, 2175, {du(4)}, A::vertical, 1555},
      {2350, 2475, {du(5)}, A::vertical, 1555},   {4600, 2475, {du(7)}, A::horizontal, 3600},
      {3600, 2475, {du(6)}, A::horizontal, 4600}, {1600, 2775, {du(8)}, A::horizontal, 2350},
      {2350, 2775, {du(9)}, A::horizontal, 1600}, {3200, 2775, {du(10)}, A::horizontal, 3600},
      {3600, 2775, {du(11)}, A::horizontal, 3200},
  };
  // Door 1 (the exit) and door 10 start shut. Lever 3 opens the exit and lever 1 opens door 10.
  for (int k = 1; k <= 11; ++k) l.variables[du(k)] = (k == 1 || k == 10) ? 0 : 1;
  for (int k = 1; k <= 13; ++k) l.variables[bo(k)] = 1;
  l.levers = {
      {3, 4600, 1575, {{du(1), 1, ""}}},   {1, 2300, 2175, {{du(10), 1, ""}}},
      {103, 2700, 2175, {}},               {101, 3250, 2475, {}},
      {2, 3000, 2775, {{bo(13), 0, ""}}},  {102, 3700, 2775, {}},
  };
  // Barrier i stands at xs[i] with flag barrier_on[flags[i]]. Index 7, for example, gives x 2600
  // on barrier_on[6]. The twelfth is the only one at y 3200.
  const int xs[12] = {1900, 1950, 2000, 2050, 2100, 2150, 2200, 2600, 2650, 2700, 2750, 3700};
  const int flags[12] = {1, 2, 3, 4, 5, 10, 11, 6, 7, 8, 9, 13};
  for (int i = 0; i < 12; ++i) l.barriers.push_back({xs[i], i == 11 ? 3200 : 2300, bo(flags[i])});
  // Every 101 frames this one timer sets all twelve y-2300 barrier flags to the opposite of
  // barrier_on[1]. barrier_on[13] is not a member, so only lever 2 switches that barrier off.
  l.timers = {{100, bo(1), {bo(1), bo(2), bo(3), bo(4), bo(5), bo(10), bo(11), bo(12), bo(6), bo(7), bo(8), bo(9)}}};
  auto swing = [](int k, int cx, int ax, int cy, int ay) {
    Ball s{BallMotion::swinging};
    s.angle_index = k, s.centre_x = cx, s.amplitude_x = ax, s.centre_y = cy, s.amplitude_y = ay;
    return s;
  };
  Ball patrol{BallMotion::patrol};
  patrol.base_x = 4250, patrol.base_y = 2975, patrol.span_x = 400, patrol.step_x = 10;
  patrol.y_home = 0, patrol.y_far = 300, patrol.step_y = 10;
  l.balls = {swing(0, 4500, 0, 2175, 400), swing(0, 4750, 0, 2175, 400), swing(0, 4600, 350, 2675, 0), patrol,
             swing(1, 2700, 900, 3265, 0)};
  l.angle_steps[0] = 0.05f, l.angle_steps[1] = 0.02f;
  l.overlap = shipped_picture_overlap();
  return l;
}
