// Level 4's drawn world: the scenery runs (1516 items, the backdrop and then one block
// per storey from 3075 up to 1275 and the roof) and the lighting list (seven lamp rows
// and the seven rows of alarm lamps at the 30 wall clocks).
#pragma once

#include <vector>

#include "engine/scenery.h"

// The scenery of level 4 as runs, in drawing order; expand_scenery() gives the items.
const std::vector<SceneryRun>& level4_scenery_runs();

// The lighting items of level 4, in drawing order.
const std::vector<LightingItem>& level4_lighting();
