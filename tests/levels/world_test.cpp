// The level worlds as data: the runs expand to the lists the levels draw (counts by kind,
// every run's first and last item), the mechanism items stand where their doors, levers
// and lamps are, and the run notation and its checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/scenery.h"
#include "levels/level1/world.h"
#include "levels/level2/world.h"
#include "levels/level3/world.h"
#include "levels/level4/world.h"
#include "engine/level_definition.h"
#include "engine/level_registry.h"
#include "levels/level1/level1.h"
#include "levels/level2/level2.h"
#include "levels/registry.h"
#include "scenery_items.h"

namespace {

using K = SceneryKind;
using M = DrawMode;

// Each run as the level lays it out: first item number, count, what it shows, mode, and
// the positions of its first and last item.
struct RunEnds {
  // Item numbers count from 1 across the whole level, and count is how many consecutive items the
  // run expands to, so the run covers items item .. item + count - 1.
  int item, count;
  K kind;
  // The picture number the items show; for lever items this holds the lever's number, which is
  // compared with LeverEntry::lever_id further down.
  int picture;
  M mode;
  // Only the run's first and last item positions are listed; the items between them are not
  // checked here.
  int first_x, first_y, last_x, last_y;
};

// Level 1's runs in item order. Each run must start right after the previous one ends, and the
// last run ends at item 1806 + 49 - 1 = 1854, the level's item total.
const RunEnds kLevel1Runs[] = {
      {1, 7, K::fixed, 120, M::opaque, 500, 950, 6500, 950},
      {8, 15, K::fixed, 393, M::opaque, 500, 3500, 900, 3700},
      {23, 147, K::fixed, 393, M::opaque, 1000, 3500, 5800, 3700},
      {170, 33, K::fixed, 393, M::opaque, 5900, 3500, 6900, 3700},
      {203, 15, K::fixed, 393, M::opaque, 500, 3200, 900, 3400},
      {218, 33, K::fixed, 393, M::opaque, 5900, 3200, 6900, 3400},
      {251, 6, K::fixed, 350, M::opaque, 1300, 3200, 1400, 3400},
      {257, 6, K::fixed, 350, M::opaque, 1700, 3200, 1900, 3400},
      {263, 6, K::fixed, 350, M::opaque, 2100, 3200, 2200, 3400},
      {269, 6, K::fixed, 350, M::opaque, 2400, 3200, 2500, 3400},
      {275, 9, K::fixed, 420, M::opaque, 1300, 3425, 2500, 3425},
      {284, 123, K::fixed, 351, M::opaque, 1000, 3200, 5800, 3400},
      {407, 15, K::fixed, 393, M::opaque, 500, 2900, 900, 3100},
      {422, 33, K::fixed, 393, M::opaque, 5900, 2900, 6900, 3100},
      {455, 6, K::fixed, 350, M::opaque, 1300, 2900, 1400, 3100},
      {461, 6, K::fixed, 350, M::opaque, 1700, 2900, 1900, 3100},
      {467, 6, K::fixed, 350, M::opaque, 2100, 2900, 2200, 3100},
      {473, 6, K::fixed, 350, M::opaque, 2400, 2900, 2500, 3100},
      {479, 27, K::fixed, 350, M::opaque, 2700, 2900, 3500, 3100},
      {506, 24, K::fixed, 350, M::opaque, 3700, 2900, 4400, 3100},
      {530, 36, K::fixed, 350, M::opaque, 4600, 2900, 5700, 3100},
      {566, 36, K::fixed, 351, M::opaque, 1000, 2900, 5800, 3100},
      {602, 29, K::fixed, 349, M::opaque, 2700, 3125, 5700, 3125},
      {631, 1, K::door, 196, M::keyed, 3475, 2925, 3475, 2925},
      {632, 1, K::door, 196, M::keyed, 3725, 2925, 3725, 2925},
      {633, 1, K::door, 196, M::keyed, 4375, 2925, 4375, 2925},
      {634, 1, K::door, 196, M::keyed, 4625, 2925, 4625, 2925},
      {635, 4, K::fixed, 375, M::keyed, 3000, 2950, 5500, 2950},
      {639, 1, K::lever, 6, M::keyed, 2725, 3050, 2725, 3050},
      {640, 1, K::fixed, 200, M::keyed, 5350, 2950, 5350, 2950},
      {641, 1, K::lever, 103, M::keyed, 5375, 3050, 5375, 3050},
      {642, 1, K::fixed, 378, M::keyed, 3150, 2950, 3150, 2950},
      {643, 2, K::fixed, 379, M::keyed, 3190, 2950, 4150, 2950},
      {645, 2, K::fixed, 380, M::keyed, 4190, 2950, 4850, 2950},
      {647, 1, K::fixed, 381, M::keyed, 4890, 2950, 4890, 2950},
      {648, 1, K::fixed, 362, M::keyed, 3300, 3000, 3300, 3000},
      {649, 1, K::fixed, 358, M::keyed, 5200, 3000, 5200, 3000},
      {650, 15, K::fixed, 393, M::opaque, 500, 2600, 900, 2800},
      {665, 33, K::fixed, 393, M::opaque, 5900, 2600, 6900, 2800},
      {698, 102, K::fixed, 350, M::opaque, 1100, 2600, 4400, 2800},
      {800, 9, K::fixed, 350, M::opaque, 5000, 2600, 5200, 2800},
      {809, 12, K::fixed, 350, M::opaque, 5400, 2600, 5700, 2800},
      {821, 21, K::fixed, 351, M::opaque, 1000, 2600, 5800, 2800},
      {842, 3, K::fixed, 351, M::opaque, 5300, 2600, 5300, 2800},
      {845, 28, K::fixed, 348, M::opaque, 1100, 2825, 5600, 2825},
      {873, 1, K::door, 196, M::keyed, 4375, 2625, 4375, 2625},
      {874, 1, K::door, 196, M::keyed, 5025, 2625, 5025, 2625},
      {875, 7, K::fixed, 375, M::keyed, 1500, 2650, 5500, 2650},
      {882, 1, K::fixed, 377, M::keyed, 2050, 2650, 2050, 2650},
      {883, 2, K::fixed, 378, M::keyed, 2090, 2650, 3150, 2650},
      {885, 2, K::fixed, 379, M::keyed, 3190, 2650, 4150, 2650},
      {887, 1, K::fixed, 380, M::keyed, 4190, 2650, 4190, 2650},
      {888, 1, K::fixed, 363, M::keyed, 1900, 2700, 1900, 2700},
      {889, 2, K::fixed, 360, M::keyed, 2600, 2700, 5600, 2700},
      {891, 1, K::fixed, 200, M::keyed, 1200, 2650, 1200, 2650},
      {892, 1, K::lever, 102, M::keyed, 1225, 2750, 1225, 2750},
      {893, 15, K::fixed, 393, M::opaque, 500, 2300, 900, 2500},
      {908, 33, K::fixed, 393, M::opaque, 5900, 2300, 6900, 2500},
      {941, 27, K::fixed, 350, M::opaque, 1100, 2300, 1900, 2500},
      {968, 57, K::fixed, 350, M::opaque, 3000, 2300, 4800, 2500},
      {1025, 9, K::fixed, 350, M::opaque, 5000, 2300, 5200, 2500},
      {1034, 12, K::fixed, 350, M::opaque, 5400, 2300, 5700, 2500},
      {1046, 3, K::fixed, 351, M::opaque, 1000, 2300, 1000, 2500},
      {1049, 30, K::fixed, 351, M::opaque, 2000, 2300, 2900, 2500},
      {1079, 12, K::fixed, 351, M::opaque, 4850, 2300, 5800, 2500},
      {1091, 29, K::fixed, 395, M::opaque, 1150, 2525, 5600, 2525},
      {1120, 3, K::fixed, 122, M::opaque, 4500, 2525, 4700, 2525},
      {1123, 1, K::fixed, 372, M::keyed, 1100, 2500, 1100, 2500},
      {1124, 1, K::fixed, 394, M::keyed, 4250, 2500, 4250, 2500},
      {1125, 1, K::fixed, 372, M::keyed, 5200, 2500, 5200, 2500},
      {1126, 1, K::fixed, 394, M::keyed, 5700, 2500, 5700, 2500},
      {1127, 4, K::fixed, 375, M::keyed, 1500, 2350, 5500, 2350},
      {1131, 1, K::fixed, 378, M::keyed, 3150, 2350, 3150, 2350},
      {1132, 2, K::fixed, 379, M::keyed, 3190, 2350, 4150, 2350},
      {1134, 1, K::fixed, 380, M::keyed, 4190, 2350, 4190, 2350},
      {1135, 1, K::fixed, 367, M::keyed, 1200, 2400, 1200, 2400},
      {1136, 1, K::fixed, 357, M::keyed, 3300, 2400, 3300, 2400},
      {1137, 1, K::fixed, 365, M::keyed, 3700, 2400, 3700, 2400},
      {1138, 1, K::fixed, 364, M::keyed, 4400, 2400, 4400, 2400},
      {1139, 1, K::lever, 3, M::keyed, 1175, 2450, 1175, 2450},
      {1140, 1, K::lever, 4, M::keyed, 5025, 2450, 5025, 2450},
      {1141, 1, K::lever, 5, M::keyed, 5425, 2450, 5425, 2450},
      {1142, 1, K::fixed, 200, M::keyed, 3550, 2350, 3550, 2350},
      {1143, 1, K::lever, 101, M::keyed, 3575, 2450, 3575, 2450},
      {1144, 1, K::door, 196, M::keyed, 1825, 2325, 1825, 2325},
      {1145, 15, K::fixed, 393, M::opaque, 500, 2000, 900, 2200},
      {1160, 33, K::fixed, 393, M::opaque, 5900, 2000, 6900, 2200},
      {1193, 1, K::fixed, 350, M::opaque, 1100, 2200, 1100, 2200},
      {1194, 6, K::fixed, 350, M::opaque, 3000, 2000, 3100, 2200},
      {1200, 30, K::fixed, 350, M::opaque, 3300, 2000, 4200, 2200},
      {1230, 3, K::fixed, 350, M::opaque, 4800, 2000, 4800, 2200},
      {1233, 40, K::fixed, 351, M::opaque, 1000, 2000, 2900, 2100},
      {1273, 19, K::fixed, 351, M::opaque, 1000, 2200, 2900, 2200},
      {1292, 3, K::fixed, 351, M::opaque, 3200, 2000, 3200, 2200},
      {1295, 15, K::fixed, 351, M::opaque, 4300, 2000, 4700, 2200},
      {1310, 33, K::fixed, 351, M::opaque, 4850, 2000, 5800, 2200},
      {1343, 6, K::fixed, 345, M::opaque, 3300, 2225, 3800, 2225},
      {1349, 1, K::fixed, 396, M::keyed, 3900, 2200, 3900, 2200},
      {1350, 2, K::fixed, 375, M::keyed, 3500, 2050, 4000, 2050},
      {1352, 1, K::fixed, 208, M::keyed, 4200, 2001, 4200, 2001},
      {1353, 1, K::fixed, 379, M::keyed, 4150, 2050, 4150, 2050},
      {1354, 1, K::fixed, 380, M::keyed, 4190, 2050, 4190, 2050},
      {1355, 1, K::fixed, 361, M::keyed, 3800, 2100, 3800, 2100},
      {1356, 1, K::lever, 2, M::keyed, 3425, 2150, 3425, 2150},
      {1357, 6, K::fixed, 404, M::opaque, 800, 1700, 900, 1900},
      {1363, 38, K::fixed, 350, M::opaque, 1100, 1700, 3100, 1800},
      {1401, 21, K::fixed, 350, M::opaque, 1100, 1900, 3100, 1900},
      {1422, 6, K::fixed, 350, M::opaque, 4000, 1700, 4100, 1900},
      {1428, 30, K::fixed, 350, M::opaque, 4800, 1700, 5700, 1900},
      {1458, 30, K::fixed, 404, M::opaque, 5900, 1700, 6800, 1900},
      {1488, 2, K::fixed, 125, M::keyed, 1600, 1700, 2600, 1700},
      {1490, 8, K::fixed, 392, M::opaque, 500, 1925, 6900, 1925},
      {1498, 3, K::fixed, 351, M::opaque, 1000, 1700, 1000, 1900},
      {1501, 45, K::fixed, 351, M::opaque, 3200, 1700, 5800, 1900},
      {1546, 3, K::fixed, 351, M::opaque, 6600, 1700, 6600, 1900},
      {1549, 29, K::fixed, 347, M::opaque, 1100, 1925, 5700, 1925},
      {1578, 7, K::fixed, 121, M::opaque, 5900, 1925, 6500, 1925},
      {1585, 1, K::door, 196, M::keyed, 875, 1725, 875, 1725},
      {1586, 1, K::door, 196, M::keyed, 1125, 1725, 1125, 1725},
      {1587, 1, K::door, 196, M::keyed, 1825, 1725, 1825, 1725},
      {1588, 1, K::door, 196, M::keyed, 5675, 1725, 5675, 1725},
      {1589, 1, K::door, 196, M::keyed, 5925, 1725, 5925, 1725},
      {1590, 1, K::door, 196, M::keyed, 6475, 1725, 6475, 1725},
      {1591, 1, K::door, 196, M::keyed, 6725, 1725, 6725, 1725},
      {1592, 1, K::fixed, 394, M::keyed, 3000, 1900, 3000, 1900},
      {1593, 6, K::fixed, 375, M::keyed, 1500, 1750, 5500, 1750},
      {1599, 2, K::fixed, 209, M::opaque, 1300, 1750, 6100, 1750},
      {1601, 1, K::fixed, 377, M::keyed, 2050, 1750, 2050, 1750},
      {1602, 1, K::fixed, 378, M::keyed, 2090, 1750, 2090, 1750},
      {1603, 1, K::fixed, 380, M::keyed, 4850, 1750, 4850, 1750},
      {1604, 1, K::fixed, 381, M::keyed, 4890, 1750, 4890, 1750},
      {1605, 1, K::fixed, 356, M::keyed, 1700, 1800, 1700, 1800},
      {1606, 1, K::fixed, 364, M::keyed, 5300, 1800, 5300, 1800},
      {1607, 1, K::fixed, 359, M::keyed, 6300, 1800, 6300, 1800},
      {1608, 1, K::fixed, 200, M::keyed, 5050, 1750, 5050, 1750},
      {1609, 1, K::lever, 104, M::keyed, 5075, 1850, 5075, 1850},
      {1610, 1, K::fixed, 201, M::keyed, 1250, 1750, 1250, 1750},
      {1611, 50, K::fixed, 350, M::opaque, 2100, 1400, 4800, 1500},
      {1661, 28, K::fixed, 350, M::opaque, 2100, 1600, 4800, 1600},
      {1689, 3, K::fixed, 125, M::keyed, 2600, 1400, 4600, 1400},
      {1692, 66, K::fixed, 351, M::opaque, 1000, 1400, 5800, 1600},
      {1758, 23, K::fixed, 346, M::opaque, 2100, 1625, 4700, 1625},
      {1781, 12, K::fixed, 352, M::opaque, 800, 1625, 6800, 1625},
      {1793, 5, K::fixed, 375, M::keyed, 2500, 1450, 4500, 1450},
      {1798, 1, K::fixed, 378, M::keyed, 3150, 1450, 3150, 1450},
      {1799, 2, K::fixed, 379, M::keyed, 3190, 1450, 4150, 1450},
      {1801, 1, K::fixed, 380, M::keyed, 4190, 1450, 4190, 1450},
      {1802, 2, K::fixed, 364, M::keyed, 2800, 1500, 3800, 1500},
      {1804, 1, K::lever, 1, M::keyed, 2225, 1550, 2225, 1550},
      {1805, 1, K::fixed, 396, M::keyed, 4800, 1600, 4800, 1600},
      {1806, 49, K::fixed, 352, M::opaque, 1000, 1325, 5800, 1325},
};

// Level 2's runs in the same form; the last run ends at item 1464 + 11 - 1 = 1474.
const RunEnds kLevel2Runs[] = {
      {1, 7, K::fixed, 120, M::opaque, 500, 950, 6500, 950},
      {8, 153, K::fixed, 393, M::opaque, 500, 3500, 5500, 3700},
      {161, 36, K::fixed, 133, M::opaque, 1600, 3500, 5100, 3500},
      {197, 33, K::fixed, 393, M::opaque, 500, 3200, 1500, 3400},
      {230, 12, K::fixed, 393, M::opaque, 5200, 3200, 5500, 3400},
      {242, 84, K::fixed, 129, M::opaque, 1700, 3200, 4800, 3400},
      {326, 28, K::fixed, 134, M::opaque, 1700, 3425, 4800, 3425},
      {354, 1, K::fixed, 122, M::opaque, 3700, 3425, 3700, 3425},
      {355, 24, K::fixed, 133, M::opaque, 1600, 3200, 5100, 3400},
      {379, 5, K::fixed, 375, M::keyed, 2000, 3250, 4500, 3250},
      {384, 33, K::fixed, 393, M::opaque, 500, 2900, 1500, 3100},
      {417, 12, K::fixed, 393, M::opaque, 5200, 2900, 5500, 3100},
      {429, 72, K::fixed, 129, M::opaque, 1700, 2900, 4800, 3100},
      {501, 12, K::fixed, 127, M::keyed, 1850, 3125, 3550, 3125},
      {513, 4, K::fixed, 134, M::opaque, 3800, 3125, 4100, 3125},
      {517, 2, K::fixed, 127, M::keyed, 4400, 3125, 4500, 3125},
      {519, 39, K::fixed, 133, M::opaque, 1600, 2900, 5100, 3100},
      {558, 1, K::door, 130, M::opaque, 1925, 2925, 1925, 2925},
      {559, 1, K::door, 130, M::opaque, 2675, 2925, 2675, 2925},
      {560, 1, K::door, 130, M::opaque, 3525, 2925, 3525, 2925},
      {561, 1, K::door, 130, M::opaque, 3925, 2925, 3925, 2925},
      {562, 1, K::lever, 2, M::keyed, 3375, 3050, 3375, 3050},
      {563, 1, K::fixed, 200, M::keyed, 4050, 2950, 4050, 2950},
      {564, 1, K::lever, 102, M::keyed, 4075, 3050, 4075, 3050},
      {565, 1, K::fixed, 375, M::keyed, 3000, 2950, 3000, 2950},
      {566, 33, K::fixed, 393, M::opaque, 500, 2600, 1500, 2800},
      {599, 12, K::fixed, 393, M::opaque, 5200, 2600, 5500, 2800},
      {611, 93, K::fixed, 129, M::opaque, 1700, 2600, 5000, 2800},
      {704, 2, K::fixed, 127, M::keyed, 1900, 2825, 1950, 2825},
      {706, 6, K::fixed, 134, M::opaque, 2050, 2825, 2550, 2825},
      {712, 9, K::fixed, 127, M::keyed, 2650, 2825, 3550, 2825},
      {721, 1, K::fixed, 134, M::opaque, 3650, 2825, 3650, 2825},
      {722, 5, K::fixed, 127, M::keyed, 3900, 2825, 4550, 2825},
      {727, 2, K::fixed, 134, M::opaque, 4900, 2825, 5000, 2825},
      {729, 18, K::fixed, 133, M::opaque, 1600, 2600, 5100, 2800},
      {747, 1, K::door, 130, M::opaque, 2675, 2625, 2675, 2625},
      {748, 1, K::door, 130, M::opaque, 3925, 2625, 3925, 2625},
      {749, 1, K::door, 130, M::opaque, 4925, 2625, 4925, 2625},
      {750, 2, K::fixed, 372, M::keyed, 1850, 2800, 2900, 2800},
      {752, 1, K::fixed, 394, M::keyed, 3750, 2800, 3750, 2800},
      {753, 1, K::fixed, 372, M::keyed, 4500, 2800, 4500, 2800},
      {754, 5, K::fixed, 375, M::keyed, 2000, 2650, 4500, 2650},
      {759, 1, K::fixed, 200, M::keyed, 3600, 2650, 3600, 2650},
      {760, 1, K::lever, 101, M::keyed, 3625, 2750, 3625, 2750},
      {761, 1, K::fixed, 202, M::keyed, 2600, 2650, 2600, 2650},
      {762, 45, K::fixed, 393, M::opaque, 500, 2300, 5500, 2500},
      {807, 96, K::fixed, 129, M::opaque, 1700, 2300, 5000, 2500},
      {903, 1, K::fixed, 134, M::opaque, 1750, 2525, 1750, 2525},
      {904, 19, K::fixed, 127, M::keyed, 1800, 2525, 3700, 2525},
      {923, 1, K::fixed, 134, M::opaque, 3800, 2525, 3800, 2525},
      {924, 7, K::fixed, 127, M::keyed, 3900, 2525, 4950, 2525},
      {931, 11, K::fixed, 122, M::opaque, 1900, 2525, 2750, 2525},
      {942, 12, K::fixed, 133, M::opaque, 1600, 2300, 5100, 2500},
      {954, 1, K::door, 130, M::opaque, 2925, 2325, 2925, 2325},
      {955, 1, K::fixed, 396, M::keyed, 1700, 2500, 1700, 2500},
      {956, 3, K::fixed, 372, M::keyed, 4050, 2500, 5050, 2500},
      {959, 5, K::fixed, 375, M::keyed, 2500, 2350, 5000, 2350},
      {964, 1, K::lever, 1, M::keyed, 2675, 2450, 2675, 2450},
      {965, 1, K::fixed, 200, M::keyed, 3050, 2350, 3050, 2350},
      {966, 1, K::lever, 103, M::keyed, 3075, 2450, 3075, 2450},
      {967, 74, K::fixed, 393, M::opaque, 500, 2000, 4100, 2100},
      {1041, 17, K::fixed, 393, M::opaque, 500, 2200, 4000, 2200},
      {1058, 69, K::fixed, 393, M::opaque, 5200, 2000, 7400, 2200},
      {1127, 26, K::fixed, 133, M::opaque, 1600, 2200, 4100, 2200},
      {1153, 3, K::fixed, 133, M::opaque, 5100, 2000, 5100, 2200},
      {1156, 27, K::fixed, 129, M::opaque, 4200, 2000, 5000, 2200},
      {1183, 2, K::fixed, 375, M::keyed, 4500, 2050, 5000, 2050},
      {1185, 21, K::fixed, 404, M::opaque, 500, 1700, 1200, 1900},
      {1206, 13, K::fixed, 100, M::keyed, 1300, 1825, 2500, 1825},
      {1219, 12, K::fixed, 128, M::opaque, 2600, 1700, 3000, 1900},
      {1231, 10, K::fixed, 100, M::keyed, 3100, 1825, 4000, 1825},
      {1241, 30, K::fixed, 129, M::opaque, 4100, 1700, 5000, 1900},
      {1271, 11, K::fixed, 100, M::keyed, 5200, 1825, 6300, 1825},
      {1282, 41, K::fixed, 392, M::opaque, 1100, 1925, 6300, 1925},
      {1323, 5, K::fixed, 121, M::opaque, 500, 1925, 900, 1925},
      {1328, 4, K::fixed, 127, M::keyed, 4400, 1925, 5000, 1925},
      {1332, 3, K::fixed, 351, M::opaque, 1000, 1700, 1000, 1900},
      {1335, 3, K::fixed, 126, M::opaque, 2800, 1700, 2800, 1900},
      {1338, 3, K::fixed, 133, M::opaque, 5100, 1700, 5100, 1900},
      {1341, 36, K::fixed, 126, M::opaque, 6000, 1700, 7400, 1900},
      {1377, 1, K::fixed, 196, M::keyed, 875, 1725, 875, 1725},
      {1378, 1, K::door, 196, M::keyed, 1125, 1725, 1125, 1725},
      {1379, 1, K::door, 130, M::opaque, 2675, 1725, 2675, 1725},
      {1380, 1, K::door, 130, M::opaque, 2925, 1725, 2925, 1725},
      {1381, 1, K::fixed, 209, M::opaque, 500, 1750, 500, 1750},
      {1382, 1, K::fixed, 359, M::keyed, 700, 1800, 700, 1800},
      {1383, 1, K::lever, 3, M::keyed, 4975, 1850, 4975, 1850},
      {1384, 2, K::fixed, 375, M::keyed, 4500, 1750, 5000, 1750},
      {1386, 30, K::fixed, 128, M::opaque, 6400, 1400, 7400, 1600},
      {1416, 10, K::fixed, 135, M::opaque, 4100, 1625, 5000, 1625},
      {1426, 1, K::fixed, 134, M::opaque, 5100, 1625, 5100, 1625},
      {1427, 6, K::fixed, 127, M::keyed, 5200, 1625, 5900, 1625},
      {1433, 1, K::fixed, 246, M::opaque, 6000, 1625, 6000, 1625},
      {1434, 1, K::fixed, 127, M::keyed, 6100, 1625, 6100, 1625},
      {1435, 10, K::fixed, 246, M::opaque, 6400, 1625, 7400, 1625},
      {1445, 8, K::fixed, 352, M::opaque, 500, 1625, 1200, 1625},
      {1453, 5, K::fixed, 132, M::opaque, 2600, 1625, 3000, 1625},
      {1458, 3, K::fixed, 126, M::opaque, 6900, 1400, 6900, 1600},
      {1461, 1, K::door, 130, M::opaque, 6775, 1425, 6775, 1425},
      {1462, 1, K::fixed, 130, M::opaque, 7025, 1425, 7025, 1425},
      {1463, 1, K::fixed, 372, M::keyed, 4050, 1600, 4050, 1600},
      {1464, 11, K::fixed, 132, M::opaque, 6400, 1325, 7400, 1325},
};

// One level's scenery and lighting sources, its expected run ends and counts, and its definition,
// used as the parameter of the parameterised tests below.
struct LevelWorld {
  int level;
  const std::vector<SceneryRun>& (*runs)();
  const std::vector<LightingItem>& (*lighting)();
  const RunEnds* ends;
  size_t run_count;
  SceneryCounts counts;  // fixed opaque, fixed keyed, door, lever, clock
  const LevelDefinition* definition;  // null while the level has no definition yet
};

// The counts add up to each level's item total: 1743 + 87 + 14 + 10 = 1854 for level 1 and 1320 +
// 136 + 12 + 6 = 1474 for level 2, matching the last run of each table.
const LevelWorld kWorlds[] = {
    {1, level1_scenery_runs, level1_lighting, kLevel1Runs, std::size(kLevel1Runs),
     {1743, 87, 14, 10, 0}, &level_1},
    {2, level2_scenery_runs, level2_lighting, kLevel2Runs, std::size(kLevel2Runs),
     {1320, 136, 12, 6, 0}, &level_2},
};

// Each test expands its level's runs afresh in the member initialiser, without a variable binder;
// bad data throws from scenery_items and fails the test before its body runs.
class LevelWorldTest : public ::testing::TestWithParam<LevelWorld> {
 protected:
  std::vector<SceneryItem> items = scenery_items(GetParam().runs());
};

// Compares the total and each kind against the table counts; neither level may have a clock.
TEST_P(LevelWorldTest, ExpandsToTheCountsOfEachKind) {
  const SceneryCounts got = count_scenery(items);
  const SceneryCounts& want = GetParam().counts;
  EXPECT_EQ(got.total(), want.total());
  EXPECT_EQ(got.fixed_opaque, want.fixed_opaque);
  EXPECT_EQ(got.fixed_keyed, want.fixed_keyed);
  EXPECT_EQ(got.door, want.door);
  EXPECT_EQ(got.lever, want.lever);
  EXPECT_EQ(got.clock, 0);
}

// Walks the table in order, checking that the runs tile the item list with no gaps or overlaps,
// and that each run's first and last items have the expected kind, picture, mode and position.
TEST_P(LevelWorldTest, EveryRunStartsAndEndsWhereTheLayoutPutsIt) {
  const LevelWorld& w = GetParam();
  ASSERT_EQ(w.runs().size(), w.run_count);
  // next is the item number at which the following run must start.
  int next = 1;
  for (size_t i = 0; i < w.run_count; ++i) {
    const RunEnds& r = w.ends[i];
    SCOPED_TRACE("run at item " + std::to_string(r.item));
    EXPECT_EQ(r.item, next);
    // For example, level 1's first run {1, 7} sets next to 8, which is where the second run
    // starts.
    next = r.item + r.count;
    // The run's last item number must not exceed the item count, so the indexing below stays in
    // range; the ASSERT stops this test at the first bad run.
    ASSERT_LE(static_cast<size_t>(r.item + r.count - 1), items.size());
    // Item numbers are 1-based, so item n is items[n - 1] and the run's last item, number item +
    // count - 1, is items[item + count - 2]; for {8, 15} that is items[7] and items[21].
    const SceneryItem& first = items[r.item - 1];
    const SceneryItem& last = items[r.item + r.count - 2];
    for (const SceneryItem* it : {&first, &last}) {
      EXPECT_EQ(it->kind, r.kind);
      EXPECT_EQ(it->picture, r.picture);
      EXPECT_EQ(it->mode, r.mode);
    }
    EXPECT_EQ(first.x, r.first_x);
    EXPECT_EQ(first.y, r.first_y);
    EXPECT_EQ(last.x, r.last_x);
    EXPECT_EQ(last.y, r.last_y);
  }
  // After the last run, next is one past the final item, so the tables must cover every expanded
  // item and no more.
  EXPECT_EQ(static_cast<size_t>(next - 1), items.size());
}

// Checks the scenery against the door and lever tables of the level definition; a level without a
// definition is skipped rather than failed.
TEST_P(LevelWorldTest, DoorAndLeverPicturesStandAtTheirStandPositions) {
  const LevelDefinition* def = GetParam().definition;
  if (!def) GTEST_SKIP() << "the level has no definition yet";
  // Every door of the table has a door item at its stand + (325, 150) showing its flag.
  for (const DoorEntry& d : def->doors) {
    SCOPED_TRACE("door at stand (" + std::to_string(d.stand_x) + ", " + std::to_string(d.stand_y) + ")");
    auto it = std::find_if(items.begin(), items.end(), [&](const SceneryItem& s) {
      // Doors are matched by kind and position only, so the first door item found at that position
      // is the one checked.
      return s.kind == K::door && s.x == d.stand_x + 325 && s.y == d.stand_y + 150;
    });
    ASSERT_NE(it, items.end());
    // Each door item here must read exactly one flag; the door test at the end of this file uses
    // an item that reads four.
    ASSERT_EQ(it->flag_count, 1);
    // The flag the item reads, looked up by name and index among the level's variables, must be
    // the door entry's first required flag.
    EXPECT_EQ(find_level_variable(def->variables, it->flag_refs[0].name, it->flag_refs[0].index),
              d.required_flags[0]);
  }
  // Every lever item stands at its lever's stand + (375, 275), and each lever has one.
  int lever_items = 0;
  // Goes from the items to the levers, so a lever item without a table entry fails at that item.
  for (const SceneryItem& s : items) {
    if (s.kind != K::lever) continue;
    ++lever_items;
    // Lever items carry the lever's number in picture; for example, item 639 in level 1 has
    // picture 6 and must match the lever whose lever_id is 6.
    auto l = std::find_if(def->levers.begin(), def->levers.end(),
                          [&](const LeverEntry& l) { return l.lever_id == s.picture; });
    ASSERT_NE(l, def->levers.end()) << "lever item " << s.picture;
    EXPECT_EQ(s.x, l->stand_x + 375) << "lever " << s.picture;
    EXPECT_EQ(s.y, l->stand_y + 275) << "lever " << s.picture;
    EXPECT_EQ(s.mode, M::keyed);
  }
  // Each lever item has already found its entry above; equal totals also require the table to hold
  // no more levers than there are lever items.
  EXPECT_EQ(lever_items, static_cast<int>(def->levers.size()));
}

// Picture 375 is the lamp body; each lamp position in the lighting rows must have exactly one
// keyed body at the same (x, y).
TEST_P(LevelWorldTest, EveryLampOfTheLightingHasItsLampBody) {
  // A multimap keeps two bodies at one position as separate entries, so that position's count
  // becomes 2 and the lamp check rejects it; the mapped value is unused.
  std::multimap<std::pair<int, int>, int> bodies;
  for (const SceneryItem& s : items)
    if (s.kind == K::fixed && s.picture == 375) {
      EXPECT_EQ(s.mode, M::keyed);
      bodies.insert({{s.x, s.y}, 0});
    }
  size_t lamps = 0;
  for (const LightingItem& li : GetParam().lighting()) {
    // Only LampRow entries carry lamps; tickers and other lighting items are skipped.
    const LampRow* row = std::get_if<LampRow>(&li);
    if (!row) continue;
    for (int x : row->lamps) {
      ++lamps;
      // A row's y applies to all of its x positions, and each resulting point must hold exactly
      // one lamp body.
      EXPECT_EQ(bodies.count({x, row->y}), 1u) << "lamp at (" << x << ", " << row->y << ")";
    }
  }
  // Equal totals, together with each lamp finding exactly one body, mean no body is left over
  // unless two lamps share a position.
  EXPECT_EQ(lamps, bodies.size());
}

// Names the instances Level1 and Level2 from the parameter's level number.
INSTANTIATE_TEST_SUITE_P(Levels, LevelWorldTest, ::testing::ValuesIn(kWorlds),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

// ---- Level 1: the door flags at the start and the tickers --------------------------------

struct Level1Variables {
  // Index 0 is unused. The six ones at 5, 6, 7, 10, 11 and 14 are the doors usable at the start,
  // and the test below expects six door items to show open.
  int32_t door_usable[15] = {0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 1, 1, 0, 0, 1};  // [1..14]
  // These are targets for the binder in the ticker test; their values are never read there, and
  // only their addresses are compared.
  int32_t tips_pos = 0, tips_tick = 0, exit_sign_pos = 0, exit_sign_tick = 0;
  Text tips_text = "tips", exit_sign_text = "exit";
};

// Expands level 1 with a binder into v, so door items read v.door_usable; any other name, and any
// index outside 1..14, binds to nothing.
TEST(Level1World, AtTheStartOnlyTheOpenDoorsShowTheOpenPicture) {
  Level1Variables v;
  const auto items = scenery_items(level1_scenery_runs(), [&](std::string_view name, int32_t i) -> int32_t* {
    return name == "door_usable" && i >= 1 && i <= 14 ? &v.door_usable[i] : nullptr;
  });
  std::vector<int> open_items;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].kind != K::door) continue;
    // In level 1, 196 is the open door picture and 205 the closed one, chosen from the item's flag
    // each time current_picture() is called.
    if (items[i].current_picture() == 196) {
      open_items.push_back(static_cast<int>(i) + 1);
    } else {
      EXPECT_EQ(items[i].current_picture(), 205);
    }
  }
  // These are item numbers, 1-based as in the run tables: 631 and 634 at y 2925, 874 at y 2625,
  // and 1589..1591 at y 1725.
  EXPECT_EQ(open_items, (std::vector<int>{631, 634, 874, 1589, 1590, 1591}));

  // Lever 3's first pull opens both lift doors (items 1144 and 1587).
  v.door_usable[8] = v.door_usable[3] = 1;
  // Writing v after expansion changes what the already expanded items show, so the items hold
  // pointers to the flags rather than copies of their values.
  EXPECT_EQ(items[1144 - 1].current_picture(), 196);
  EXPECT_EQ(items[1587 - 1].current_picture(), 196);
}

// Binds a copy of level 1's lighting to local variables and checks that the two tickers point at
// them; the int binder ignores the index.
TEST(Level1World, TheTickersBindToTheirVariables) {
  Level1Variables v;
  std::vector<LightingItem> lighting = level1_lighting();
  const std::string error = bind_lighting(
      lighting,
      [&](std::string_view name, int32_t) -> int32_t* {
        if (name == "tips_pos") return &v.tips_pos;
        if (name == "tips_tick") return &v.tips_tick;
        if (name == "exit_sign_pos") return &v.exit_sign_pos;
        if (name == "exit_sign_tick") return &v.exit_sign_tick;
        return nullptr;
      },
      [&](std::string_view name) -> const Text* {
        return name == "tips_text" ? &v.tips_text : name == "exit_sign_text" ? &v.exit_sign_text : nullptr;
      });
  // bind_lighting reports failure as a non-empty message, and an empty message is the success
  // result.
  ASSERT_EQ(error, "");
  ASSERT_EQ(lighting.size(), 8u);
  // The tickers are the sixth and seventh of the eight lighting items; get_if yields null if
  // either slot holds another kind, and the ASSERT below then stops the test.
  const Ticker* tips = std::get_if<Ticker>(&lighting[5]);
  const Ticker* exit_sign = std::get_if<Ticker>(&lighting[6]);
  ASSERT_TRUE(tips && exit_sign);
  EXPECT_EQ(tips->text, &v.tips_text);
  EXPECT_EQ(tips->pos, &v.tips_pos);
  EXPECT_EQ(exit_sign->tick, &v.exit_sign_tick);
  EXPECT_EQ(tips->colour, 0 + 256 * 255);
  EXPECT_EQ(exit_sign->colour, 255 + 256 * 255);
  // Each text stands 5 px inside its board (the opaque boards 209).
  EXPECT_EQ(tips->x, 1300 + 5);
  // The tips board is the first picture 209 of run 1599, at (1300, 1750), and the exit sign's
  // board is the second, at (6100, 1750).
  EXPECT_EQ(exit_sign->y, 1750 + 5);
}

// In level 2 the start door is bound to a scalar, start_door_usable with no index, which is
// separate from the door_usable array.
TEST(Level2World, TheStartDoorHasItsOwnFlag) {
  // door_usable is indexed 1..11, as the binder allows, and index 0 is unused.
  int32_t start_door = 0, door_usable[12] = {};
  const auto items = scenery_items(level2_scenery_runs(), [&](std::string_view name, int32_t i) -> int32_t* {
    if (name == "start_door_usable" && i == VarRef::no_index) return &start_door;
    if (name == "door_usable" && i >= 1 && i <= 11) return &door_usable[i];
    return nullptr;
  });
  // Item 1378 is the keyed door with picture 196 listed as run 1378 in kLevel2Runs.
  const SceneryItem& start_item = items[1378 - 1];
  EXPECT_EQ(start_item.kind, K::door);
  EXPECT_EQ(start_item.mode, M::keyed);
  // The door shows closed at first because start_door is 0; setting it to 1 changes the same
  // item's picture without expanding again.
  EXPECT_EQ(start_item.current_picture(), 205);
  start_door = 1;
  EXPECT_EQ(start_item.current_picture(), 196);
  // The exit door (item 1461) follows door_usable[1].
  EXPECT_EQ(items[1461 - 1].current_picture(), 131);
  // Item 1461 is an opaque door that shows 131 while closed and 130 once door_usable[1] is 1.
  door_usable[1] = 1;
  EXPECT_EQ(items[1461 - 1].current_picture(), 130);
}

// ---- The run notation -----------------------------------------------------------------

TEST(RunValues, ReadsEveryFormTheLevelsUse) {
  struct Case {
    const char* text;
    std::vector<int32_t> values;
  };
  // A bare a..b steps by 100 (500..900 gives five values) and step N overrides that. a-b/N is the
  // same range with an explicit step, commas join parts, and spaces around numbers are allowed.
  const Case cases[] = {
      {"950", {950}},
      {"500..900", {500, 600, 700, 800, 900}},
      {"500..6500 step 1000", {500, 1500, 2500, 3500, 4500, 5500, 6500}},
      {"1900..2000 step 50, 2600", {1900, 1950, 2000, 2600}},
      {"4850, 4900..5100", {4850, 4900, 5000, 5100}},
      {"500-700/100, 720", {500, 600, 700, 720}},
      {" 1300 ,1400 ", {1300, 1400}},
  };
  // Each case checks both for an empty error and for the exact values, and names the input on
  // failure.
  for (const Case& c : cases) {
    const Checked<std::vector<int32_t>> parsed = parse_run_values(c.text);
    EXPECT_EQ(parsed.error, "") << c.text;
    EXPECT_EQ(parsed.value, c.values) << c.text;
  }
}

TEST(RunValues, RefusesWhatIsNotAList) {
  // The refused forms are empty text, a range without an end, 500..950 (steps of 100 from 500 skip
  // 950), a reversed range, a non-number, an empty list part, a zero step, and a-b without /step.
  for (const char* bad : {"", "500..", "500..950", "900..500", "12a", "500, , 600", "500..900 step 0", "500-900"}) {
    const Checked<std::vector<int32_t>> parsed = parse_run_values(bad);
    EXPECT_FALSE(parsed.ok()) << '"' << bad << '"';
    // The error must contain the whole input wrapped in double quotes.
    EXPECT_NE(parsed.error.find("\"" + std::string(bad) + "\""), std::string::npos) << parsed.error;
  }
}

// rows varies x fastest within each y, columns varies y fastest within each x, and single takes a
// list on one side only.
TEST(RunPositions, RowsAndColumnsOrderTheGrid) {
  using P = std::vector<std::pair<int32_t, int32_t>>;
  EXPECT_EQ(run_part_positions({"1, 2", "10, 20", RunOrder::rows}).value, (P{{1, 10}, {2, 10}, {1, 20}, {2, 20}}));
  EXPECT_EQ(run_part_positions({"1, 2", "10, 20", RunOrder::columns}).value, (P{{1, 10}, {1, 20}, {2, 10}, {2, 20}}));
  EXPECT_EQ(run_part_positions({"1", "10, 20", RunOrder::single}).value, (P{{1, 10}, {1, 20}}));
  // Two values on both sides with single order is refused; the expansion test below calls this a
  // missing order.
  EXPECT_FALSE(run_part_positions({"1, 2", "10, 20", RunOrder::single}).ok());
  // An unreadable value list on either side also refuses the part.
  EXPECT_FALSE(run_part_positions({"1, 2", "1x", RunOrder::rows}).ok());
}

TEST(ExpandScenery, PartsOfOneRunFollowEachOther) {
  // Run 1 has two parts, 500..700 at y 3500 (three items) and then 500 and 600 at y 3600 (two
  // items), which gives its count of 5; run 2 adds two clocks as items 6 and 7.
  const std::vector<SceneryRun> runs = {
      {1, 5, fixed_picture(393), M::opaque, {{"500..700", "3500", RunOrder::single}, {"500, 600", "3600", RunOrder::single}}},
      {6, 2, clock_look(), M::opaque, {{"3190, 4690", "3245", RunOrder::single}}},
  };
  // Only the addresses matter here, because the clock items must point at these two variables.
  int32_t minutes = 136, seconds = 140;
  const auto items = scenery_items(runs, [&](std::string_view name, int32_t) -> int32_t* {
    return name == "countdown_minutes" ? &minutes : name == "countdown_seconds" ? &seconds : nullptr;
  });
  ASSERT_EQ(items.size(), 7u);
  // items[3] is item 4, the first item of run 1's second part, so parts follow each other in the
  // order written.
  EXPECT_EQ(items[3].x, 500);
  EXPECT_EQ(items[3].y, 3600);
  // items[6] is item 7, the second clock.
  EXPECT_EQ(items[6].kind, K::clock);
  EXPECT_EQ(items[6].minutes, &minutes);
  EXPECT_EQ(items[6].seconds, &seconds);
}

// Each bad run list must fail with no items at all and with an error that starts with the failing
// run's item number.
TEST(ExpandScenery, RefusesRunsThatDoNotAddUp) {
  auto door = door_look(196, 205, VarRef{"door_usable", 4});
  // Each inner list is one whole scenery, here made of a single run.
  const std::vector<std::vector<SceneryRun>> bad = {
      {{1, 3, fixed_picture(350), M::opaque, {{"500..900", "1700", RunOrder::single}}}},      // 5 items, not 3
      {{2, 1, fixed_picture(350), M::opaque, {{"500", "1700", RunOrder::single}}}},           // starts at item 2
      {{1, 1, lever_look(3), M::opaque, {{"500", "1700", RunOrder::single}}}},                // levers are keyed
      {{1, 1, door_look(196, 205, std::array<VarRef, 4>{}), M::keyed, {{"500", "1700", RunOrder::single}}}},
      {{1, 1, door, M::keyed, {{"500", "1700", RunOrder::single}}}},                          // unknown flag
      {{1, 4, fixed_picture(350), M::opaque, {{"500, 600", "1700, 1800", RunOrder::single}}}},  // no order
  };
  // The binder returns null for every name, so the door flag door_usable[4] cannot be found.
  for (const auto& runs : bad) {
    const Checked<std::vector<SceneryItem>> expanded =
        expand_scenery(runs, [](std::string_view, int32_t) -> int32_t* { return nullptr; });
    EXPECT_FALSE(expanded.ok());
    // A failed expansion returns nothing, not even the items made before the error.
    EXPECT_TRUE(expanded.value.empty());
    // rfind from position 0 can only match at the start, so this checks that the message begins
    // with the prefix.
    EXPECT_EQ(expanded.error.rfind("run at item " + std::to_string(runs[0].item) + ": ", 0), 0u)
        << expanded.error;
  }
}

// Covers every level from 1 to last_level, including levels that are not in kWorlds, using
// expand_scenery's default binder.
TEST(LevelData, EveryLevelsSceneryExpandsWithoutError) {
  using Runs = const std::vector<SceneryRun>& (*)();
  // Indexed by level - 1.
  const Runs worlds[last_level] = {level1_scenery_runs, level2_scenery_runs, level3_scenery_runs,
                                   level4_scenery_runs};
  for (int level = 1; level <= last_level; ++level) {
    const Checked<std::vector<SceneryItem>> expanded = expand_scenery(worlds[level - 1]());
    EXPECT_EQ(expanded.error, "") << "level " << level;
    EXPECT_FALSE(expanded.value.empty()) << "level " << level;
  }
}

// As the level start does it: the scenery and lighting bound to the level's variables.
TEST(LevelData, EveryDefinedLevelBindsItsSceneryAndLighting) {
  // Registers the level definitions so that level_definition can find them; levels without a
  // definition are skipped in the loop.
  install_levels();
  for (int level = 1; level <= last_level; ++level) {
    const LevelDefinition* definition = level_definition(level);
    if (!definition) continue;
    // make_current_level returns an empty message on success, and level_scenery must then hold the
    // level's items.
    EXPECT_EQ(make_current_level(*definition), "") << "level " << level;
    EXPECT_FALSE(level_scenery.empty()) << "level " << level;
  }
  // Level 1 must be defined, so the loop above checked at least one level.
  ASSERT_NE(level_definition(1), nullptr);
}

TEST(SceneryItem, ADoorOpensOnlyWhenAllItsFlagsAreOne) {
  // Index 0 is unused; the door reads indexes 1..4, and of those, 3 and 4 start at 1.
  int32_t locks[5] = {0, 0, 1, 1, 0};  // [1..4]
  const std::vector<SceneryRun> runs = {
      {1, 1, door_look(130, 131, {VarRef{"lock_flags", 1}, VarRef{"lock_flags", 2}, VarRef{"lock_flags", 3}, VarRef{"lock_flags", 4}}),
       M::opaque, {{"2675", "1425", RunOrder::single}}}};
  // This binder ignores the name and returns a pointer into locks for any index.
  const auto items = scenery_items(runs, [&](std::string_view, int32_t i) { return &locks[i]; });
  ASSERT_EQ(items[0].flag_count, 4);
  // With locks 1 and 2 still at 0, the door shows its closed picture 131; 130 is the open one.
  EXPECT_EQ(items[0].current_picture(), 131);
  locks[4] = 1;
  EXPECT_EQ(items[0].current_picture(), 131);  // lock 1 is still 0
  locks[1] = 1;
  // The door shows 130 only once all four of its flags are 1.
  EXPECT_EQ(items[0].current_picture(), 130);
}

}  // namespace
