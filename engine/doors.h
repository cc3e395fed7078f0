// Doors, lifts and the exit: the door table of a level and the passage phase.
//
// A door row names the exact stand position at which a release of Up opens it, the
// level flags that must all be 1, and what the passage does in its moving state.
// Flags are level variables referenced by pointer, so a level's table is const data:
//
//   const DoorEntry level_doors[] = {
//       {5350, 1575, {&door_usable[3]}, DoorAction::horizontal, 5600},
//       {2100, 2175, {}, DoorAction::vertical, 1555},   // always open
//       {7050, 375, {&door_usable[9]}, DoorAction::exit},
//   };
//
// The move's direction is not stored: +5 per frame when `target` is greater than the
// start of the move (stand_x, or stand_y - 20 for a vertical move), -5 otherwise.
#pragma once

#include <cstdint>

#include "engine/level_rows.h"

// The door phase of the play frame: the door test on a release of Up, then the five
// passage states in state order (a block that changes the state is followed in the
// same frame by the block of the new state). Clears the level's closed_after_passage
// flags at the end of every passage and raises the level end for an exit.
void update_doors();

