#include "levels/worlds.h"

#include "levels/level1/world.h"
#include "levels/level2/world.h"
#if __has_include("levels/level3/world.h")
#include "levels/level3/world.h"
#define MORVASK_HAS_LEVEL3_WORLD 1
#endif
#if __has_include("levels/level4/world.h")
#include "levels/level4/world.h"
#define MORVASK_HAS_LEVEL4_WORLD 1
#endif

const std::vector<SceneryRun>* level_scenery_runs(int level) {
  switch (level) {
    case 1: return &level1_scenery_runs();
    case 2: return &level2_scenery_runs();
#ifdef MORVASK_HAS_LEVEL3_WORLD
    case 3: return &level3_scenery_runs();
#endif
#ifdef MORVASK_HAS_LEVEL4_WORLD
    case 4: return &level4_scenery_runs();
#endif
    default: return nullptr;
  }
}

const std::vector<LightingItem>* level_lighting(int level) {
  switch (level) {
    case 1: return &level1_lighting();
    case 2: return &level2_lighting();
#ifdef MORVASK_HAS_LEVEL3_WORLD
    case 3: return &level3_lighting();
#endif
#ifdef MORVASK_HAS_LEVEL4_WORLD
    case 4: return &level4_lighting();
#endif
    default: return nullptr;
  }
}
