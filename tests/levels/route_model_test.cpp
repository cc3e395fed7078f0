// The route model against the movement rules it stands for, on a small fixture grid:
// if these hold, a route that the model plays is a real way through a level.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "route_model.h"

namespace {

using namespace route;

// Two storeys (floor positions 1275 and 1575), a wall, a one-storey ladder, a 250-px deep
// pocket and a 300-px drop.
Level fixture() {
  Level l;
  l.grid.assign(81, std::string(151, '.'));
  auto set = [&](int col0, int col1, int row, char c) {
    for (int c0 = col0; c0 <= col1; ++c0) l.grid[row][c0] = c;
  };
  set(0, 150, 39, '#');  // floor of storey 1575 (row 39 = y 1950..1999)
  set(0, 40, 33, '#');   // floor of storey 1275, over x 0..2049
  set(30, 30, 33, 'H');  // ladder column x 1500..1549: feet row of 1275 down to 1575's
  for (int r = 32; r <= 38; ++r) l.grid[r][30] = 'H';
  set(60, 60, 38, '#');  // a wall at x 3000..3049 at feet height of 1575
  // A pit at x 4000..4049 on storey 1575 with a floor 250 px lower, and one at
  // x 4500..4549 with a floor 300 px lower.
  l.grid[39][80] = '.';
  l.grid[44][80] = '#';
  l.grid[39][90] = '.';
  l.grid[45][90] = '#';
  l.start_x = 800;
  l.start_y = 1575;
  l.doors = {{1000, 1575, {"door"}, DoorAction::horizontal, 1250}};
  l.variables["door"] = 1;
  return l;
}

class RouteModel : public ::testing::Test {
 protected:
  Level level = fixture();
  World world{level};
  Player& p = world.player();
  void place(int x, int y) {
    p.scroll_x = x;
    p.scroll_y = y;
    world.frame(0);
  }
};

TEST_F(RouteModel, AJumpRises104PixelsAndLandsAfter39Frames) {
  place(800, 1575);
  int top = p.scroll_y, frames = 0;
  world.frame(k_space);
  ++frames;
  while (p.jump_counter != 0) {
    world.frame(0);
    ++frames;
    top = std::min(top, p.scroll_y);
  }
  EXPECT_EQ(frames, 39);
  EXPECT_EQ(1575 - top, 104);
  EXPECT_EQ(p.scroll_y, 1575);
  world.frame(0);
  EXPECT_TRUE(world.standing());
}

TEST_F(RouteModel, ARunningJumpCovers195Pixels) {
  place(800, 1575);
  world.frame(k_right | k_shift);  // the run starts
  const int before = p.scroll_x;
  world.frame(k_right | k_shift | k_space);
  while (p.jump_counter != 0) world.frame(k_right | k_shift);
  EXPECT_EQ(p.scroll_x - before, 195);
}

TEST_F(RouteModel, APassageOf250PixelsTakes137Frames) {
  place(1000, 1575);
  world.frame(k_up);
  int frames = 0;
  do {
    world.frame(0);
    ++frames;
  } while (p.passage_state != 0 && frames < 1000);
  EXPECT_EQ(frames, 137);
  EXPECT_EQ(p.scroll_x, 1250);
  EXPECT_EQ(p.scroll_y, 1575);
}

TEST_F(RouteModel, OneStoreyUpALadderTakes68Frames) {
  place(1150, 1575);  // body column over the ladder column x 1500
  int frames = 0;
  while (!(p.scroll_y == 1275 && p.climb_up_step == 0) && frames < 500) {
    world.frame(k_up);
    ++frames;
  }
  EXPECT_EQ(frames, 68);
  world.frame(0);
  EXPECT_EQ(p.scroll_y, 1275);  // held by the ladder cell in the floor row
  EXPECT_EQ(p.at_floor_level, 1);
}

TEST_F(RouteModel, AWalkStopsBesideAWall) {
  place(2550, 1575);  // the wall is at x 3000; the body column can reach 2950
  for (int i = 0; i < 200; ++i) world.frame(k_right);
  EXPECT_EQ(p.scroll_x + 350, 2950);
  EXPECT_FALSE(p.moving());
}

TEST_F(RouteModel, TenFallFramesAreSurvivedTwelveKill) {
  struct Case {
    int pit_x;  // body column over the pit
    bool dies;
  };
  for (const Case c : {Case{4000, false}, Case{4500, true}}) {
    World w(level);
    Player& q = w.player();
    q.scroll_x = c.pit_x - 350;
    for (int i = 0; i < 40; ++i) w.frame(0);
    EXPECT_EQ(q.death_state != 0, c.dies) << "pit at " << c.pit_x;
  }
}

TEST_F(RouteModel, CrouchingAndGettingUpTake35FramesEach) {
  place(800, 1575);
  world.frame(k_ctrl);
  int frames = 0;
  do {
    world.frame(0);
    ++frames;
  } while (p.crouch_state != 1 && frames < 100);
  EXPECT_EQ(frames, 35);  // the release frame is the first
  EXPECT_EQ(p.player_sprite, 487);
  world.frame(k_ctrl);
  frames = 0;
  do {
    world.frame(0);
    ++frames;
  } while (p.crouch_state != 0 && frames < 100);
  EXPECT_EQ(frames, 35);
}

TEST(RouteModelBalls, AReleasedBallRollsItsLegsAndRestsOnePixelFurther) {
  Level l = fixture();
  Ball d{BallMotion::released};
  d.base_x = 6000, d.base_y = 1000, d.release = "go", d.legs = {{"dx", true, 5, 2600}};
  l.balls = {d};
  l.variables = {{"door", 1}, {"go", 1}, {"dx", 0}, {"music_state", 1}};
  World w(l);
  for (int i = 0; i < 520; ++i) w.frame(0);
  EXPECT_EQ(w.variable("dx"), 2600);
  EXPECT_EQ(w.variable("music_state"), 1);
  w.frame(0);
  EXPECT_EQ(w.variable("dx"), 2601);
  EXPECT_EQ(w.variable("music_state"), 3);
  EXPECT_EQ(w.ball_position(0), std::make_pair(6000 + 2601, 1000));
}

TEST(RouteModelBalls, APatrolBallGoesRoundIn142Frames) {
  Level l = fixture();
  Ball b{BallMotion::patrol};
  b.base_x = 4250, b.base_y = 2975, b.span_x = 400, b.step_x = 10, b.y_home = 0, b.y_far = 300, b.step_y = 10;
  l.balls = {b};
  World w(l);
  std::vector<std::pair<int, int>> seen;
  for (int i = 0; i < 284; ++i) {
    seen.push_back(w.ball_position(0));
    w.frame(0);
  }
  EXPECT_EQ(seen[40], std::make_pair(4650, 2975));
  EXPECT_EQ(seen[70], std::make_pair(4650, 3275));
  EXPECT_EQ(seen[142], seen[0]);
  EXPECT_EQ(seen[140], std::make_pair(4250, 2985));  // the last step up; then two frames at home
  EXPECT_EQ(seen[142 + 71], seen[71]);
}

TEST(RouteRunner, ReportsTheLineOfAStepThatCannotBeDone) {
  const Level l = fixture();
  const RouteResult ok = play_route(l, "start 800 1575 right\nwalk right 1000\ndoor 1250 1575\n");
  EXPECT_TRUE(ok.ok) << ok.message;
  EXPECT_EQ(ok.steps, 3);
  const RouteResult blocked = play_route(l, "start 800 1575 right\nwalk right 2700  # past the wall\n");
  EXPECT_FALSE(blocked.ok);
  EXPECT_NE(blocked.message.find("route line 2"), std::string::npos) << blocked.message;
  const RouteResult no_door = play_route(l, "start 800 1575 right\ndoor 1250 1575\n");
  EXPECT_FALSE(no_door.ok);
}

}  // namespace
