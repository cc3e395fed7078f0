// Level 1's entry points: the level start, its loader thread and its play loop.
#include "engine/level_start.h"
#include "engine/play_loop.h"
#include "levels/level1/level1.h"

void load_level_1_assets(int) { load_level_assets(level_1_definition()); }

void setup_level_1() { run_level_start(level_1_definition(), load_level_1_assets); }

void play_level_1() { run_play_loop(level_1_definition()); }
