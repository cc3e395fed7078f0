#include "levels/registry.h"

#include "engine/level_registry.h"
#include "levels/level1/level1.h"
#include "levels/level2/level2.h"
#include "levels/level3/level3.h"
#include "levels/level4/level4.h"

namespace {
// The definition of level k at [k]; a level not listed leads to the placeholder.
const LevelDefinition* const levels[] = {
    nullptr,
    &level_1,
    &level_2,
    &level_3,
    &level_4,
};
}  // namespace

void install_levels() { install_level_definitions(levels); }
