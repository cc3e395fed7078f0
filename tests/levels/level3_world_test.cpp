// Level 3's world as drawn: the item list its runs expand to, and the lighting list.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/scenery.h"
#include "level3_4_world_check.h"
#include "levels/level3/world.h"
#include "scenery_items.h"

namespace {

using namespace world_check;

// Expands the run table into one item per drawn object. Each test builds its own list, and every
// item number below is a 1-based index into it.
std::vector<SceneryItem> level3_items() { return scenery_items(level3_scenery_runs()); }

TEST(Level3World, ItemCountsByKindAndMode) {
  const std::vector<SceneryItem> items = level3_items();
  const SceneryCounts c = count_scenery(items);
  // The per-kind figures add up to the total: 1604 + 84 + 36 + 16 + 0 = 1740.
  EXPECT_EQ(c.total(), 1740);
  EXPECT_EQ(c.fixed_opaque, 1604);
  EXPECT_EQ(c.fixed_keyed, 84);
  EXPECT_EQ(c.door, 36);
  EXPECT_EQ(c.lever, 16);
  EXPECT_EQ(c.clock, 0);
  std::set<int32_t> ordinary, save;
  // A lever item carries its lever id in picture. Ids from 101 up are split off as save levers so
  // that both sets can be compared exactly.
  for (const SceneryItem& item : items)
    if (item.kind == SceneryKind::lever) (item.picture >= 101 ? save : ordinary).insert(item.picture);
  EXPECT_EQ(ordinary, (std::set<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(save, (std::set<int32_t>{101, 102, 103, 104}));
}

TEST(Level3World, EveryRunStartsAndEndsWhereTheLevelPutsIt) {
  // Each row gives a run's inclusive item range, the first item's look and position, the second
  // item's position, the last item's look and position, and the draw mode. For example, {15, 136}
  // starts at (500, 3500), steps to (600, 3500) and ends at (6500, 3600). A one-item run repeats
  // the same item in all three places.
  const std::vector<RunEnds> rows{
      {1, 7, P(247), 500, -50, 1500, -50, P(247), 6500, -50, O},
      {8, 14, P(120), 500, 950, 1500, 950, P(120), 6500, 950, O},
      {15, 136, P(393), 500, 3500, 600, 3500, P(393), 6500, 3600, O},
      {137, 151, P(393), 500, 3200, 600, 3200, P(393), 850, 3400, O},
      {152, 280, P(248), 2200, 3200, 2200, 3300, P(248), 6550, 3400, O},
      {281, 323, P(134), 2200, 3425, 2300, 3425, P(134), 6550, 3425, O},
      {324, 368, P(133), 950, 3200, 950, 3300, P(133), 6150, 3400, O},
      {369, 372, D(130, 131, 33), 2225, 3225, 2675, 3225, D(130, 131, 36), 6275, 3225, O},
      {373, 373, L(12), 2425, 3350, 2425, 3350, L(12), 2425, 3350, K},
      {374, 374, P(253), 2440, 3225, 2440, 3225, P(253), 2440, 3225, O},
      {375, 382, P(375), 2500, 3250, 3000, 3250, P(375), 6500, 3250, K},
      {383, 434, P(393), 500, 2900, 600, 2900, P(393), 6500, 3000, O},
      {435, 439, P(393), 500, 3100, 600, 3100, P(393), 850, 3100, O},
      {440, 547, P(133), 950, 2900, 950, 3000, P(133), 4400, 3100, O},
      {548, 569, P(133), 4500, 3100, 4600, 3100, P(133), 6550, 3100, O},
      {570, 584, P(393), 500, 2600, 600, 2600, P(393), 850, 2800, O},
      {585, 617, P(248), 1050, 2600, 1050, 2700, P(248), 2100, 2800, O},
      {618, 695, P(133), 950, 2600, 950, 2700, P(133), 4400, 2800, O},
      {696, 706, P(134), 1050, 2825, 1150, 2825, P(134), 2100, 2825, O},
      {707, 713, D(130, 131, 26), 1075, 2625, 1225, 2625, D(130, 131, 32), 2075, 2625, O},
      {714, 728, P(393), 500, 2300, 600, 2300, P(393), 850, 2500, O},
      {729, 773, P(248), 1050, 2300, 1050, 2400, P(248), 2550, 2500, O},
      {774, 836, P(133), 950, 2300, 950, 2400, P(133), 4400, 2500, O},
      {837, 847, P(127), 1050, 2525, 1150, 2525, P(127), 2100, 2525, K},
      {848, 852, P(134), 2200, 2525, 2300, 2525, P(134), 2550, 2525, O},
      {853, 860, D(130, 131, 18), 1075, 2325, 1225, 2325, D(130, 131, 25), 2475, 2325, O},
      {861, 861, P(200), 2350, 2350, 2350, 2350, P(200), 2350, 2350, K},
      {862, 862, L(103), 2375, 2450, 2375, 2450, L(103), 2375, 2450, K},
      {863, 895, P(393), 500, 2000, 600, 2000, P(393), 5000, 2200, O},
      {896, 928, P(248), 1050, 2000, 1050, 2100, P(248), 2250, 2200, O},
      {929, 1006, P(133), 950, 2000, 950, 2100, P(133), 4400, 2200, O},
      {1007, 1017, P(127), 1050, 2225, 1100, 2225, P(127), 2250, 2225, K},
      {1018, 1024, D(130, 131, 11), 1075, 2025, 1375, 2025, D(130, 131, 17), 2225, 2025, O},
      {1025, 1036, P(128), 2450, 1700, 2450, 1800, P(128), 2900, 1900, O},
      {1037, 1075, P(248), 3100, 1700, 3100, 1800, P(248), 4300, 1900, O},
      {1076, 1081, P(392), 4500, 1925, 4600, 1925, P(392), 5000, 1925, O},
      {1082, 1141, P(126), 500, 1700, 500, 1800, P(126), 2350, 1900, O},
      {1142, 1153, P(133), 2650, 1700, 2650, 1800, P(133), 4400, 1900, O},
      {1154, 1170, P(134), 2450, 1925, 2550, 1925, P(134), 4300, 1925, O},
      {1171, 1175, P(122), 3800, 1925, 3850, 1925, P(122), 4000, 1925, O},
      {1176, 1178, D(130, 131, 8), 2475, 1725, 2875, 1725, D(130, 131, 10), 3125, 1725, O},
      {1179, 1184, L(6), 3525, 1850, 3575, 1850, L(11), 4275, 1850, K},
      {1185, 1185, P(253), 4290, 1725, 4290, 1725, P(253), 4290, 1725, O},
      {1186, 1186, P(375), 3500, 1750, 3500, 1750, P(375), 3500, 1750, K},
      {1187, 1187, P(200), 3250, 1750, 3250, 1750, P(200), 3250, 1750, K},
      {1188, 1188, L(104), 3275, 1850, 3275, 1850, L(104), 3275, 1850, K},
      {1189, 1257, P(128), 500, 1400, 500, 1500, P(128), 2750, 1600, O},
      {1258, 1260, P(126), 1000, 1400, 1000, 1500, P(126), 1000, 1600, O},
      {1261, 1311, P(133), 2850, 1400, 2850, 1500, P(133), 4400, 1600, O},
      {1312, 1330, P(246), 500, 1625, 600, 1625, P(246), 2350, 1625, O},
      {1331, 1332, P(127), 2450, 1625, 2500, 1625, P(127), 2500, 1625, K},
      {1333, 1334, P(134), 2650, 1625, 2700, 1625, P(134), 2700, 1625, O},
      {1335, 1345, P(132), 500, 1325, 600, 1325, P(132), 1500, 1325, O},
      {1346, 1347, D(130, 131, 5), 875, 1425, 1125, 1425, D(130, 131, 6), 1125, 1425, O},
      {1348, 1348, D(130, 131, 0), 2675, 1425, 2675, 1425, D(130, 131, 0), 2675, 1425, O},
      {1349, 1352, P(253), 2655, 1425, 2655, 1445, P(253), 2775, 1445, O},
      {1353, 1353, P(203), 1400, 1450, 1400, 1450, P(203), 1400, 1450, K},
      {1354, 1356, P(375), 1500, 1450, 2000, 1450, P(375), 2500, 1450, K},
      {1357, 1428, P(248), 1700, 1100, 1700, 1200, P(248), 4300, 1300, O},
      {1429, 1446, P(133), 1600, 1100, 1600, 1200, P(133), 4400, 1300, O},
      {1447, 1470, P(134), 1700, 1325, 1800, 1325, P(134), 4300, 1325, O},
      {1471, 1473, D(130, 131, 2), 2225, 1125, 2475, 1125, D(130, 131, 4), 2875, 1125, O},
      {1474, 1476, L(2), 3425, 1250, 3725, 1250, L(4), 4025, 1250, K},
      {1477, 1478, P(394), 2600, 1300, 2800, 1300, P(394), 2800, 1300, K},
      {1479, 1481, P(375), 2000, 1150, 3500, 1150, P(375), 4000, 1150, K},
      {1482, 1482, P(200), 2050, 1150, 2050, 1150, P(200), 2050, 1150, K},
      {1483, 1483, L(101), 2075, 1250, 2075, 1250, L(101), 2075, 1250, K},
      {1484, 1484, P(200), 3250, 1150, 3250, 1150, P(200), 3250, 1150, K},
      {1485, 1485, L(102), 3275, 1250, 3275, 1250, L(102), 3275, 1250, K},
      {1486, 1566, P(248), 1700, 800, 1700, 900, P(248), 4350, 1000, O},
      {1567, 1575, P(133), 1600, 800, 1600, 900, P(133), 4400, 1000, O},
      {1576, 1581, P(127), 1750, 1025, 1850, 1025, P(127), 2250, 1025, K},
      {1582, 1582, P(134), 2350, 1025, 2350, 1025, P(134), 2350, 1025, O},
      {1583, 1584, P(127), 2450, 1025, 2550, 1025, P(127), 2550, 1025, K},
      {1585, 1585, P(134), 2650, 1025, 2650, 1025, P(134), 2650, 1025, O},
      {1586, 1587, P(127), 2850, 1025, 2900, 1025, P(127), 2900, 1025, K},
      {1588, 1588, P(134), 3000, 1025, 3000, 1025, P(134), 3000, 1025, O},
      {1589, 1598, P(127), 3150, 1025, 3200, 1025, P(127), 4300, 1025, K},
      {1599, 1599, D(130, 131, 1), 2875, 825, 2875, 825, D(130, 131, 1), 2875, 825, O},
      {1600, 1600, L(1), 2675, 950, 2675, 950, L(1), 2675, 950, K},
      {1601, 1601, P(253), 2690, 825, 2690, 825, P(253), 2690, 825, O},
      {1602, 1603, P(372), 1700, 1000, 3100, 1000, P(372), 3100, 1000, K},
      {1604, 1608, P(375), 2000, 850, 2500, 850, P(375), 4000, 850, K},
      {1609, 1689, P(248), 1700, 500, 1700, 600, P(248), 4350, 700, O},
      {1690, 1698, P(133), 1600, 500, 1600, 600, P(133), 4400, 700, O},
      {1699, 1706, P(127), 3200, 725, 3300, 725, P(127), 4200, 725, K},
      {1707, 1707, L(5), 3225, 650, 3225, 650, L(5), 3225, 650, K},
      {1708, 1708, P(253), 3240, 525, 3240, 525, P(253), 3240, 525, O},
      {1709, 1709, P(372), 4300, 700, 4300, 700, P(372), 4300, 700, K},
      {1710, 1711, P(375), 3500, 550, 4000, 550, P(375), 4000, 550, K},
      {1712, 1740, P(132), 1600, 425, 1700, 425, P(132), 4400, 425, O},
  };
  // expect_runs also demands that the rows tile items 1 to 1740 without gaps. Adding or removing
  // an item anywhere therefore shifts every later row.
  expect_runs(level3_items(), rows);
}

// The list is built bottom-up by storey; each block stays within its band of world y.
TEST(Level3World, StoreyBlocksStayInTheirBands) {
  // first and last are inclusive 1-based item numbers; y_min and y_max are an inclusive band of
  // world y.
  struct Block {
    int32_t first, last, y_min, y_max;
  };
  // The blocks are contiguous from item 15 to the end, running from the bottom storey upward.
  // Items 1 to 14 (y -50 and 950) belong to no block.
  const Block blocks[] = {
      {15, 382, 3200, 3600},   {383, 569, 2900, 3100},   {570, 713, 2600, 2825},
      {714, 862, 2300, 2525},  {863, 1024, 2000, 2225},  {1025, 1188, 1700, 1925},
      {1189, 1356, 1325, 1625}, {1357, 1485, 1100, 1325}, {1486, 1608, 800, 1025},
      {1609, 1711, 500, 725},  {1712, 1740, 425, 425},
  };
  const std::vector<SceneryItem> items = level3_items();
  for (const Block& b : blocks)
    for (int32_t i = b.first; i <= b.last; ++i) {
      // For example, item 1356 (a lamp body at y 1450) must lie in its block's band 1325 to 1625.
      EXPECT_GE(items[i - 1].y, b.y_min) << "item " << i;
      EXPECT_LE(items[i - 1].y, b.y_max) << "item " << i;
    }
}

TEST(Level3World, LampRowsAreExactlyTheLampBodies) {
  // The helper groups the keyed picture-375 scenery items by consecutive y and requires the
  // lighting list's LampRow entries to equal those groups, row for row.
  const auto [rows, lamps] =
      world_check::expect_lamp_rows_on_bodies(level3_items(), level3_lighting());
  // From the run table: 8 bodies at y 3250, 1 at 1750, 3 at 1450, 3 at 1150, 5 at 850 and 2 at
  // 550. That gives 6 rows and 8 + 1 + 3 + 3 + 5 + 2 = 22 lamps.
  EXPECT_EQ(rows, 6u);
  EXPECT_EQ(lamps, 22u);
}

TEST(Level3World, StatusLightsStandOnHousingsAndShowTheirLocks) {
  // Housings are the fixed picture-253 items. The run table puts eight of them on the list: at
  // 2440,3225; 4290,1725; four from 2655 to 2775 by the locked lift; 2690,825; and 3240,525.
  std::set<std::pair<int32_t, int32_t>> housings;
  for (const SceneryItem& item : level3_items())
    if (item.kind == SceneryKind::fixed && item.picture == 253) housings.insert({item.x, item.y});
  std::map<int32_t, int32_t> lights_per_lock;
  std::set<std::pair<int32_t, int32_t>> lit;
  for (const LightingItem& li : level3_lighting()) {
    // Only StatusLight entries are checked here; lamp rows are skipped.
    const auto* s = std::get_if<StatusLight>(&li);
    if (!s) continue;
    EXPECT_TRUE(housings.count({s->x, s->y})) << s->x << "," << s->y;
    EXPECT_STREQ(s->flag.name, "lock_flags");
    ++lights_per_lock[s->flag.index];
    lit.insert({s->x, s->y});
  }
  // The per-lock counts below sum to 8, and the set of lit positions must equal the housings.
  // Together these leave exactly one light on each housing.
  EXPECT_EQ(lit, housings);
  // one remote light per lock and one on the panel beside the locked lift
  EXPECT_EQ(lights_per_lock, (std::map<int32_t, int32_t>{{1, 2}, {2, 2}, {3, 2}, {4, 2}}));
}

// Door items read the level's flags: with the start values only the start door and the
// locked lift are drawn closed, and the lift opens with the fourth lock.
TEST(Level3World, DoorItemsFollowTheirFlags) {
  // Index 0 of each vector is unused because the flags are 1-based: 37 slots hold
  // door_usable[1..36] and 5 hold lock_flags[1..4]. std::less<> lets find take the string_view
  // name without building a std::string.
  std::map<std::string, std::vector<int32_t>, std::less<>> vars{
      {"door_usable", std::vector<int32_t>(37, 1)}, {"lock_flags", std::vector<int32_t>(5, 0)}};
  // These are the start values, with doors 6 and 7 shut.
  vars["door_usable"][6] = 0;
  vars["door_usable"][7] = 0;
  // The binder hands out pointers into the vectors. Later writes to vars therefore change what the
  // items show without rebuilding the list, and the vectors must never be resized while items
  // exist. An unknown name or an index outside 1..size-1 yields nullptr.
  const VariableBinder bind = [&](std::string_view name, int32_t index) -> int32_t* {
    auto it = vars.find(name);
    if (it == vars.end() || index < 1 || index >= static_cast<int32_t>(it->second.size()))
      return nullptr;
    return &it->second[index];
  };
  const std::vector<SceneryItem> items = scenery_items(level3_scenery_runs(), bind);
  // The set is recomputed on each call from current_picture, so it reflects vars at that moment.
  // Every door row in the run table has 131 as its closed picture.
  auto closed_doors = [&] {
    std::set<std::pair<int32_t, int32_t>> closed;
    for (const SceneryItem& item : items)
      if (item.kind == SceneryKind::door && item.current_picture() == 131)
        closed.insert({item.x, item.y});
    return closed;
  };
  // (1125, 1425) is the last item of run 1346–1347, which reads door_usable[6]. (2675, 1425) is
  // the locked lift, which reads all four lock flags.
  const std::set<std::pair<int32_t, int32_t>> start_door{{1125, 1425}};
  std::set<std::pair<int32_t, int32_t>> with_lift = start_door;
  with_lift.insert({2675, 1425});
  EXPECT_EQ(closed_doors(), with_lift);
  // With three of the four locks set, the lift stays closed.
  for (int32_t lock = 1; lock <= 3; ++lock) vars["lock_flags"][lock] = 1;
  EXPECT_EQ(closed_doors(), with_lift);
  // Setting the fourth lock opens the lift, leaving only the flag-6 door closed.
  vars["lock_flags"][4] = 1;
  EXPECT_EQ(closed_doors(), start_door);
}

}  // namespace
