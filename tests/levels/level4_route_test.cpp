// Level 4 can be finished: its route, played on the grid with the movement model, the
// barrier timers and the three swinging balls, reaches the finish line, and door 2 is
// used before the countdown closes it. Every stand of the tables is a floor position.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "level3_4_hazards.h"
#include "level3_4_route_levels.h"
#include "route_model.h"

namespace {

// Ball 1 swings across storey 1875, ball 2 up and down at 5600 on storey 2775, ball 3
// across storey 2175. The angles carry over from the levels before (0 when the level is
// continued right after the program starts).
hazards::Balls level4_balls(float a0 = 0.0f, float a1 = 0.0f, float a2 = 0.0f) {
  struct State {
    hazards::SwingingBall ball[3]{{5100, 450, 2100, 0, 0.0f, 0.018f},
                                  {5600, 0, 2970, 70, 0.0f, 0.05f},
                                  {5400, 200, 2400, 0, 0.0f, 0.04f}};
  };
  auto s = std::make_shared<State>();
  s->ball[0].angle = a0;
  s->ball[1].angle = a1;
  s->ball[2].angle = a2;
  hazards::Balls b;
  b.positions = [s] {
    std::vector<std::pair<int, int>> v;
    for (const hazards::SwingingBall& ball : s->ball) v.push_back(ball.position());
    return v;
  };
  b.advance = [s](const route::World&) {
    for (hazards::SwingingBall& ball : s->ball) ball.advance();
  };
  b.phase = [s](int k) {
    const hazards::SwingingBall& ball = s->ball[k - 1];
    const double turn = std::fmod(static_cast<double>(ball.angle), 2.0 * M_PI);
    return static_cast<int>(std::floor(turn / ball.step));
  };
  return b;
}

// The frame count at the end of the first step that starts with `step`, or at the end of
// the step before it.
long frames_at(const hazards::Driver& d, const std::string& step, bool before = false) {
  const auto& steps = d.steps();
  for (size_t i = 0; i < steps.size(); ++i)
    if (steps[i].first.rfind(step, 0) == 0) return before ? (i ? steps[i - 1].second : 0) : steps[i].second;
  return -1;
}

TEST(Level4Route, ReachesTheFinishLineBeforeTheCountdownCloses) {
  const route::Level level = level4_route_level();
  hazards::Driver d(level, level4_balls());
  int steps = 0;
  const bool ok = d.play(route::read_source_file("levels/level4/route.txt"), &steps);
  ASSERT_TRUE(ok) << d.failure();
  EXPECT_EQ(d.player().scroll_x, 6500);
  EXPECT_EQ(d.player().scroll_y, 1575);
  // The alarm lever's effects come in the frame before its step ends; Up is released at
  // door 2 two frames after the step before it. The last countdown step falls due 5124
  // to 5184 frames after the pull, and a door used in that frame still opens.
  const long alarm = frames_at(d, "lever 1 ") - 1;
  const long door2 = frames_at(d, "door 5500 1575", true) + 2;
  ASSERT_GT(alarm, 0);
  ASSERT_GT(door2, alarm);
  std::printf("level 4 route: %d steps, %ld frames; door 2 %ld frames after the alarm\n", steps,
              d.frames(), door2 - alarm);
  EXPECT_LE(door2 - alarm, 5124);
}

// Whatever angles the balls bring from the levels before, the route's waits (timed on
// the balls and on the barriers' rhythm) carry the player through; how much of the
// countdown is left depends on where the balls happen to be.
TEST(Level4Route, ReachesTheFinishLineWhereverTheBallsStart) {
  const route::Level level = level4_route_level();
  const std::string text = route::read_source_file("levels/level4/route.txt");
  int runs = 0, in_time = 0;
  long total = 0;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j)
      for (int k = 0; k < 6; ++k) {
        hazards::Balls balls = level4_balls(1.0472f * i, 1.0472f * j, 1.0472f * k);
        hazards::Driver d(level, balls);
        ASSERT_TRUE(d.play(text)) << "angles " << i << ", " << j << ", " << k << ": " << d.failure();
        const long used = frames_at(d, "door 5500 1575", true) + 2 - (frames_at(d, "lever 1 ") - 1);
        ++runs;
        total += used;
        in_time += used <= 5124;
      }
  std::printf("level 4: door 2 in time for %d of %d ball starts, on average %ld frames after the alarm\n",
              in_time, runs, total / runs);
  EXPECT_GT(in_time, 0);
}

// The three ball passages between door 5 and door 14, each wait moved through a whole
// swing with the others kept: the windows a careful player has.
TEST(Level4Route, BallPassagesLeaveWindows) {
  const route::Level level = level4_route_level();
  const char* waits[5] = {"1 304..322", "1 155..310", "3 2..7", "3 1..18", "2 40..56"};
  const int periods[5] = {349, 349, 157, 157, 126};
  auto survives = [&](int which, int phase) {
    std::string w[5];
    for (int i = 0; i < 5; ++i) w[i] = std::string("wait ball ") + waits[i] + "\n";
    if (which >= 0) w[which] = "wait ball " + std::string(waits[which]).substr(0, 2) + std::to_string(phase) + "\n";
    const std::string text = "start 4500 2175 right\nclimb up 2025\n" + w[0] +
                             "climb up 1875\nrun right 5000\ncrouch\n" + w[1] +
                             "getup\nrun right 5050\nclimb down 2025\n" + w[2] +
                             "climb down 2175\nrun left 5000\ncrouch\n" + w[3] +
                             "getup\nrun left 4850\nclimb down 2475\nrun right 5050\nclimb down 2775\n" +
                             w[4] + "run right 5300\nclimb down 3075\n";
    hazards::Driver d(level, level4_balls(0.0f, 0.0f, 0.0f));
    d.skip(1000);
    return d.play(text);
  };
  ASSERT_TRUE(survives(-1, 0));
  int width[5];
  for (int i = 0; i < 5; ++i) {
    width[i] = 0;
    for (int t = 0; t < periods[i]; ++t) width[i] += survives(i, t);
    EXPECT_GE(width[i], 8) << "wait " << waits[i];
  }
  std::printf("level 4 ball windows: ball 1 %d and %d of 349, ball 3 %d and %d of 157, ball 2 %d of 126\n",
              width[0], width[1], width[2], width[3], width[4]);
}

TEST(Level4Route, EveryStandIsAFloorPosition) {
  const route::Level level = level4_route_level();
  route::World w(level);
  auto expect_floor = [&](int x, int y, const std::string& what) {
    SCOPED_TRACE(what + " at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
    EXPECT_EQ(((y % 300) + 300) % 300, 75);
    EXPECT_TRUE(w.cell_at(x + 350, y + 375) == 1 || w.cell_at(x + 399, y + 375) == 1);
    EXPECT_NE(w.cell_at(x + 350, y + 374), 1);
    EXPECT_NE(w.cell_at(x + 399, y + 374), 1);
  };
  expect_floor(level.start_x, level.start_y, "start");
  expect_floor(6500, 1575, "finish line");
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

}  // namespace
