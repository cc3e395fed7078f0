// Level 1's balls as the engine moves them: the released balls D and E, the swinging
// balls A, B and C.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "engine/tension_music.h"
#include "engine/hazards.h"
#include "engine/level_definition.h"
#include "engine/world_draw.h"
#include "levels/level1/level1.h"

namespace {

class Level1Balls : public ::testing::Test {
 protected:
  void SetUp() override {
    make_current_level(level_1);
    reset_to_start_values(level_1);
    player.scroll_x = 0;  // screen positions are world positions
    player.scroll_y = 0;
  }
  // Returns a reference into level_1.balls, so its fields can be read after later update_balls
  // calls.
  const HazardBall& ball(int index) const { return level_1.balls[index]; }
};

// Indices into level_1.balls in the definition's order: A, D, E, B, C.
constexpr int ball_a = 0, ball_d = 1, ball_e = 2, ball_b = 3, ball_c = 4;

TEST_F(Level1Balls, BallDRolls520FramesAndRestsOnePixelFurther) {
  EXPECT_EQ(ball_screen_position(ball(ball_d)).x, 2100);
  EXPECT_EQ(ball_screen_position(ball(ball_d)).y, 1500);
  // Setting the release flag starts ball D; the music is set to 2 so the test can see the rest of
  // the ball change it to 3.
  ball_slots.ball_release_2 = 1;
  tension_music.music_state = 2;
  int moving = 0;
  // Counts the frames in which the offset grows by exactly 5; the first frame with any other
  // change ends the loop. 520 frames of 5 give 2600, and the last frame adds 1 more, giving 2601
  // and x = 2100 + 2601 = 4701.
  for (;;) {
    const int32_t before = ball_slots.ball_d_offset;
    update_balls();
    if (ball_slots.ball_d_offset != before + 5) break;
    ++moving;
    ASSERT_EQ(tension_music.music_state, 2) << "frame " << moving;
  }
  EXPECT_EQ(moving, 520);
  EXPECT_EQ(ball_slots.ball_d_offset, 2601);
  EXPECT_EQ(tension_music.music_state, 3);
  EXPECT_EQ(ball_screen_position(ball(ball_d)).x, 4701);
  EXPECT_EQ(ball_screen_position(ball(ball_d)).y, 1500);
  // At rest it stays, and does not end the tension music a second time.
  tension_music.music_state = 2;
  // Once resting, further updates leave the offset as it is and do not move the music from 2 to 3
  // again.
  for (int k = 0; k < 300; ++k) update_balls();
  EXPECT_EQ(ball_slots.ball_d_offset, 2601);
  EXPECT_EQ(tension_music.music_state, 2);
}

TEST_F(Level1Balls, BallEDrops40FramesRolls117AndRests) {
  EXPECT_EQ(ball_screen_position(ball(ball_e)).x, 1100);
  EXPECT_EQ(ball_screen_position(ball(ball_e)).y, 2200);
  // This flag releases ball E, not ball D.
  ball_slots.ball_release_1 = 1;
  tension_music.music_state = 2;
  int dropping = 0, rolling = 0;
  // A frame where y grows by 5 and x stays the same is a drop, and one where x grows by 6 and y
  // stays the same is a roll. 40 drops give y = 200, and 117 rolls give 702, plus 1 on the final
  // frame for 703.
  for (;;) {
    const int32_t x = ball_slots.ball_offset_x, y = ball_slots.ball_offset_y;
    update_balls();
    if (ball_slots.ball_offset_y == y + 5 && ball_slots.ball_offset_x == x) {
      // All drop frames must come before the first roll.
      ASSERT_EQ(rolling, 0);
      ++dropping;
    } else if (ball_slots.ball_offset_x == x + 6 && ball_slots.ball_offset_y == y) {
      ++rolling;
    } else {
      break;
    }
  }
  EXPECT_EQ(dropping, 40);
  EXPECT_EQ(rolling, 117);
  EXPECT_EQ(ball_slots.ball_offset_x, 703);
  EXPECT_EQ(ball_slots.ball_offset_y, 200);
  EXPECT_EQ(tension_music.music_state, 3);
  EXPECT_EQ(ball_screen_position(ball(ball_e)).x, 1803);
  EXPECT_EQ(ball_screen_position(ball(ball_e)).y, 2400);
}

TEST_F(Level1Balls, WaitingBallsStayAtTheirStart) {
  // 700 frames is longer than ball D's 521 frames of motion, but with neither release flag set
  // nothing moves and the music stays 0.
  for (int k = 0; k < 700; ++k) update_balls();
  EXPECT_EQ(ball_slots.ball_d_offset, 0);
  EXPECT_EQ(ball_slots.ball_offset_x, 0);
  EXPECT_EQ(ball_slots.ball_offset_y, 0);
  EXPECT_EQ(tension_music.music_state, 0);
}

struct Swing {
  int ball;
  int x_low, x_high, y_low, y_high;
  int period;  // frames of one full swing, rounded up
};

TEST_F(Level1Balls, SwingingBallsSwingBetweenTheirEndPoints) {
  const Swing swings[] = {
      {ball_a, 3850, 4350, 2050, 2450, 126},
      {ball_b, 3600, 4000, 2550, 2750, 158},
      {ball_c, 5400, 5700, 2700, 2700, 90},
  };
  for (const Swing& s : swings) {
    SCOPED_TRACE(s.ball);
    // Each ball starts from the start values, because the previous ball's loop has advanced all
    // the angles.
    reset_to_start_values(level_1);
    player.scroll_x = 0;
    player.scroll_y = 0;
    int min_x = INT_MAX, max_x = INT_MIN, min_y = INT_MAX, max_y = INT_MIN;
    const HazardBall& b = ball(s.ball);
    for (int k = 0; k < s.period; ++k) {
      const ScreenPoint p = ball_screen_position(b);
      min_x = std::min(min_x, p.x);
      max_x = std::max(max_x, p.x);
      min_y = std::min(min_y, p.y);
      max_y = std::max(max_y, p.y);
      // The swing is a straight line through the centre.
      if (b.amplitude_y != 0) {
        const double along_x = double(p.x - b.centre_x) / b.amplitude_x;
        const double along_y = double(p.y - b.centre_y) / b.amplitude_y;
        // The tolerance allows for rounding to whole pixels. For ball B's 200-pixel y span, half a
        // pixel is 0.005 of its amplitude on each axis.
        EXPECT_NEAR(along_x, along_y, 0.011) << "frame " << k;
      }
      update_balls();
    }
    EXPECT_EQ(min_x, s.x_low);
    EXPECT_EQ(max_x, s.x_high);
    EXPECT_EQ(min_y, s.y_low);
    EXPECT_EQ(max_y, s.y_high);
  }
}

TEST_F(Level1Balls, BarriersAreTheThreeFlags) {
  const auto barriers = level_1.barriers;
  ASSERT_EQ(barriers.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(barriers[k].x, 4500 + 100 * k);
    EXPECT_EQ(barriers[k].y, 2300);
    // The barrier flags are barrier_on[1..3], and all of them start at 1.
    EXPECT_EQ(barriers[k].flag, &level1.barrier_on[k + 1]);
    EXPECT_EQ(*barriers[k].flag, 1);
  }
}

}  // namespace
