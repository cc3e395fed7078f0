/*
 * Registers setup_level_1 as the start of level 1.
 */
#include "levels/install.h"

#include "levels/level1/level1.h"
#include "shell/screens.h"

void install_levels() { install_level_start(1, setup_level_1); }
