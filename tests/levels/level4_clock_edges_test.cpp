// Level 4's countdown step on the clocks a save can hold: the digit pictures 136..195
// step as the clocks show them, down to 0:00 and never below; any other value (the
// save line's fields take any 32-bit value) leaves the clocks standing.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/level_definition.h"
#include "levels/level4/level4.h"

namespace {

constexpr int32_t last_digit = digit_zero + seconds_per_minute - 1;  // 59

struct ClockCase {
  const char* what;
  int32_t minutes, seconds;            // before the step
  int32_t minutes_after, seconds_after;
  bool ends;                           // the step ends the countdown (0:00)
};

TEST(Level4Clocks, AStepMovesOnlyClocksThatShowDigits) {
  const ClockCase cases[] = {
      {"1:25", digit_zero + 1, digit_zero + 25, digit_zero + 1, digit_zero + 24, false},
      {"1:00", digit_zero + 1, digit_zero, digit_zero, last_digit, false},
      {"59:59", last_digit, last_digit, last_digit, last_digit - 1, false},
      {"0:01", digit_zero, digit_zero + 1, digit_zero, digit_zero, true},
      {"0:00 again", digit_zero, digit_zero, digit_zero, digit_zero, true},
      {"seconds at -2^31", digit_zero + 1, INT32_MIN, digit_zero + 1, INT32_MIN, false},
      {"minutes at -2^31, seconds 0", INT32_MIN, digit_zero, INT32_MIN, digit_zero, false},
      {"seconds at 2^31 - 1", digit_zero + 1, INT32_MAX, digit_zero + 1, INT32_MAX, false},
      {"seconds above 59", digit_zero + 1, last_digit + 1, digit_zero + 1, last_digit + 1, false},
      {"minutes above 59", last_digit + 1, digit_zero + 5, last_digit + 1, digit_zero + 5, false},
      {"minutes one below 0", digit_zero - 1, digit_zero, digit_zero - 1, digit_zero, false},
  };
  make_current_level(level_4);
  for (const ClockCase& c : cases) {
    SCOPED_TRACE(c.what);
    reset_to_start_values(level_4);
    Level4Variables& v = level4;
    v.alarm_active = 1;
    v.countdown_running = 1;
    v.countdown_tick = 60;  // the step falls due in this frame
    v.countdown_minutes = c.minutes;
    v.countdown_seconds = c.seconds;
    update_alarm_and_countdown();
    EXPECT_EQ(v.countdown_minutes, c.minutes_after);
    EXPECT_EQ(v.countdown_seconds, c.seconds_after);
    EXPECT_EQ(v.countdown_tick, 0);
    EXPECT_EQ(v.countdown_running, c.ends ? 0 : 1);
    EXPECT_EQ(v.door_usable[finish_passage_door], c.ends ? 0 : 1);
  }
}

}  // namespace
