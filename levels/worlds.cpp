/*
 * Maps a level number to the scenery runs from that level's world.h, returning nullptr for level 0
 * and any number above 4.
 */
#include "levels/worlds.h"

#include "levels/level1/world.h"
#include "levels/level2/world.h"
#include "levels/level3/world.h"
#include "levels/level4/world.h"

const std::vector<SceneryRun>* level_scenery_runs(int level) {
  switch (level) {
    case 1: return &level1_scenery_runs();
    case 2: return &level2_scenery_runs();
    case 3: return &level3_scenery_runs();
    case 4: return &level4_scenery_runs();
    default: return nullptr;
  }
}
