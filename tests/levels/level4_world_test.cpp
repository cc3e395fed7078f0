// Level 4's world as drawn: the item list its runs expand to, and the lighting list.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/scenery.h"
#include "level3_4_world_check.h"
#include "levels/level4/world.h"
#include "scenery_items.h"

namespace {

using namespace world_check;

// Rebuilds the flat item list from the runs, without a variable binder, for each test that calls
// it.
std::vector<SceneryItem> level4_items() { return scenery_items(level4_scenery_runs()); }

// The kinds add up: 1477 fixed + 5 doors + 4 levers + 30 clocks = 1516 items. Each clock draws two
// pictures, which gives 1516 + 30 = 1546 pictures.
TEST(Level4World, ItemCountsByKind) {
  const std::vector<SceneryItem> items = level4_items();
  const SceneryCounts c = count_scenery(items);
  EXPECT_EQ(c.total(), 1516);
  EXPECT_EQ(c.fixed_opaque + c.fixed_keyed, 1477);
  EXPECT_EQ(c.door, 5);
  EXPECT_EQ(c.lever, 4);
  EXPECT_EQ(c.clock, 30);
  // a clock draws two pictures
  EXPECT_EQ(c.total() + c.clock, 1546);
  std::set<int32_t> levers;
  for (const SceneryItem& item : items)
    if (item.kind == SceneryKind::lever) levers.insert(item.picture);
  // Only four lever pictures exist, 1, 2, 3 and 101.
  EXPECT_EQ(levers, (std::set<int32_t>{1, 2, 3, 101}));
}

TEST(Level4World, EveryRunStartsAndEndsWhereTheLevelPutsIt) {
  // Each row names a 1-based item range and three positions. For single-item rows the three
  // positions match. In row 1..7 the positions 500, 1500 and 6500 fit seven items spaced 1000
  // apart. The ranges follow one another without gaps from item 1 to item 1516.
  const std::vector<RunEnds> rows{
      {1, 7, P(120), 500, 950, 1500, 950, P(120), 6500, 950, O},
      {8, 128, P(393), 500, 3500, 600, 3500, P(393), 6000, 3400, O},
      {129, 173, P(248), 500, 3200, 500, 3300, P(248), 2000, 3400, O},
      {174, 242, P(249), 2200, 3200, 2200, 3300, P(249), 5600, 3400, O},
      {243, 257, P(134), 500, 3425, 600, 3425, P(134), 2000, 3425, O},
      {258, 280, P(254), 2200, 3425, 2300, 3425, P(254), 5600, 3425, O},
      {281, 282, P(122), 3100, 3425, 3150, 3425, P(122), 3150, 3425, O},
      {283, 330, P(133), 1100, 3200, 1100, 3300, P(133), 5700, 3400, O},
      {331, 331, P(130), 975, 3225, 975, 3225, P(130), 975, 3225, O},
      {332, 332, P(131), 1225, 3225, 1225, 3225, P(131), 1225, 3225, O},
      {333, 333, P(130), 1975, 3225, 1975, 3225, P(130), 1975, 3225, O},
      {334, 334, P(255), 2225, 3225, 2225, 3225, P(255), 2225, 3225, O},
      {335, 335, D(255, 256, 11), 2975, 3225, 2975, 3225, D(255, 256, 11), 2975, 3225, O},
      {336, 336, P(255), 4425, 3225, 4425, 3225, P(255), 4425, 3225, O},
      {337, 337, L(1), 3225, 3350, 3225, 3350, L(1), 3225, 3350, K},
      {338, 342, P(375), 1450, 3250, 1900, 3250, P(375), 5400, 3250, K},
      {343, 345, P(250), 2500, 3200, 5000, 3200, P(250), 5500, 3200, O},
      {346, 348, P(253), 3210, 3225, 4710, 3225, P(253), 5210, 3225, O},
      {349, 351, C(), 3190, 3245, 4690, 3245, C(), 5190, 3245, O},
      {352, 352, P(204), 2340, 3250, 2340, 3250, P(204), 2340, 3250, K},
      {353, 393, P(393), 500, 2900, 600, 2900, P(393), 6000, 3100, O},
      {394, 486, P(249), 2200, 2900, 2200, 3000, P(249), 5600, 3100, O},
      {487, 523, P(133), 500, 3100, 600, 3100, P(133), 5700, 3100, O},
      {524, 527, P(257), 2200, 3125, 2300, 3125, P(257), 2550, 3125, K},
      {528, 529, P(254), 2700, 3125, 2750, 3125, P(254), 2750, 3125, K},
      {530, 534, P(257), 2950, 3125, 3050, 3125, P(257), 3300, 3125, K},
      {535, 543, P(254), 3550, 3125, 3650, 3125, P(254), 4300, 3125, K},
      {544, 555, P(257), 4400, 3125, 4450, 3125, P(257), 5550, 3125, K},
      {556, 557, P(122), 3100, 3125, 3150, 3125, P(122), 3150, 3125, O},
      {558, 558, P(255), 2275, 2925, 2275, 2925, P(255), 2275, 2925, O},
      {559, 559, D(255, 256, 8), 2525, 2925, 2525, 2925, D(255, 256, 8), 2525, 2925, O},
      {560, 560, D(255, 256, 9), 2725, 2925, 2725, 2925, D(255, 256, 9), 2725, 2925, O},
      {561, 561, P(255), 2975, 2925, 2975, 2925, P(255), 2975, 2925, O},
      {562, 565, P(375), 3400, 2950, 3900, 2950, P(375), 4900, 2950, K},
      {566, 566, P(200), 3250, 2950, 3250, 2950, P(200), 3250, 2950, K},
      {567, 567, L(101), 3275, 3050, 3275, 3050, L(101), 3275, 3050, K},
      {568, 570, P(250), 4000, 2900, 5000, 2900, P(250), 5500, 2900, O},
      {571, 573, P(253), 3710, 2925, 4210, 2925, P(253), 5210, 2925, O},
      {574, 576, C(), 3690, 2945, 4190, 2945, C(), 5190, 2945, O},
      {577, 578, P(372), 3400, 3100, 5650, 3100, P(372), 5650, 3100, K},
      {579, 596, P(393), 1800, 2600, 1900, 2600, P(393), 6000, 2800, O},
      {597, 686, P(249), 2200, 2600, 2200, 2700, P(249), 5600, 2800, O},
      {687, 710, P(133), 2100, 2600, 2100, 2700, P(133), 5700, 2800, O},
      {711, 719, P(257), 2250, 2825, 2300, 2825, P(257), 3350, 2825, K},
      {720, 720, P(254), 3450, 2825, 3450, 2825, P(254), 3450, 2825, K},
      {721, 730, P(257), 3750, 2825, 4050, 2825, P(257), 5200, 2825, K},
      {731, 731, P(254), 5300, 2825, 5300, 2825, P(254), 5300, 2825, K},
      {732, 733, P(257), 5550, 2825, 5600, 2825, P(257), 5600, 2825, K},
      {734, 734, P(255), 2975, 2625, 2975, 2625, P(255), 2975, 2625, O},
      {735, 739, P(375), 3400, 2650, 3900, 2650, P(375), 5400, 2650, K},
      {740, 741, P(250), 4000, 2600, 5000, 2600, P(250), 5000, 2600, O},
      {742, 746, P(253), 2710, 2625, 3210, 2625, P(253), 4710, 2625, O},
      {747, 751, C(), 2690, 2645, 3190, 2645, C(), 4690, 2645, O},
      {752, 752, P(372), 2200, 2800, 2200, 2800, P(372), 2200, 2800, K},
      {753, 753, P(394), 2650, 2800, 2650, 2800, P(394), 2650, 2800, K},
      {754, 755, P(372), 4650, 2800, 5400, 2800, P(372), 5400, 2800, K},
      {756, 756, L(2), 2325, 2750, 2325, 2750, L(2), 2325, 2750, K},
      {757, 757, L(3), 2775, 2750, 2775, 2750, L(3), 2775, 2750, K},
      {758, 775, P(393), 1800, 2300, 1900, 2300, P(393), 6000, 2500, O},
      {776, 877, P(249), 2200, 2300, 2200, 2400, P(249), 5600, 2500, O},
      {878, 889, P(133), 2100, 2300, 2100, 2400, P(133), 5700, 2500, O},
      {890, 891, P(257), 2200, 2525, 2300, 2525, P(257), 2300, 2525, K},
      {892, 894, P(254), 2400, 2525, 2500, 2525, P(254), 2550, 2525, K},
      {895, 896, P(257), 2650, 2525, 2750, 2525, P(257), 2750, 2525, K},
      {897, 897, P(254), 2850, 2525, 2850, 2525, P(254), 2850, 2525, K},
      {898, 909, P(257), 3150, 2525, 3450, 2525, P(257), 5350, 2525, K},
      {910, 910, P(254), 5450, 2525, 5450, 2525, P(254), 5450, 2525, K},
      {911, 911, P(257), 5550, 2525, 5550, 2525, P(257), 5550, 2525, K},
      {912, 916, P(375), 2400, 2350, 2900, 2350, P(375), 4400, 2350, K},
      {917, 918, P(255), 4125, 2325, 4675, 2325, P(255), 4675, 2325, O},
      {919, 924, P(250), 2500, 2300, 3000, 2300, P(250), 5500, 2300, O},
      {925, 927, P(253), 2710, 2325, 3210, 2325, P(253), 3710, 2325, O},
      {928, 930, C(), 2690, 2345, 3190, 2345, C(), 3690, 2345, O},
      {931, 932, P(372), 5200, 2500, 5650, 2500, P(372), 5650, 2500, K},
      {933, 978, P(393), 1800, 2000, 1900, 2000, P(393), 6000, 2200, O},
      {979, 1083, P(249), 2200, 2000, 2200, 2100, P(249), 5600, 2200, O},
      {1084, 1092, P(133), 2100, 2000, 2100, 2100, P(133), 5700, 2200, O},
      {1093, 1105, P(257), 2250, 2225, 2550, 2225, P(257), 5000, 2225, K},
      {1106, 1106, P(254), 5100, 2225, 5100, 2225, P(254), 5100, 2225, K},
      {1107, 1111, P(257), 5200, 2225, 5300, 2225, P(257), 5600, 2225, K},
      {1112, 1117, P(375), 2400, 2050, 2900, 2050, P(375), 5400, 2050, K},
      {1118, 1123, P(250), 2500, 2000, 3000, 2000, P(250), 5500, 2000, O},
      {1124, 1129, P(253), 2710, 2025, 3210, 2025, P(253), 5210, 2025, O},
      {1130, 1135, C(), 2690, 2045, 3190, 2045, C(), 5190, 2045, O},
      {1136, 1136, P(372), 2200, 2200, 2200, 2200, P(372), 2200, 2200, K},
      {1137, 1137, P(394), 4500, 2200, 4500, 2200, P(394), 4500, 2200, K},
      {1138, 1139, P(372), 4850, 2200, 5400, 2200, P(372), 5400, 2200, K},
      {1140, 1244, P(249), 2200, 1700, 2200, 1800, P(249), 5600, 1900, O},
      {1245, 1250, P(128), 5800, 1700, 5800, 1800, P(128), 5850, 1900, O},
      {1251, 1270, P(392), 1800, 1925, 1900, 1925, P(392), 7400, 1925, O},
      {1271, 1279, P(133), 2100, 1700, 2100, 1800, P(133), 5700, 1900, O},
      {1280, 1303, P(257), 2200, 1925, 2300, 1925, P(257), 4450, 1925, K},
      {1304, 1304, P(254), 4550, 1925, 4550, 1925, P(254), 4550, 1925, K},
      {1305, 1310, P(257), 4750, 1925, 4850, 1925, P(257), 5600, 1925, K},
      {1311, 1316, P(122), 2750, 1925, 2800, 1925, P(122), 3800, 1925, O},
      {1317, 1317, P(255), 4425, 1725, 4425, 1725, P(255), 4425, 1725, O},
      {1318, 1318, D(255, 256, 2), 5575, 1725, 5575, 1725, D(255, 256, 2), 5575, 1725, O},
      {1319, 1319, D(255, 256, 3), 5825, 1725, 5825, 1725, D(255, 256, 3), 5825, 1725, O},
      {1320, 1325, P(375), 2400, 1750, 2900, 1750, P(375), 5400, 1750, K},
      {1326, 1330, P(250), 2500, 1700, 3000, 1700, P(250), 5000, 1700, O},
      {1331, 1335, P(253), 2710, 1725, 3210, 1725, P(253), 5210, 1725, O},
      {1336, 1340, C(), 2690, 1745, 3190, 1745, C(), 5190, 1745, O},
      {1341, 1418, P(249), 2200, 1400, 2200, 1500, P(249), 4700, 1600, O},
      {1419, 1424, P(133), 2100, 1400, 2100, 1500, P(133), 4800, 1600, O},
      {1425, 1448, P(257), 2200, 1625, 2350, 1625, P(257), 4550, 1625, K},
      {1449, 1449, P(254), 4650, 1625, 4650, 1625, P(254), 4650, 1625, K},
      {1450, 1455, P(122), 2750, 1625, 2800, 1625, P(122), 3800, 1625, O},
      {1456, 1466, P(132), 4900, 1625, 5000, 1625, P(132), 5850, 1625, O},
      {1467, 1471, P(375), 2400, 1450, 2900, 1450, P(375), 4400, 1450, K},
      {1472, 1476, P(250), 2500, 1400, 3000, 1400, P(250), 4500, 1400, O},
      {1477, 1481, P(253), 2710, 1425, 3210, 1425, P(253), 4710, 1425, O},
      {1482, 1486, C(), 2690, 1445, 3190, 1445, C(), 4690, 1445, O},
      {1487, 1488, P(372), 2300, 1600, 4750, 1600, P(372), 4750, 1600, K},
      {1489, 1516, P(132), 2100, 1325, 2200, 1325, P(132), 4800, 1325, O},
  };
  // All 1516 items are checked against the rows in one call.
  expect_runs(level4_items(), rows);
}

// The backdrop, then one block per storey from the bottom (3075) to the top (1275 with
// the roof row), each within its band of world y.
TEST(Level4World, StoreyBlocksHaveTheirSizesAndBands) {
  // The number of consecutive items in a block, and the inclusive band their y must fall in.
  struct Block {
    int32_t count, y_min, y_max;
  };
  // The counts add up to 1516. The running totals 7, 352, 578, 757, 932, 1139 and 1340 match the
  // item numbers where the run rows change storey.
  const Block blocks[] = {{7, 950, 950},    {345, 3200, 3600}, {226, 2900, 3125},
                          {179, 2600, 2825}, {175, 2300, 2525}, {207, 2000, 2225},
                          {201, 1700, 1925}, {176, 1325, 1625}};
  const std::vector<SceneryItem> items = level4_items();
  size_t i = 0;
  for (const Block& b : blocks) {
    // i is never reset between blocks, so the blocks must follow one another in this exact order.
    // The ASSERT stops the test before indexing past the end if the list is shorter.
    for (int32_t k = 0; k < b.count; ++k, ++i) {
      ASSERT_LT(i, items.size());
      EXPECT_GE(items[i].y, b.y_min) << "item " << i + 1;
      EXPECT_LE(items[i].y, b.y_max) << "item " << i + 1;
    }
  }
  // The list must also have no items after the last block.
  EXPECT_EQ(i, items.size());
}

TEST(Level4World, LampRowsAreExactlyTheLampBodies) {
  // Returns the number of lamp rows and the number of lamps in them: 7 rows holding 36 lamps.
  const auto [rows, lamps] =
      world_check::expect_lamp_rows_on_bodies(level4_items(), level4_lighting());
  EXPECT_EQ(rows, 7u);
  EXPECT_EQ(lamps, 36u);
}

// Each wall clock has its lamp housing at (x + 20, y - 20), drawn before it, and its
// alarm lamp at the same place; the alarm lamps follow the clocks storey by storey.
TEST(Level4World, AlarmLampsSitOnTheClockHousings) {
  const std::vector<SceneryItem> items = level4_items();
  // Only housings met before the current clock are in the set, so a clock listed before its
  // housing fails.
  std::set<std::pair<int32_t, int32_t>> housings_so_far;
  std::vector<std::pair<int32_t, int32_t>> clock_lamps;
  for (const SceneryItem& item : items) {
    if (item.kind == SceneryKind::fixed && item.picture == 253)
      housings_so_far.insert({item.x, item.y});
    if (item.kind != SceneryKind::clock) continue;
    // For example, the clock at (3190, 3245) needs a housing at (3210, 3225), which is the first
    // picture-253 item of its storey.
    const std::pair<int32_t, int32_t> lamp{item.x + 20, item.y - 20};
    EXPECT_TRUE(housings_so_far.count(lamp)) << item.x << "," << item.y;
    clock_lamps.push_back(lamp);
  }
  std::vector<std::pair<int32_t, int32_t>> alarm_lamps;
  // Each x in an AlarmLamps entry is paired with that entry's y, in lighting order. The vectors
  // are compared as sequences, so the alarm lamps must match the clocks' order as well as their
  // places.
  for (const LightingItem& li : level4_lighting())
    if (const auto* a = std::get_if<AlarmLamps>(&li))
      for (int32_t x : a->lamps) alarm_lamps.push_back({x, a->y});
  EXPECT_EQ(alarm_lamps.size(), 30u);
  EXPECT_EQ(alarm_lamps, clock_lamps);
}

// Bound to the level's variables, the clocks show the countdown and exactly the doors
// whose flags are 0 are drawn closed.
TEST(Level4World, ClocksAndDoorsFollowTheirVariables) {
  // Index 0 is unused. Entries 1 to 12 are the start flags, with doors 8, 9 and 11 at 0. The
  // vector is never resized afterwards, so the addresses handed out by the binder stay valid.
  std::vector<int32_t> door_usable{0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 0, 1};  // [1..12]
  int32_t minutes = 137, seconds = 161;
  // Any other name, or an index outside 1..12, gets nullptr.
  const VariableBinder bind = [&](std::string_view name, int32_t index) -> int32_t* {
    if (name == "door_usable" && index >= 1 && index <= 12) return &door_usable[index];
    if (name == "countdown_minutes") return &minutes;
    if (name == "countdown_seconds") return &seconds;
    return nullptr;
  };
  // The items are built once. closed_doors reads current_picture on every call, so later writes to
  // door_usable show up without rebuilding the list.
  const std::vector<SceneryItem> items = scenery_items(level4_scenery_runs(), bind);
  auto closed_doors = [&] {
    std::set<std::pair<int32_t, int32_t>> closed;
    for (const SceneryItem& item : items)
      if (item.kind == SceneryKind::door && item.current_picture() == 256)
        closed.insert({item.x, item.y});
    return closed;
  };
  using Doors = std::set<std::pair<int32_t, int32_t>>;
  // At the start the doors bound to flags 8, 9 and 11 show the closed picture 256, at (2525,
  // 2925), (2725, 2925) and (2975, 3225).
  EXPECT_EQ(closed_doors(), (Doors{{2525, 2925}, {2725, 2925}, {2975, 3225}}));
  door_usable[8] = door_usable[9] = door_usable[11] = 1;
  EXPECT_EQ(closed_doors(), Doors{});
  door_usable[2] = door_usable[3] = 0;  // the countdown has run out
  // Only the doors bound to flags 2 and 3, at (5575, 1725) and (5825, 1725), close.
  EXPECT_EQ(closed_doors(), (Doors{{5575, 1725}, {5825, 1725}}));

  // These are the two ends of the digit pictures 136..195. Each clock reads them through its
  // pointers.
  minutes = 136;
  seconds = 195;
  for (const SceneryItem& item : items)
    if (item.kind == SceneryKind::clock) {
      // This guards the dereferences below, so a clock left unbound stops the test.
      ASSERT_TRUE(item.minutes && item.seconds);
      EXPECT_EQ(*item.minutes, 136);
      EXPECT_EQ(*item.seconds, 195);
    }
}

}  // namespace
