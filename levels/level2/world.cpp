/*
 * Builds level 2's scenery and lighting as constant tables. Each table lives in a function-local
 * static that is made on the first call and returned by reference on every later call. A scenery
 * run is a block of consecutively numbered items with one look and one draw mode, placed at every
 * pairing of its listed x and y values. Door and lever looks refer to level 2's variables by name,
 * such as door_usable with 8 or start_door_usable with no index, so those names must be ones the
 * level answers.
 */
#include "levels/level2/world.h"

namespace {
}  // namespace

const std::vector<SceneryRun>& level2_scenery_runs() {
  // item, count, look, mode, {{x values, y values, order}}
  static const std::vector<SceneryRun> runs = {
      // Backdrop, items 1 to 7
      {1, 7, fixed_picture(120), DrawMode::opaque, {{"500..6500 step 1000", "950", RunOrder::single}}},
      // Ground below the building, items 8 to 196
      {8, 153, fixed_picture(393), DrawMode::opaque, {{"500..5500", "3500..3700", RunOrder::columns}}},
      {161, 36, fixed_picture(133), DrawMode::opaque, {{"1600..5100", "3500", RunOrder::single}}},
      // Storey at scroll_y 3075 (world y 3200 to 3425), items 197 to 383
      {197, 33, fixed_picture(393), DrawMode::opaque, {{"500..1500", "3200..3400", RunOrder::rows}}},
      {230, 12, fixed_picture(393), DrawMode::opaque, {{"5200..5500", "3200..3400", RunOrder::columns}}},
      {242, 84, fixed_picture(129), DrawMode::opaque, {{"1700..3700, 4200..4800", "3200..3400", RunOrder::columns}}},
      {326, 28, fixed_picture(134), DrawMode::opaque, {{"1700..3700, 4200..4800", "3425", RunOrder::single}}},
      {354, 1, fixed_picture(122), DrawMode::opaque, {{"3700", "3425", RunOrder::single}}},
      {355, 24, fixed_picture(133), DrawMode::opaque, {{"1600, 3800..4100, 4900..5100", "3200..3400", RunOrder::columns}}},
      {379, 5, fixed_picture(375), DrawMode::keyed, {{"2000..3500 step 500, 4500", "3250", RunOrder::single}}},
      // Storey at scroll_y 2775 (world y 2900 to 3125), items 384 to 565
      {384, 33, fixed_picture(393), DrawMode::opaque, {{"500..1500", "2900..3100", RunOrder::rows}}},
      {417, 12, fixed_picture(393), DrawMode::opaque, {{"5200..5500", "2900..3100", RunOrder::columns}}},
      {429, 72, fixed_picture(129), DrawMode::opaque, {{"1700, 1850..1950, 2650..3550, 3700, 3900..4800", "2900..3100", RunOrder::columns}}},
      {501, 12, fixed_picture(127), DrawMode::keyed, {{"1850..1950, 2650..3550", "3125", RunOrder::single}}},
      {513, 4, fixed_picture(134), DrawMode::opaque, {{"3800..4100", "3125", RunOrder::single}}},
      {517, 2, fixed_picture(127), DrawMode::keyed, {{"4400..4500", "3125", RunOrder::single}}},
      {519, 39, fixed_picture(133), DrawMode::opaque, {{"1600, 1750, 2050..2550, 3650, 3800, 4900..5100", "2900..3100", RunOrder::columns}}},
      {558, 1, door_look(130, 131, VarRef{"door_usable", 8}), DrawMode::opaque, {{"1925", "2925", RunOrder::single}}},
      {559, 1, door_look(130, 131, VarRef{"door_usable", 9}), DrawMode::opaque, {{"2675", "2925", RunOrder::single}}},
      {560, 1, door_look(130, 131, VarRef{"door_usable", 10}), DrawMode::opaque, {{"3525", "2925", RunOrder::single}}},
      {561, 1, door_look(130, 131, VarRef{"door_usable", 11}), DrawMode::opaque, {{"3925", "2925", RunOrder::single}}},
      {562, 1, lever_look(2), DrawMode::keyed, {{"3375", "3050", RunOrder::single}}},
      {563, 1, fixed_picture(200), DrawMode::keyed, {{"4050", "2950", RunOrder::single}}},
      {564, 1, lever_look(102), DrawMode::keyed, {{"4075", "3050", RunOrder::single}}},
      {565, 1, fixed_picture(375), DrawMode::keyed, {{"3000", "2950", RunOrder::single}}},
      // Storey at scroll_y 2475 (world y 2600 to 2825), items 566 to 761
      {566, 33, fixed_picture(393), DrawMode::opaque, {{"500..1500", "2600..2800", RunOrder::rows}}},
      {599, 12, fixed_picture(393), DrawMode::opaque, {{"5200..5500", "2600..2800", RunOrder::columns}}},
      {611, 93, fixed_picture(129), DrawMode::opaque, {{"1700..2700, 2900..3700, 3900..4000, 4200..5000", "2600..2800", RunOrder::columns}}},
      {704, 2, fixed_picture(127), DrawMode::keyed, {{"1900, 1950", "2825", RunOrder::single}}},
      {706, 6, fixed_picture(134), DrawMode::opaque, {{"2050..2550", "2825", RunOrder::single}}},
      {712, 9, fixed_picture(127), DrawMode::keyed, {{"2650, 2700, 2950..3550", "2825", RunOrder::single}}},
      {721, 1, fixed_picture(134), DrawMode::opaque, {{"3650", "2825", RunOrder::single}}},
      {722, 5, fixed_picture(127), DrawMode::keyed, {{"3900..4000, 4200, 4400, 4550", "2825", RunOrder::single}}},
      {727, 2, fixed_picture(134), DrawMode::opaque, {{"4900..5000", "2825", RunOrder::single}}},
      {729, 18, fixed_picture(133), DrawMode::opaque, {{"1600, 1750, 2800, 3800, 4100, 5100", "2600..2800", RunOrder::columns}}},
      {747, 1, door_look(130, 131, VarRef{"door_usable", 5}), DrawMode::opaque, {{"2675", "2625", RunOrder::single}}},
      {748, 1, door_look(130, 131, VarRef{"door_usable", 6}), DrawMode::opaque, {{"3925", "2625", RunOrder::single}}},
      {749, 1, door_look(130, 131, VarRef{"door_usable", 7}), DrawMode::opaque, {{"4925", "2625", RunOrder::single}}},
      {750, 2, fixed_picture(372), DrawMode::keyed, {{"1850, 2900", "2800", RunOrder::single}}},
      {752, 1, fixed_picture(394), DrawMode::keyed, {{"3750", "2800", RunOrder::single}}},
      {753, 1, fixed_picture(372), DrawMode::keyed, {{"4500", "2800", RunOrder::single}}},
      {754, 5, fixed_picture(375), DrawMode::keyed, {{"2000..3500 step 500, 4500", "2650", RunOrder::single}}},
      {759, 1, fixed_picture(200), DrawMode::keyed, {{"3600", "2650", RunOrder::single}}},
      {760, 1, lever_look(101), DrawMode::keyed, {{"3625", "2750", RunOrder::single}}},
      {761, 1, fixed_picture(202), DrawMode::keyed, {{"2600", "2650", RunOrder::single}}},
      // Storey at scroll_y 2175 (world y 2300 to 2525), items 762 to 966
      {762, 45, fixed_picture(393), DrawMode::opaque, {{"500..1500, 5200..5500", "2300..2500", RunOrder::columns}}},
      {807, 96, fixed_picture(129), DrawMode::opaque, {{"1700..2700, 2900..4000, 4200..5000", "2300..2500", RunOrder::columns}}},
      {903, 1, fixed_picture(134), DrawMode::opaque, {{"1750", "2525", RunOrder::single}}},
      {904, 19, fixed_picture(127), DrawMode::keyed, {{"1800..2700, 2900..3700", "2525", RunOrder::single}}},
      {923, 1, fixed_picture(134), DrawMode::opaque, {{"3800", "2525", RunOrder::single}}},
      {924, 7, fixed_picture(127), DrawMode::keyed, {{"3900, 3950, 4250..4350, 4650, 4850..4950", "2525", RunOrder::single}}},
      {931, 11, fixed_picture(122), DrawMode::opaque, {{"1900..2200 step 50, 2600..2750 step 50", "2525", RunOrder::single}}},
      {942, 12, fixed_picture(133), DrawMode::opaque, {{"1600, 2800, 4100, 5100", "2300..2500", RunOrder::columns}}},
      {954, 1, door_look(130, 131, VarRef{"door_usable", 4}), DrawMode::opaque, {{"2925", "2325", RunOrder::single}}},
      {955, 1, fixed_picture(396), DrawMode::keyed, {{"1700", "2500", RunOrder::single}}},
      {956, 3, fixed_picture(372), DrawMode::keyed, {{"4050, 4200, 5050", "2500", RunOrder::single}}},
      {959, 5, fixed_picture(375), DrawMode::keyed, {{"2500, 3500..5000 step 500", "2350", RunOrder::single}}},
      {964, 1, lever_look(1), DrawMode::keyed, {{"2675", "2450", RunOrder::single}}},
      {965, 1, fixed_picture(200), DrawMode::keyed, {{"3050", "2350", RunOrder::single}}},
      {966, 1, lever_look(103), DrawMode::keyed, {{"3075", "2450", RunOrder::single}}},
      // Storey at scroll_y 1875 (world y 2000 to 2225), items 967 to 1184
      {967, 74, fixed_picture(393), DrawMode::opaque, {{"500..4100", "2000..2100", RunOrder::rows}}},
      {1041, 17, fixed_picture(393), DrawMode::opaque, {{"500..1600, 3600..4000", "2200", RunOrder::single}}},
      {1058, 69, fixed_picture(393), DrawMode::opaque, {{"5200..7400", "2000..2200", RunOrder::columns}}},
      {1127, 26, fixed_picture(133), DrawMode::opaque, {{"1600..4100", "2200", RunOrder::single}}},
      {1153, 3, fixed_picture(133), DrawMode::opaque, {{"5100", "2000..2200", RunOrder::single}}},
      {1156, 27, fixed_picture(129), DrawMode::opaque, {{"4200..5000", "2000..2200", RunOrder::columns}}},
      {1183, 2, fixed_picture(375), DrawMode::keyed, {{"4500, 5000", "2050", RunOrder::single}}},
      // Storey at scroll_y 1575 (world y 1700 to 1925), with the start position, items 1185 to 1385
      {1185, 21, fixed_picture(404), DrawMode::opaque, {{"500..900, 1100..1200", "1700..1900", RunOrder::columns}}},
      {1206, 13, fixed_picture(100), DrawMode::keyed, {{"1300..2500", "1825", RunOrder::single}}},
      {1219, 12, fixed_picture(128), DrawMode::opaque, {{"2600..2700, 2900..3000", "1700..1900", RunOrder::columns}}},
      {1231, 10, fixed_picture(100), DrawMode::keyed, {{"3100..4000", "1825", RunOrder::single}}},
      {1241, 30, fixed_picture(129), DrawMode::opaque, {{"4100..5000", "1700..1900", RunOrder::columns}}},
      {1271, 11, fixed_picture(100), DrawMode::keyed, {{"5200..5900, 6100..6300", "1825", RunOrder::single}}},
      {1282, 41, fixed_picture(392), DrawMode::opaque, {{"1100..2700, 2900..4100, 5200..5900, 6100..6300", "1925", RunOrder::single}}},
      {1323, 5, fixed_picture(121), DrawMode::opaque, {{"500..900", "1925", RunOrder::single}}},
      {1328, 4, fixed_picture(127), DrawMode::keyed, {{"4400, 4600, 4900..5000", "1925", RunOrder::single}}},
      {1332, 3, fixed_picture(351), DrawMode::opaque, {{"1000", "1700..1900", RunOrder::single}}},
      {1335, 3, fixed_picture(126), DrawMode::opaque, {{"2800", "1700..1900", RunOrder::single}}},
      {1338, 3, fixed_picture(133), DrawMode::opaque, {{"5100", "1700..1900", RunOrder::single}}},
      {1341, 36, fixed_picture(126), DrawMode::opaque, {{"6000, 6400..7400", "1700..1900", RunOrder::columns}}},
      {1377, 1, fixed_picture(196), DrawMode::keyed, {{"875", "1725", RunOrder::single}}},
      {1378, 1, door_look(196, 205, VarRef{"start_door_usable"}), DrawMode::keyed, {{"1125", "1725", RunOrder::single}}},
      {1379, 1, door_look(130, 131, VarRef{"door_usable", 2}), DrawMode::opaque, {{"2675", "1725", RunOrder::single}}},
      {1380, 1, door_look(130, 131, VarRef{"door_usable", 3}), DrawMode::opaque, {{"2925", "1725", RunOrder::single}}},
      {1381, 1, fixed_picture(209), DrawMode::opaque, {{"500", "1750", RunOrder::single}}},
      {1382, 1, fixed_picture(359), DrawMode::keyed, {{"700", "1800", RunOrder::single}}},
      {1383, 1, lever_look(3), DrawMode::keyed, {{"4975", "1850", RunOrder::single}}},
      {1384, 2, fixed_picture(375), DrawMode::keyed, {{"4500, 5000", "1750", RunOrder::single}}},
      // Storey at scroll_y 1275 (world y 1400 to 1625), with the exit, items 1386 to 1463
      {1386, 30, fixed_picture(128), DrawMode::opaque, {{"6400..6800, 7000..7400", "1400..1600", RunOrder::columns}}},
      {1416, 10, fixed_picture(135), DrawMode::opaque, {{"4100..5000", "1625", RunOrder::single}}},
      {1426, 1, fixed_picture(134), DrawMode::opaque, {{"5100", "1625", RunOrder::single}}},
      {1427, 6, fixed_picture(127), DrawMode::keyed, {{"5200..5600, 5900", "1625", RunOrder::single}}},
      {1433, 1, fixed_picture(246), DrawMode::opaque, {{"6000", "1625", RunOrder::single}}},
      {1434, 1, fixed_picture(127), DrawMode::keyed, {{"6100", "1625", RunOrder::single}}},
      {1435, 10, fixed_picture(246), DrawMode::opaque, {{"6400..6800, 7000..7400", "1625", RunOrder::single}}},
      {1445, 8, fixed_picture(352), DrawMode::opaque, {{"500..1200", "1625", RunOrder::single}}},
      {1453, 5, fixed_picture(132), DrawMode::opaque, {{"2600..3000", "1625", RunOrder::single}}},
      {1458, 3, fixed_picture(126), DrawMode::opaque, {{"6900", "1400..1600", RunOrder::single}}},
      {1461, 1, door_look(130, 131, VarRef{"door_usable", 1}), DrawMode::opaque, {{"6775", "1425", RunOrder::single}}},
      {1462, 1, fixed_picture(130), DrawMode::opaque, {{"7025", "1425", RunOrder::single}}},
      {1463, 1, fixed_picture(372), DrawMode::keyed, {{"4050", "1600", RunOrder::single}}},
      // Roof strip, items 1464 to 1474
      {1464, 11, fixed_picture(132), DrawMode::opaque, {{"6400..7400", "1325", RunOrder::single}}},
  };
  // The static is built once, with thread-safe initialisation, and lives until the program ends,
  // so every caller gets the same vector and the reference never dangles. Each storey heading
  // pairs a scroll_y with a world y 125 greater, such as 3075 with 3200 or 1575 with 1700. That
  // storey's items lie between that y and 225 below it.
  return runs;
}

// Each LampRow gives a y and its x values, and each matches a picture-375 run of the scenery. The
// row at y 2350 with 2500 and 3500 to 5000 in steps of 500 is run 959, y 2650 is run 754, y 3250
// is run 379, y 2950 is item 565, and y 1750 and y 2050 are runs 1384 and 1183. The rows hold 2 +
// 2 + 5 + 5 + 1 + 5 = 20 positions, one for each of the 20 picture-375 items. Moving either side
// alone puts the two at different spots.
const std::vector<LightingItem>& level2_lighting() {
  static const std::vector<LightingItem> items = {
      LampRow{1750, {4500, 5000}},
      LampRow{2050, {4500, 5000}},
      LampRow{2350, {2500, 3500, 4000, 4500, 5000}},
      LampRow{2650, {2000, 2500, 3000, 3500, 4500}},
      LampRow{2950, {3000}},
      LampRow{3250, {2000, 2500, 3000, 3500, 4500}},
  };
  // As with the runs, this vector is made once, and every call returns the same reference.
  return items;
}
