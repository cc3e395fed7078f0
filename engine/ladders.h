// Ladders: columns of ladder cells in the level grid. The ladder phase tests the cells
// above and below the player's feet, grabs the ladder on Up or Down, climbs in whole
// 50-pixel steps of 5 pixels per frame and lets a player slide down a ladder column.
// Hanging on a ladder and dropping the ladder state on a floor are steps of the floor
// phase (apply_floor_and_gravity).
#pragma once

#include <cstdint>

void update_ladders();
