// The drawn worlds of every level that has one, by level number, for the tools and
// tests that walk all levels (grid derivation, previews, integrity checks).
#pragma once

#include <vector>

#include "engine/scenery.h"

// Each levels/level<k>/world.h declares level<k>_scenery_runs() and level<k>_lighting();
// a level whose world.h exists is picked up here.

// The scenery runs of level 1..4, or nullptr for a level whose world is not there.
const std::vector<SceneryRun>* level_scenery_runs(int level);
// The lighting list of level 1..4, or nullptr.
const std::vector<LightingItem>* level_lighting(int level);
