// Level 3's drawn world: the scenery runs (1740 items, bottom-up by storey) and the
// lighting list (six lamp rows interleaved with the eight status lights of the locks).
#pragma once

#include <vector>

#include "engine/scenery.h"

// The scenery of level 3 as runs, in drawing order; expand_scenery() gives the items.
const std::vector<SceneryRun>& level3_scenery_runs();

// The lighting items of level 3, in drawing order (status lights not yet bound).
const std::vector<LightingItem>& level3_lighting();
