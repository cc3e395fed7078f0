// Level 3's definition: the start save a newly reached level 3 writes, the field order
// of its save line, the stands of its doors and levers on the shipped grid, the loading
// manifest, and the barrier switches, which can never shut the way to lever 11.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <queue>
#include <set>
#include <string>
#include <vector>

#include "engine/level_definition.h"
#include "engine/level_grid.h"
#include "engine/levers.h"
#include "levels/level3/level3.h"
#include "platform/driver.h"
#include "save_lines.h"
#include "shell/save_file.h"

namespace fs = std::filesystem;

namespace {

constexpr int field_count = 61;

using save_lines::line_of;

using Level3Save = save_lines::LevelStartTest;

TEST_F(Level3Save, NewlyReachedLevelWritesItsStartSave) {
  start_level(3, false);
  const std::string line = saved();
  ASSERT_EQ(line.size(), 610u);
  EXPECT_EQ(line.substr(0, 10), "0000002940");
  EXPECT_EQ(line.substr(10, 10), "0000000003");
  // Position, facing, picture; ball_d_offset, the three releases, the patrol ball's
  // offsets, the three drops and its phase; the 36 door flags (6 and 7 shut); the five
  // barriers; the four locks.
  std::vector<int64_t> fields = {800, 1275, 1, 421, 0, 0, 0, 0, 0, 400, 0, 0, 0, 1};
  for (int k = 1; k <= 36; ++k) fields.push_back(k == 6 || k == 7 ? 0 : 1);
  for (int k = 1; k <= 5; ++k) fields.push_back(1);
  for (int k = 1; k <= 4; ++k) fields.push_back(0);
  EXPECT_EQ(line, line_of(3, fields));
}

TEST_F(Level3Save, FieldsComeBackInTheirOrder) {
  // Every field a distinct value; "Fortsetzen" puts each into its own variable.
  std::vector<int64_t> values;
  for (int k = 3; k <= field_count; ++k) values.push_back(1000 + k);
  put(line_of(3, values));
  start_level(3, true);
  std::vector<int64_t> got = {player.scroll_x,           player.scroll_y,
                              player.facing_right,       player.player_sprite,
                              ball_slots.ball_d_offset,  ball_slots.ball_release_1,
                              ball_slots.ball_release_2, level3.ball_release_3,
                              ball_slots.ball_offset_x,  ball_slots.ball_offset_y,
                              level3.drop_offset_1,      level3.drop_offset_2,
                              level3.drop_offset_3,      level3.patrol_phase};
  for (int k = 1; k <= 36; ++k) got.push_back(level3.door_usable[k]);
  for (int k = 1; k <= 5; ++k) got.push_back(level3.barrier_on[k]);
  for (int k = 1; k <= 4; ++k) got.push_back(level3.lock_flags[k]);
  EXPECT_EQ(got, values);
  // Nothing unsaved comes from the line.
  EXPECT_EQ(level3.status_blink_phase, 0);
  EXPECT_EQ(level3.save_blocked, 0);
}

// ---- Stands on the shipped grid ---------------------------------------------------------

// A floor position: scroll_y on a storey's floor, a solid cell under the body column and
// none in it at the feet.
::testing::AssertionResult floor_position(int32_t x, int32_t y) {
  if (((y % 300) + 300) % 300 != 75) return ::testing::AssertionFailure() << "not a storey";
  const bool under = cell_at(x + 350, y + 375) == cell_solid || cell_at(x + 399, y + 375) == cell_solid;
  const bool free = cell_at(x + 350, y + 374) != cell_solid && cell_at(x + 399, y + 374) != cell_solid;
  if (under && free) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << (under ? "a wall at the feet" : "no floor");
}

TEST(Level3Stands, EveryStandIsAFloorPosition) {
  driver::ScriptedConfig config;
  config.data_dir = MORVASK_DATA_DIR;
  config.max_frames = 1;
  driver::run_scripted(config, [] { load_level_grid(level_3.grid_file); });
  const LevelDefinition& level = level_3;
  EXPECT_TRUE(floor_position(level.start_scroll_x, level.start_scroll_y)) << "start";
  for (size_t k = 0; k < level.doors.size(); ++k) {
    const DoorEntry& d = level.doors[k];
    EXPECT_TRUE(floor_position(d.stand_x, d.stand_y)) << "door row " << k + 1;
    if (d.action == DoorAction::horizontal) {
      EXPECT_TRUE(floor_position(d.target, d.stand_y)) << "door row " << k + 1 << " target";
    }
    if (d.action == DoorAction::vertical) {
      EXPECT_TRUE(floor_position(d.stand_x, d.target + 20)) << "lift row " << k + 1 << " target";
    }
  }
  for (const LeverEntry& l : level.levers) {
    EXPECT_TRUE(floor_position(l.stand_x, l.stand_y)) << "lever " << l.lever_id << " right";
    EXPECT_TRUE(floor_position(l.stand_x + 50, l.stand_y)) << "lever " << l.lever_id << " left";
  }
}

// ---- The loader's manifest --------------------------------------------------------------

TEST(Level3Assets, ManifestLoadsWhatTheLevelDraws) {
  const AssetManifest& a = level_3.assets;
  EXPECT_EQ(a.picture_count(), 277);
  std::set<int32_t> pictures;
  int32_t previous = 0;
  for (const NumberRange& r : a.pictures)
    for (int32_t n = r.first; n <= r.last; ++n) {
      EXPECT_GT(n, previous) << "ascending";
      previous = n;
      pictures.insert(n);
      EXPECT_TRUE(fs::exists(fs::path(MORVASK_DATA_DIR) / "Grafiken" / (std::to_string(n) + ".png")))
          << n;
    }
  for (int32_t n : a.texture_pictures) EXPECT_TRUE(pictures.count(n)) << n;
  for (int32_t n : a.sounds)
    EXPECT_TRUE(fs::exists(fs::path(MORVASK_DATA_DIR) / "Sounds" / (std::to_string(n) + ".ogg"))) << n;
  // Everything the world draws is loaded.
  make_current_level(level_3);
  for (const SceneryItem& item : level_scenery) {
    if (item.kind == SceneryKind::lever) continue;
    EXPECT_TRUE(pictures.count(item.picture)) << item.picture;
    if (item.kind == SceneryKind::door) { EXPECT_TRUE(pictures.count(item.closed_picture)); }
  }
}

// ---- The barrier switches ---------------------------------------------------------------

using Barriers = std::array<int32_t, 6>;  // [1..5]

// The barrier states the switch levers reach from the start, each with the states
// reachable from it, by applying the levers' own effects.
std::set<Barriers> reachable_from(const Barriers& from) {
  std::set<Barriers> seen{from};
  std::queue<Barriers> open;
  open.push(from);
  while (!open.empty()) {
    const Barriers state = open.front();
    open.pop();
    for (const LeverEntry& lever : level_3.levers) {
      for (const LeverEffect& effect : lever.effects) {
        if (effect.kind != LeverEffectKind::flip_group) continue;
        std::copy(state.begin(), state.end(), level3.barrier_on);
        flip_group(effect.variable, effect.members);
        Barriers next;
        std::copy(level3.barrier_on, level3.barrier_on + 6, next.begin());
        if (seen.insert(next).second) open.push(next);
      }
    }
  }
  return seen;
}

TEST(Level3Barriers, SwitchesAlwaysLeaveAWayToAllOff) {
  const Barriers all_on{0, 1, 1, 1, 1, 1}, all_off{0, 0, 0, 0, 0, 0};
  const std::set<Barriers> states = reachable_from(all_on);
  EXPECT_EQ(states.size(), 22u);
  for (const Barriers& state : states) EXPECT_TRUE(reachable_from(state).count(all_off));
}

}  // namespace
