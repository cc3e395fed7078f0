// Level 2 can be finished: each route file, played on the level's grid with the
// movement model, reaches the exit, and every stand of the tables is a floor position.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "route_levels.h"
#include "route_model.h"

namespace {

struct LevelRoute {
  int level;
  route::Level (*make)();
  const char* route_file;
};

const LevelRoute kRoutes[] = {
    {2, level2_route_level, "levels/level2/route.txt"},
};

class LevelRouteTest : public ::testing::TestWithParam<LevelRoute> {};

TEST_P(LevelRouteTest, TheRouteReachesTheExit) {
  const route::Level level = GetParam().make();
  const route::RouteResult r = route::play_route(level, route::read_source_file(GetParam().route_file));
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_TRUE(r.exited);
  std::printf("level %d route: %d steps, %ld frames\n", GetParam().level, r.steps, r.frames);
}

// A place the player can stand: one of the two probe columns has solid floor under it,
// or a ladder holds the player there; nothing solid at feet height in the body column.
bool standable(const route::World& w, int x, int y) {
  const int x0 = x + 350, x1 = x + 399;
  const bool floor = w.cell_at(x0, y + 375) == 1 || w.cell_at(x1, y + 375) == 1;
  const bool hang = w.cell_at(x0, y + 325) == 2 || w.cell_at(x1, y + 325) == 2;
  const bool free = w.cell_at(x0, y + 374) != 1 && w.cell_at(x1, y + 374) != 1;
  return y % 300 == 75 && (floor || hang) && free;
}

TEST_P(LevelRouteTest, EveryStandIsAFloorPosition) {
  const route::Level level = GetParam().make();
  const route::World w(level);
  EXPECT_TRUE(standable(w, level.start_x, level.start_y)) << "start";
  for (const route::Door& d : level.doors) {
    EXPECT_TRUE(standable(w, d.stand_x, d.stand_y)) << "door at (" << d.stand_x << ", " << d.stand_y << ")";
    if (d.action == route::DoorAction::horizontal)
      EXPECT_TRUE(standable(w, d.target, d.stand_y)) << "door target x " << d.target;
    if (d.action == route::DoorAction::vertical)
      EXPECT_TRUE(standable(w, d.stand_x, d.target + 20)) << "lift target y " << d.target;
  }
  for (const route::Lever& l : level.levers) {
    EXPECT_TRUE(standable(w, l.stand_x, l.stand_y)) << "lever " << l.id << " facing right";
    EXPECT_TRUE(standable(w, l.stand_x + 50, l.stand_y)) << "lever " << l.id << " facing left";
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelRouteTest, ::testing::ValuesIn(kRoutes),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

}  // namespace
