// The drawn worlds of every level, by level number, for the tools and tests that walk all
// levels (grid derivation, previews, integrity checks).
#pragma once

#include <vector>

#include "engine/scenery.h"

// The scenery runs of level 1..4 (levels/level<k>/world.h), or nullptr for another number.
const std::vector<SceneryRun>* level_scenery_runs(int level);
