// Level 4's data as the engine receives it: the manifest against what the world draws,
// the tables against the world's pictures and the shipped grid, the save fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/level_definition.h"
#include "engine/level_grid.h"
#include "levels/level4/level4.h"
#include "platform/driver.h"

namespace {

class Level4Data : public ::testing::Test {
 protected:
  // Runs before each test. The tests read level_scenery and the level4 variables, so level 4 is
  // made current first and then reset to its start values, and every test starts from the same
  // state.
  void SetUp() override {
    make_current_level(def);
    reset_to_start_values(def);
  }
  // A reference to the global level_4 definition, so the fixture reads its tables directly.
  const LevelDefinition& def = level_4;

  // Expands each inclusive range first..last into its numbers. Using a set merges repeats, so
  // overlapping ranges {1..3} and {3..5} would give 5 numbers against a summed count of 6.
  std::set<int32_t> manifest() const {
    std::set<int32_t> out;
    for (const NumberRange& r : def.assets.pictures)
      for (int32_t n = r.first; n <= r.last; ++n) out.insert(n);
    return out;
  }
  // Returns the first scenery item with exactly this position and kind, or nullptr if there is
  // none.
  const SceneryItem* item_at(int32_t x, int32_t y, SceneryKind kind) const {
    for (const SceneryItem& it : level_scenery)
      if (it.x == x && it.y == y && it.kind == kind) return &it;
    return nullptr;
  }
};

TEST_F(Level4Data, TheManifestLoadsEveryPictureTheLevelDraws) {
  const std::set<int32_t> loaded = manifest();
  // Both counts must be 339. The summed count matching the set size shows that no picture number
  // is listed twice.
  EXPECT_EQ(def.assets.picture_count(), 339);
  EXPECT_EQ(loaded.size(), 339u);  // no number twice
  // Each range must end before the next one starts, so the ranges are in ascending order and none
  // overlap.
  for (size_t k = 1; k < def.assets.pictures.size(); ++k)
    EXPECT_LT(def.assets.pictures[k - 1].last, def.assets.pictures[k].first);
  for (int32_t n : def.assets.texture_pictures) EXPECT_TRUE(loaded.count(n)) << n;

  // Gathers the pictures the world draws: each fixed item's picture and both pictures of each
  // door. The clock digits come from the 60 numbers starting at digit_zero, because a clock item
  // has no picture field to read them from.
  std::set<int32_t> drawn;
  for (const SceneryItem& it : level_scenery) {
    if (it.kind == SceneryKind::fixed) drawn.insert(it.picture);
    if (it.kind == SceneryKind::door) {
      drawn.insert(it.picture);
      drawn.insert(it.closed_picture);
    }
  }
  for (int32_t n = digit_zero; n < digit_zero + seconds_per_minute; ++n) drawn.insert(n);
  for (int32_t n : drawn) EXPECT_TRUE(loaded.count(n)) << "picture " << n;
  // The key colours: 204 right after its load, the 19 ball frames after all pictures.
  for (const KeyColour& key : def.assets.key_colours)
    for (int32_t k = 0; k < key.count; ++k) EXPECT_TRUE(loaded.count(key.picture + k));
}

// Each clock holds pointers to the countdown variables themselves, so every one of the 30 clocks
// follows level4. After the reset they show digit_zero + 1 and digit_zero + 25, which is 1:25.
TEST_F(Level4Data, TheClocksShowTheStartTimeAndFollowTheCountdown) {
  int clocks = 0;
  for (const SceneryItem& it : level_scenery) {
    if (it.kind != SceneryKind::clock) continue;
    ++clocks;
    EXPECT_EQ(it.minutes, &level4.countdown_minutes);
    EXPECT_EQ(it.seconds, &level4.countdown_seconds);
  }
  EXPECT_EQ(clocks, 30);
  EXPECT_EQ(level4.countdown_minutes, digit_zero + 1);
  EXPECT_EQ(level4.countdown_seconds, digit_zero + 25);
}

TEST_F(Level4Data, EveryDoorRowHasItsDoorPictureShowingItsFlag) {
  EXPECT_EQ(def.doors.size(), 14u);
  for (const DoorEntry& door : def.doors) {
    SCOPED_TRACE(std::to_string(door.stand_x) + ", " + std::to_string(door.stand_y));
    EXPECT_NE(door.action, DoorAction::exit);
    // The door picture sits at the stand plus (325, 150). For example, the stand (5500, 1575)
    // looks for the door at (5825, 1725).
    const int32_t x = door.stand_x + 325, y = door.stand_y + 150;
    if (const SceneryItem* it = item_at(x, y, SceneryKind::door)) {
      ASSERT_EQ(it->flag_count, 1);
      EXPECT_EQ(it->flags[0], door.required_flags[0]);
    } else {
      // Drawn open for good: no lever and no countdown changes its flag.
      EXPECT_NE(item_at(x, y, SceneryKind::fixed), nullptr);
      // A row whose first flag is null passes. Otherwise no lever effect may write that flag.
      for (const LeverEntry& lever : def.levers)
        for (const LeverEffect& e : lever.effects)
          EXPECT_TRUE(!door.required_flags[0] || e.variable != door.required_flags[0]);
      EXPECT_NE(door.required_flags[0], &level4.door_usable[finish_passage_door]);
      EXPECT_NE(door.required_flags[0], &level4.door_usable[finish_passage_back]);
    }
  }
}

// For each row, finds a partner. For a horizontal door the partner stands at x == target on the
// same y. For a vertical door it stands at the same x with y == target + 20. The partner's target
// must then lead back to this row's stand.
TEST_F(Level4Data, PassagesLeadBackAndLiftsJoinTheirStoreys) {
  for (const DoorEntry& d : def.doors) {
    SCOPED_TRACE(std::to_string(d.stand_x) + ", " + std::to_string(d.stand_y));
    const auto back = std::find_if(def.doors.begin(), def.doors.end(), [&](const DoorEntry& e) {
      return d.action == DoorAction::horizontal
                 ? e.stand_x == d.target && e.stand_y == d.stand_y
                 : e.stand_x == d.stand_x && e.stand_y == d.target + 20;
    });
    // ASSERT returns from the whole test, so no rows after a missing partner are checked.
    ASSERT_NE(back, def.doors.end());
    EXPECT_EQ(back->action, d.action);
    EXPECT_EQ(d.action == DoorAction::horizontal ? back->target : back->target + 20,
              d.action == DoorAction::horizontal ? d.stand_x : d.stand_y);
  }
}

// Each lever picture sits at the stand plus (375, 275) and shows the lever_id as its picture. Ids
// above 100 (101 here) expect sound 105, and the others expect 104.
TEST_F(Level4Data, EveryLeverRowHasItsLeverPicture) {
  for (const LeverEntry& lever : def.levers) {
    SCOPED_TRACE(lever.lever_id);
    const SceneryItem* it = item_at(lever.stand_x + 375, lever.stand_y + 275, SceneryKind::lever);
    ASSERT_NE(it, nullptr);
    EXPECT_EQ(it->picture, lever.lever_id);
    EXPECT_EQ(lever.sound, lever.lever_id > 100 ? 105 : 104);
  }
}

TEST_F(Level4Data, EveryBarrierStandsOnItsNozzlesAndBelongsToOneTimer) {
  for (const Barrier& b : def.barriers) {
    SCOPED_TRACE(b.x);
    // The nozzle in the floor strip under the barrier and the one in the ceiling above.
    const int32_t floor_y = b.y + 225, ceiling_y = b.y - 75;
    int nozzles = 0;
    for (const SceneryItem& it : level_scenery)
      if (it.kind == SceneryKind::fixed && it.picture == 122 && it.x == b.x &&
          (it.y == floor_y || it.y == ceiling_y))
        ++nozzles;
    EXPECT_GE(nozzles, 1);
    int timers = 0;
    // std::count also counts repeats inside one member list, so a flag listed twice in one timer
    // gives 2 and fails.
    for (const BarrierGroupTimer& t : def.barrier_timers)
      timers += static_cast<int>(std::count(t.members.begin(), t.members.end(), b.flag));
    EXPECT_EQ(timers, 1);
  }
}

TEST_F(Level4Data, TheSaveLineHoldsFields3To40EachOnce) {
  // Expects 38 distinct pointers with no nullptr, so no variable fills two fields.
  const std::vector<int32_t*> fields = save_fields_of(def.variables);
  ASSERT_EQ(fields.size(), 38u);
  std::set<int32_t*> distinct(fields.begin(), fields.end());
  EXPECT_EQ(distinct.size(), 38u);
  EXPECT_FALSE(distinct.count(nullptr));
  // Nothing the alarm, the countdown's run or the finish keep between frames is saved.
  for (int32_t* v : {&level4.countdown_running, &level4.countdown_tick, &level4.countdown_ended,
                     &level4.alarm_blink_phase, &level4.alarm_blink_counter, &level4.finishing,
                     &level4.finish_music_volume, &level4.barrier_group_a_counter,
                     &level4.barrier_group_b_counter})
    EXPECT_FALSE(distinct.count(v));
}

// Every place a row puts the player is a floor position of the shipped grid: the body
// column free at feet height, solid floor under one of its two probe columns.
TEST_F(Level4Data, EveryStandIsAFloorPositionOfTheGrid) {
  struct Stand {
    std::string what;
    int32_t x, y;
  };
  // These are static because the callback passed to run_scripted captures nothing and can only
  // reach statics. They are reassigned and cleared on each run so entries do not pile up.
  static std::vector<Stand> stands;
  stands = {{"start", def.start_scroll_x, def.start_scroll_y},
            {"finish line", finish_line_x, 1575},
            {"past the line", finish_line_x + 50, 1575}};
  for (const DoorEntry& d : def.doors) {
    stands.push_back({"door", d.stand_x, d.stand_y});
    if (d.action == DoorAction::horizontal) stands.push_back({"door target", d.target, d.stand_y});
    if (d.action == DoorAction::vertical) stands.push_back({"lift target", d.stand_x, d.target + 20});
  }
  for (const LeverEntry& l : def.levers) {
    stands.push_back({"lever " + std::to_string(l.lever_id), l.stand_x, l.stand_y});
    stands.push_back({"lever " + std::to_string(l.lever_id) + " facing left", l.stand_x + 50, l.stand_y});
  }
  static std::vector<std::string> bad;
  bad.clear();
  // The grid is loaded, and cell_at is used, only inside the scripted run.
  driver::ScriptedConfig config;
  config.data_dir = MORVASK_DATA_DIR;
  driver::run_scripted(config, [] {
    load_level_grid(level_4.grid_file);
    for (const Stand& s : stands) {
      // The body spans columns x+350 to x+399. Row y+375 must be solid under at least one column,
      // and row y+374 must be free under both. y must also be 75 mod 300; for example, 1575 =
      // 5·300 + 75.
      const int32_t left = s.x + 350, right = s.x + 399;
      const bool floor = cell_at(left, s.y + 375) == cell_solid || cell_at(right, s.y + 375) == cell_solid;
      const bool free = cell_at(left, s.y + 374) != cell_solid && cell_at(right, s.y + 374) != cell_solid;
      if (s.y % 300 != 75 || !floor || !free)
        bad.push_back(s.what + " at (" + std::to_string(s.x) + ", " + std::to_string(s.y) + ")");
    }
  });
  // gtest evaluates the streamed message only on failure, so bad.front() is only read when bad is
  // non-empty.
  EXPECT_TRUE(bad.empty()) << bad.front();
}

}  // namespace
