// Level 4's save line: the start save of a newly reached level 4, the order of the 40
// fields, and what a death reset brings back before the save is read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/level_definition.h"
#include "levels/level4/level4.h"
#include "save_lines.h"

namespace {

using save_lines::line_of;

using Level4Save = save_lines::LevelStartTest;

TEST_F(Level4Save, ANewlyReachedLevel4WritesItsStartSave) {
  start_level(4, false);
  const std::string line = saved();
  ASSERT_EQ(line.size(), 400u);
  EXPECT_EQ(line.substr(0, 10), "0000005117");
  EXPECT_EQ(line.substr(10, 10), "0000000004");
  // Position, facing, picture; the ball fields (ball_offset_y 400, patrol_phase 1); the
  // 12 door flags; the 8 barriers; the flash and the alarm off; the clocks at 1:25.
  EXPECT_EQ(line, line_of(4, {900, 3075, 1, 421, 0, 0, 0, 0, 0, 400, 0, 0, 0, 1,
                              1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 0, 1,
                              1, 1, 1, 1, 1, 1, 1, 1,
                              0, 0, 137, 161}));
}

TEST_F(Level4Save, FieldsComeBackInTheirOrder) {
  // Every field a distinct value; "Fortsetzen" puts each into its own variable.
  std::vector<int64_t> values;
  for (int k = 3; k <= 40; ++k) values.push_back(1000 + k);
  put(line_of(4, values));
  start_level(4, true);
  const Level4Variables& v = level4;
  std::vector<int64_t> got = {player.scroll_x, player.scroll_y, player.facing_right,
                              player.player_sprite, ball_slots.ball_d_offset,
                              ball_slots.ball_release_1, ball_slots.ball_release_2,
                              v.ball_release_3, ball_slots.ball_offset_x,
                              ball_slots.ball_offset_y, v.drop_offset_1, v.drop_offset_2,
                              v.drop_offset_3, v.patrol_phase};
  for (int k = 1; k <= 12; ++k) got.push_back(v.door_usable[k]);
  // Barriers 7 and 8 come first, then 1 to 5, then 6; the flash before the alarm.
  for (int k : {7, 8, 1, 2, 3, 4, 5, 6}) got.push_back(v.barrier_on[k]);
  for (int32_t x : {v.alarm_flash_alpha, v.alarm_active, v.countdown_minutes, v.countdown_seconds})
    got.push_back(x);
  EXPECT_EQ(got, values);
  // Nothing unsaved comes from the line.
  EXPECT_EQ(v.countdown_running + v.countdown_ended + v.finishing, 0);
  EXPECT_EQ(v.finish_music_volume, 100);
}

TEST(Level4Reset, ADeathResetRestoresTheStartValuesButNotTheBalls) {
  make_current_level(level_4);
  reset_to_start_values(level_4);
  Level4Variables& v = level4;
  v.alarm_active = v.alarm_blink_phase = v.countdown_running = v.countdown_ended = 1;
  v.alarm_flash_alpha = 50;
  v.countdown_minutes = v.countdown_seconds = digit_zero;
  v.barrier_group_a_counter = 33;
  v.barrier_group_b_counter = 77;
  v.barrier_on[7] = 0;
  v.door_usable[finish_passage_door] = v.door_usable[finish_passage_back] = 0;
  v.finishing = 1;
  v.finish_music_volume = 12;
  for (int k = 0; k < 3; ++k) session.ball_angle[k] = 1.5f + k;
  reset_to_start_values(level_4);
  EXPECT_EQ(v.alarm_active + v.alarm_blink_phase + v.countdown_running + v.countdown_ended, 0);
  EXPECT_EQ(v.alarm_flash_alpha, 0);
  EXPECT_EQ(v.countdown_minutes, digit_zero + 1);
  EXPECT_EQ(v.countdown_seconds, digit_zero + 25);
  EXPECT_EQ(v.barrier_group_a_counter + v.barrier_group_b_counter, 0);
  EXPECT_EQ(v.barrier_on[7], 1);
  EXPECT_EQ(v.door_usable[finish_passage_door] + v.door_usable[finish_passage_back], 2);
  EXPECT_EQ(v.finishing, 0);
  EXPECT_EQ(v.finish_music_volume, 100);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(session.ball_angle[k], 1.5f + k);
}

}  // namespace
