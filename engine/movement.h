// The player's movement: drawing the player, walking and running cell by cell,
// crouching, jumping, the long-fall cancel, the wall probes, and floor and gravity.
//
// Positions: the player's picture stands at world (scroll_x + 325, scroll_y + 175) and is
// drawn at screen (325, 175); the body column is x = scroll_x + 350 .. + 399, the feet
// line scroll_y + 374, the floor line scroll_y + 375; a player on a storey's floor has
// scroll_y mod 300 = 75.
//
// Walks and runs step 2 or 5 pixels per frame and end on multiples of 50. A step never
// passes over a multiple of 50: when the next multiple in the direction of the motion is
// nearer than the step, the step ends on it. On the grid this changes nothing (2 and 5
// divide 50); a motion that starts off the grid (after a long fall cancelled a walk and
// the landing was survived) regains it at the next multiple, where the stop test and
// the wall probes work as usual.
#pragma once

#include <cstdint>

#include "engine/play_state.h"

void draw_player();
void update_walk_run();
void update_crouch();
void update_jump();
void apply_long_fall();
void probe_walls();
void apply_floor_and_gravity();

// scroll_x moved by step (positive or negative) without passing over a multiple of 50.
int32_t step_towards_grid(int32_t scroll_x, int32_t step);

// y mod 300 in 0..299, also for negative y.
int32_t storey_offset(int32_t scroll_y);
// True when the player stands at a storey's floor position (scroll_y mod 300 = 75).
bool at_storey_floor(int32_t scroll_y);
