// Level 2's data as the engine receives it: the definition, the manifest, the start
// values, the save line, the door pictures and pairs, the barrier rows and the balls'
// paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/hazards.h"
#include "engine/level_definition.h"
#include "levels/level2/level2.h"
#include "platform/driver.h"
#include "save_lines.h"
#include "shell/save_file.h"

namespace {

const LevelDefinition& def = level_2;

class Level2Data : public ::testing::Test {
 protected:
  void SetUp() override {
    make_current_level(def);
    reset_to_start_values(def);
  }
};

// ---- Definition and manifest ----------------------------------------------------------

TEST_F(Level2Data, ScalarFields) {
  EXPECT_EQ(def.level_number, 2);
  EXPECT_STREQ(def.grid_file, "Levels\\2.mvk");
  EXPECT_EQ(def.start_scroll_x, 800);
  EXPECT_EQ(def.start_scroll_y, 1575);
  EXPECT_EQ(def.music_sound, 107);
  EXPECT_EQ(std::vector<int32_t>(def.escape_stop_sounds.begin(), def.escape_stop_sounds.end()),
            (std::vector<int32_t>{101, 104, 105, 107}));
  EXPECT_EQ(def.darkness_alpha, 150);
  // The float32 values nearest 0.05 and 0.02; ball_angle[2] is not stepped.
  EXPECT_EQ(def.angle_step_count, 2);
  EXPECT_EQ(def.angle_steps[0], static_cast<float>(0.05));
  EXPECT_EQ(def.angle_steps[1], static_cast<float>(0.02));
  EXPECT_EQ(def.hooks.after_barrier_draw, &update_barrier_timers);
  EXPECT_EQ(def.hooks.after_start_values, nullptr);
  EXPECT_EQ(def.hooks.after_passages, nullptr);
  EXPECT_EQ(def.hooks.after_falls, nullptr);
  EXPECT_EQ(def.hooks.before_death_reset, nullptr);
  EXPECT_EQ(def.hooks.extra_overlay, nullptr);
  EXPECT_EQ(def.hooks.movement_lock, nullptr);
  EXPECT_TRUE(def.closed_after_passage.empty());
  EXPECT_EQ(def.level_end.next_screen, nullptr);
  EXPECT_EQ(def.level_end.next_level, 3);
  ASSERT_FALSE(def.doors.empty());
  EXPECT_EQ(def.doors[0].action, DoorAction::exit);
  EXPECT_EQ(def.doors[0].stand_x, level_2_exit_x);
  EXPECT_EQ(def.doors[0].stand_y, level_2_exit_y);
}

TEST_F(Level2Data, ManifestLoadsThe283PicturesInOrder) {
  std::vector<int32_t> listed;
  for (const NumberRange& r : def.assets.pictures)
    for (int32_t n = r.first; n <= r.last; ++n) listed.push_back(n);
  EXPECT_EQ(def.assets.picture_count(), 283);
  EXPECT_EQ(listed.size(), 283u);
  EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
  EXPECT_EQ(std::adjacent_find(listed.begin(), listed.end()), listed.end());
  const std::set<int32_t> have(listed.begin(), listed.end());
  // The ends of every listed range, and the numbers just outside them.
  for (int32_t n : {100, 124, 126, 135, 196, 200, 202, 205, 207, 209, 246, 351, 352, 359, 370,
                    376, 392, 394, 396, 403, 404, 421, 520, 525, 608, 1000})
    EXPECT_TRUE(have.count(n)) << n;
  for (int32_t n : {99, 125, 136, 195, 201, 203, 204, 208, 247, 350, 353, 358, 360, 369, 377,
                    391, 395, 397, 402, 405, 420, 521, 524, 609, 999})
    EXPECT_FALSE(have.count(n)) << n;
  EXPECT_EQ(std::vector<int32_t>(def.assets.texture_pictures.begin(),
                                 def.assets.texture_pictures.end()),
            (std::vector<int32_t>{123, 124, 376}));
  EXPECT_EQ(std::vector<int32_t>(def.assets.sounds.begin(), def.assets.sounds.end()),
            (std::vector<int32_t>{101, 104, 105, 107}));
}

TEST_F(Level2Data, KeyColours) {
  ASSERT_EQ(def.assets.key_colours.size(), 2u);
  const KeyColour& poster = def.assets.key_colours[0];  // set before 205 is loaded
  EXPECT_EQ(poster.picture, 202);
  EXPECT_EQ(poster.count, 1);
  EXPECT_EQ(poster.colour, 255 + 256 * 100 + 65536 * 200);
  EXPECT_EQ(poster.time, KeyColourTime::right_after_its_load);
  const KeyColour& balls = def.assets.key_colours[1];
  EXPECT_EQ(balls.picture, 101);
  EXPECT_EQ(balls.count, 19);
  EXPECT_EQ(balls.colour, 248 + 256 * 177 + 65536 * 248);
  EXPECT_EQ(balls.time, KeyColourTime::after_all_pictures);
}

// ---- Start values ---------------------------------------------------------------------

constexpr int32_t door_starts[12] = {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1};  // [1..11]

TEST_F(Level2Data, StartValuesComeBackAtEveryReset) {
  for (int32_t& flag : level2.door_usable) flag = 7;
  for (int32_t& flag : level2.barrier_on) flag = 7;
  level2.start_door_usable = 1;
  level2.barrier_timer = 55;
  level2.patrol_phase = 2;
  ball_slots.ball_offset_x = 400;
  ball_slots.ball_offset_y = 120;
  for (float& a : session.ball_angle) a = 3.5f;
  reset_to_start_values(def);
  for (int k = 1; k <= 11; ++k) EXPECT_EQ(level2.door_usable[k], door_starts[k]) << "door " << k;
  for (int k = 1; k <= 13; ++k) EXPECT_EQ(level2.barrier_on[k], 1) << "barrier_on " << k;
  EXPECT_EQ(level2.start_door_usable, 0);
  EXPECT_EQ(level2.barrier_timer, 0);
  EXPECT_EQ(level2.patrol_phase, 1);
  EXPECT_EQ(ball_slots.ball_offset_x, 0);
  EXPECT_EQ(ball_slots.ball_offset_y, 0);
  for (float a : session.ball_angle) EXPECT_EQ(a, 0.0f);
  EXPECT_EQ(session.ball_frame_counter, 202);
  EXPECT_EQ(player.scroll_x, 800);
  EXPECT_EQ(player.scroll_y, 1575);
  EXPECT_EQ(player.facing_right, 1);
  EXPECT_EQ(player.player_sprite, 421);
}

// ---- The save line --------------------------------------------------------------------

// A save line for level 2 from the values of fields 3..37.
std::string line_of(const std::vector<int64_t>& values) { return save_lines::line_of(2, values); }

// The variables of fields 3..37 in their order.
std::vector<int32_t*> fields_in_order() {
  std::vector<int32_t*> fields = {&player.scroll_x,           &player.scroll_y,
                                  &player.facing_right,       &player.player_sprite,
                                  &ball_slots.ball_d_offset,  &ball_slots.ball_release_1,
                                  &ball_slots.ball_release_2, &ball_slots.ball_offset_x,
                                  &ball_slots.ball_offset_y,  &level2.patrol_phase,
                                  &level2.door_usable[1],     &level2.start_door_usable};
  for (int k = 2; k <= 11; ++k) fields.push_back(&level2.door_usable[k]);
  for (int k = 1; k <= 13; ++k) fields.push_back(&level2.barrier_on[k]);
  return fields;
}

using Level2Save = save_lines::SaveFolderTest;

void start_fresh() {
  make_current_level(def);
  reset_to_start_values(def);
}

TEST_F(Level2Save, StartSave) {
  run([] {
    start_fresh();
    write_save_file(2, level_save_fields);
  });
  const std::string line = saved();
  ASSERT_EQ(line.size(), 370u);
  EXPECT_EQ(line.substr(0, 20), "00000028220000000002");
  // Position, facing, picture; the five ball slots; patrol_phase; the exit and the start
  // door; doors 2..11 (door 10 shut); the 13 barrier flags.
  EXPECT_EQ(line, line_of({800, 1575, 1, 421, 0, 0, 0, 0, 0, 1, 0, 0,
                           1, 1, 1, 1, 1, 1, 1, 1, 0, 1,
                           1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
}

TEST_F(Level2Save, FieldsComeBackInTheirOrder) {
  // Every field a distinct value; a continue read puts each into its own variable, and
  // a write gives the same line back (the three ball slots level 2 does not use pass
  // through unchanged).
  std::vector<int64_t> values;
  for (int k = 3; k <= 37; ++k) values.push_back(1000 + k);
  put(line_of(values));
  static std::vector<int32_t> got;
  got.clear();
  run([] {
    start_fresh();
    read_save_file(2, level_save_fields);
    for (int32_t* v : fields_in_order()) got.push_back(*v);
    write_save_file(2, level_save_fields);
  });
  ASSERT_EQ(got.size(), values.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], values[i]) << "field " << i + 3;
  EXPECT_EQ(saved(), line_of(values));
}

// ---- Doors --------------------------------------------------------------------------

TEST_F(Level2Data, DoorPicturesShowTheStartFlags) {
  // Every row's item shows 130 open, 131 shut: the exit and door 10 shut at the start.
  // (Where the items stand and which flag each shows: the world test.)
  int shut = 0;
  for (const SceneryItem& it : level_scenery) {
    if (it.kind != SceneryKind::door || it.picture != 130) continue;
    ASSERT_EQ(it.flag_count, 1);
    EXPECT_EQ(it.current_picture(), *it.flags[0] ? 130 : 131);
    shut += *it.flags[0] == 0;
  }
  EXPECT_EQ(shut, 2);
  // The twelfth door item is the start door's, on a flag no row uses: shut for good.
  const SceneryItem& start_door = level_scenery.at(1378 - 1);
  ASSERT_EQ(start_door.kind, SceneryKind::door);
  EXPECT_EQ(start_door.flags[0], &level2.start_door_usable);
  EXPECT_EQ(start_door.current_picture(), 205);
  EXPECT_EQ(start_door.x - 325, def.start_scroll_x);
  for (const DoorEntry& door : def.doors)
    for (int32_t* flag : door.required_flags) EXPECT_NE(flag, &level2.start_door_usable);
}

TEST_F(Level2Data, PartnerDoorsLeadBackToEachOther) {
  // Every passage ends at the stand of another row that leads back (a lift lands 20
  // pixels above the floor it serves).
  for (const DoorEntry& door : def.doors) {
    if (door.action == DoorAction::exit) continue;
    SCOPED_TRACE(std::to_string(door.stand_x) + ", " + std::to_string(door.stand_y));
    const bool lift = door.action == DoorAction::vertical;
    const int32_t x = lift ? door.stand_x : door.target;
    const int32_t y = lift ? door.target + 20 : door.stand_y;
    const auto back = std::find_if(def.doors.begin(), def.doors.end(), [&](const DoorEntry& d) {
      return d.stand_x == x && d.stand_y == y && d.action == door.action;
    });
    ASSERT_NE(back, def.doors.end());
    EXPECT_EQ(lift ? back->target + 20 : back->target, lift ? door.stand_y : door.stand_x);
  }
}

// ---- Barriers and balls ---------------------------------------------------------------

TEST_F(Level2Data, BarrierRowsAndTheTimedGroup) {
  // Barrier k's flag: barriers 6 and 7 use [10] and [11], barriers 8..11 use [6]..[9];
  // barrier 12 (lever 2's) uses [13]; [12] belongs to no barrier.
  const int flags[12] = {1, 2, 3, 4, 5, 10, 11, 6, 7, 8, 9, 13};
  ASSERT_EQ(def.barriers.size(), 12u);
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE("barrier " + std::to_string(i + 1));
    const Barrier& b = def.barriers[i];
    EXPECT_EQ(b.flag, &level2.barrier_on[flags[i]]);
    EXPECT_EQ(b.x, i < 7 ? 1900 + 50 * i : i < 11 ? 2600 + 50 * (i - 7) : 3700);
    EXPECT_EQ(b.y, i < 11 ? 2300 : 3200);
    // Its nozzle stands 225 pixels below it.
    EXPECT_TRUE(std::any_of(level_scenery.begin(), level_scenery.end(), [&](const SceneryItem& s) {
      return s.picture == 122 && s.x == b.x && s.y == b.y + 225;
    }));
  }
  ASSERT_EQ(def.barrier_timers.size(), 1u);
  const BarrierGroupTimer& timer = def.barrier_timers[0];
  EXPECT_EQ(timer.counter, &level2.barrier_timer);
  EXPECT_EQ(timer.limit, 100);
  EXPECT_EQ(timer.key, &level2.barrier_on[1]);
  const int members[12] = {1, 2, 3, 4, 5, 10, 11, 12, 6, 7, 8, 9};
  ASSERT_EQ(timer.members.size(), 12u);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(timer.members[i], &level2.barrier_on[members[i]]) << i;
}

struct Extent {
  int32_t min_x = INT32_MAX, max_x = INT32_MIN, min_y = INT32_MAX, max_y = INT32_MIN;
};

TEST_F(Level2Data, SwingingBallsSwingBetweenTheirEndPoints) {
  player.scroll_x = 0;  // screen positions are world positions
  player.scroll_y = 0;
  // One full swing of each angle, sampled finely.
  Extent seen[5];
  for (int step = 0; step <= 1000; ++step) {
    const float a = static_cast<float>(2 * M_PI * step / 1000);
    session.ball_angle[0] = session.ball_angle[1] = a;
    for (int ball : {0, 1, 2, 4}) {
      const ScreenPoint at = ball_screen_position(def.balls[ball]);
      Extent& e = seen[ball];
      e.min_x = std::min(e.min_x, at.x), e.max_x = std::max(e.max_x, at.x);
      e.min_y = std::min(e.min_y, at.y), e.max_y = std::max(e.max_y, at.y);
    }
  }
  struct Path {
    int ball;
    Extent want;
  };
  const Path paths[] = {
      {0, {4500, 4500, 1775, 2575}},  // ball 1, up and down the hall
      {1, {4750, 4750, 1775, 2575}},  // ball 2
      {2, {4250, 4950, 2675, 2675}},  // ball 3, across the hall's bottom
      {4, {1800, 3600, 3265, 3265}},  // ball 5, along the bottom corridor
  };
  for (const Path& p : paths) {
    SCOPED_TRACE("ball " + std::to_string(p.ball + 1));
    EXPECT_EQ(seen[p.ball].min_x, p.want.min_x);
    EXPECT_EQ(seen[p.ball].max_x, p.want.max_x);
    EXPECT_EQ(seen[p.ball].min_y, p.want.min_y);
    EXPECT_EQ(seen[p.ball].max_y, p.want.max_y);
  }
  // Ball 5 follows the other angle.
  session.ball_angle[0] = 0.0f;
  session.ball_angle[1] = static_cast<float>(M_PI / 2);
  EXPECT_EQ(ball_screen_position(def.balls[4]).x, 3600);
  EXPECT_EQ(ball_screen_position(def.balls[0]).y, 2175);
  // The patrol ball starts at its base, the rectangle's top-left corner.
  EXPECT_EQ(def.balls[3].motion, BallMotion::patrol_ball);
  EXPECT_EQ(ball_screen_position(def.balls[3]).x, 4250);
  EXPECT_EQ(ball_screen_position(def.balls[3]).y, 2975);
}

}  // namespace
