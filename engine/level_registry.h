// The levels the game knows: the definition of level k for k = 1 .. last_level.
//
// The levels hand their definitions over once before the game starts; each defined
// level then has a level start in the screen table, and a level not defined leads to
// the placeholder screen.
#pragma once

#include <cstdint>
#include <span>

#include "engine/level_definition.h"

constexpr int32_t last_level = 4;

// levels[k] is level k's definition or null (levels[0] is unused). Installs the level
// start of every defined level into the screen table and forgets earlier ones.
void install_level_definitions(std::span<const LevelDefinition* const> levels);

// The definition of level k, or null.
const LevelDefinition* level_definition(int32_t level);

// The loader thread of a level that the registry knows (the argument is its number).
void load_registered_level_assets(int32_t level);
