// Level 2's drawn world: the scenery runs and the lighting list, as plain data.
#pragma once

#include <vector>

#include "engine/scenery.h"

// The scenery of level 2 as runs, in drawing order (expand with expand_scenery).
const std::vector<SceneryRun>& level2_scenery_runs();

// The lighting list of level 2, in drawing order, with its variables by name
// (bind with bind_lighting).
const std::vector<LightingItem>& level2_lighting();
