// Level 1's drawn world: the scenery runs and the lighting list, as plain data.
#pragma once

#include <vector>

#include "engine/scenery.h"

// The scenery of level 1 as runs, in drawing order (expand with expand_scenery).
const std::vector<SceneryRun>& level1_scenery_runs();

// The lighting list of level 1, in drawing order, with its variables by name
// (bind with bind_lighting).
const std::vector<LightingItem>& level1_lighting();
