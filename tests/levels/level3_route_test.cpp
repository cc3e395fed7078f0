// Level 3 can be finished: its route, played on the grid with the movement model and the
// four balls, reaches the exit; every stand of the door and lever tables is a floor
// position; and the one hard step, lock 1 under the patrol ball, leaves a careful player
// wide windows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "level3_4_hazards.h"
#include "level3_4_route_levels.h"
#include "route_model.h"

namespace {

// Ball 1 patrols the rectangle (1700, 500)-(2600, 900) of storey 675; balls 2 to 4 hang
// in the pits of storey 675 and drop 300 px, 1 px per frame, once their lever is pulled.
hazards::Balls level3_balls() {
  struct State {
    int ox = 0, oy = 400, phase = 1;
    int drop[3] = {0, 0, 0};
  };
  auto s = std::make_shared<State>();
  hazards::Balls b;
  b.positions = [s] {
    return std::vector<std::pair<int, int>>{{1700 + s->ox, 500 + s->oy},
                                            {3400, 900 + s->drop[0]},
                                            {3700, 900 + s->drop[1]},
                                            {4000, 900 + s->drop[2]}};
  };
  b.advance = [s](const route::World& w) {
    if (s->phase == 1) {
      if (s->ox != 900) s->ox += 10;
      else if (s->oy != 0) s->oy -= 5;
      else s->phase = 2;
    } else {
      if (s->ox != 0) s->ox -= 10;
      else if (s->oy != 400) s->oy += 5;
      else s->phase = 1;
    }
    for (int k = 0; k < 3; ++k)
      if (w.variable("ball_release_" + std::to_string(k + 1)) == 1 && s->drop[k] != 300)
        s->drop[k] += 1;
  };
  b.phase = [](int) { return -1; };  // replaced by the driver's frame count below
  return b;
}

struct Level3Play {
  route::Level level = level3_route_level();
  std::unique_ptr<hazards::Driver> driver;
  Level3Play() {
    hazards::Balls b = level3_balls();
    driver = std::make_unique<hazards::Driver>(level, b);
    hazards::Driver* d = driver.get();
    driver->set_phase([d](int) { return static_cast<int>(d->frames() % 342); });
  }
};

TEST(Level3Route, ReachesTheExitPastTheBalls) {
  Level3Play play;
  int steps = 0;
  const bool ok = play.driver->play(route::read_source_file("levels/level3/route.txt"), &steps);
  ASSERT_TRUE(ok) << play.driver->failure();
  EXPECT_EQ(play.driver->player().exit_requested, 1);
  std::printf("level 3 route: %d steps, %ld frames\n", steps, play.driver->frames());
}

// The stand of every door and lift, where its passage ends, and both stands of every
// lever (and the start) are floor positions: scroll_y on a storey's floor, a solid cell
// under the body column and no solid cell in it at the feet.
TEST(Level3Route, EveryStandIsAFloorPosition) {
  const route::Level level = level3_route_level();
  route::World w(level);
  auto expect_floor = [&](int x, int y, const std::string& what) {
    SCOPED_TRACE(what + " at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
    EXPECT_EQ(((y % 300) + 300) % 300, 75);
    EXPECT_TRUE(w.cell_at(x + 350, y + 375) == 1 || w.cell_at(x + 399, y + 375) == 1);
    EXPECT_NE(w.cell_at(x + 350, y + 374), 1);
    EXPECT_NE(w.cell_at(x + 399, y + 374), 1);
  };
  expect_floor(level.start_x, level.start_y, "start");
  for (const route::Door& d : level.doors) {
    expect_floor(d.stand_x, d.stand_y, "door stand");
    if (d.action == route::DoorAction::horizontal) expect_floor(d.target, d.stand_y, "door target");
    if (d.action == route::DoorAction::vertical) expect_floor(d.stand_x, d.target + 20, "lift target");
  }
  for (const route::Lever& l : level.levers) {
    expect_floor(l.stand_x, l.stand_y, "lever " + std::to_string(l.id) + " facing right");
    expect_floor(l.stand_x + 50, l.stand_y, "lever " + std::to_string(l.id) + " facing left");
  }
}

// A released ball comes to rest on storey 975 at body height, right under its pit, and
// bars the way to the levers beyond it: the route pulls levers 4, 3, 2 from right to left.
TEST(Level3Route, ADroppedBallBarsTheLeversBeyondIt) {
  const std::string start =
      "start 2750 975 right\nwalk right 3150\nwalk left 3100\nlever 2\nwalk left 2900\nwait 320\n";
  {
    Level3Play play;
    EXPECT_FALSE(play.driver->play(start + "walk right 3350\nlever 3\n"));
    EXPECT_NE(play.driver->failure().find("hit by the ball at (3400, 1200)"), std::string::npos)
        << play.driver->failure();
  }
  {
    // facing right at lever 2 the ball falls onto the player
    Level3Play play;
    EXPECT_FALSE(play.driver->play("start 2750 975 right\nwalk right 3050\nlever 2\nwait 320\n"));
    EXPECT_NE(play.driver->failure().find("hit by the ball at (3400, "), std::string::npos)
        << play.driver->failure();
  }
  Level3Play play;
  EXPECT_TRUE(play.driver->play(start + "walk left 2750\n")) << play.driver->failure();
}

// Lock 1: from the foot of the ladder at 1700, up past the patrol ball to lever 1 and back,
// crouching twice while the ball runs over. Each of the three waits of the route may be
// off by a good part of the ball's circuit.
TEST(Level3Route, PatrolBallLeavesWideWindowsAtLever1) {
  const std::string prefix =
      "start 1350 975 left\n"
      "climb up 775\n";
  auto survives = [&](int t1, int t2, int t3) {
    Level3Play play;
    play.driver->skip(1000);  // the ball has been running for a while
    const std::string text = prefix + "wait ball 1 " + std::to_string(t1) +
                             "\nclimb up 675\nrun right 2300\nlever 1\ncrouch\nwait ball 1 " +
                             std::to_string(t2) + "\ngetup\nrun left 1950\ncrouch\nwait ball 1 " +
                             std::to_string(t3) + "\ngetup\nrun left 1350\nclimb down 975\n";
    return play.driver->play(text);
  };
  const int t1 = 80, t2 = 180, t3 = 113;  // the waits of the route
  ASSERT_TRUE(survives(t1, t2, t3));
  auto window = [&](int which) {
    int n = 0;
    for (int t = 0; t < 342; ++t)
      n += survives(which == 1 ? t : t1, which == 2 ? t : t2, which == 3 ? t : t3);
    return n;
  };
  const int w1 = window(1), w2 = window(2), w3 = window(3);
  std::printf("lever 1 under the patrol ball: windows %d, %d and %d frames of 342\n", w1, w2, w3);
  EXPECT_GE(w1, 60);
  EXPECT_GE(w2, 60);
  EXPECT_GE(w3, 60);
}

}  // namespace
