// Level 3: the locked lift and its four locks, the status lights, the barrier switches
// and the dropping balls.
//
// Arrays are numbered from 1 as the level names them (door_usable[1..36],
// barrier_on[1..5], lock_flags[1..4]); element 0 is unused. The patrol ball's offsets and
// the release states of balls 2 and 3 live in the shared ball slots (ball_offset_x,
// ball_offset_y, ball_release_1, ball_release_2); ball 4's release state is the level's
// own ball_release_3.
#pragma once

#include <cstdint>

#include "engine/level_definition.h"

// The definition the engine plays level 3 with.
extern const LevelDefinition level_3;

struct Level3Variables {
  static constexpr int lock_count = 4;
  static constexpr int barrier_count = 5;
  static constexpr int exit_door = 35;  // door_usable[35]: the exit

  int32_t ball_release_3 = 0;  // ball 4: 0 hanging, 1 dropping, 2 at rest
  int32_t drop_offset_1 = 0;   // how far balls 2, 3 and 4 have dropped (0..300)
  int32_t drop_offset_2 = 0;
  int32_t drop_offset_3 = 0;
  int32_t patrol_phase = 0;    // ball 1: 1 outward, 2 back
  int32_t door_usable[37] = {};  // [6] the start door, shut; [7] a spare flag of no door
  int32_t barrier_on[6] = {};
  int32_t status_blink_phase = 0;    // the status lights show while 1
  int32_t status_blink_counter = 0;  // frames since the phase last changed (0..50)
  int32_t lock_flags[5] = {};
  // 1 while the save guard refuses a save (level_3_save_allowed), shown in the trace;
  // the guard itself is asked when a save is written. Not saved: it follows from the
  // release states.
  int32_t save_blocked = 0;
};

extern Level3Variables level3;

// Where the locked lift and the exit are entered.
constexpr int32_t level_3_lift_x = 2350;
constexpr int32_t level_3_lift_y = 1275;
constexpr int32_t level_3_exit_x = 5700;
constexpr int32_t level_3_exit_y = 3075;

// Level 3's after_falls step: the blink of the status lights, then save_blocked.
void level_3_after_falls();

// The status lights are hidden for 51 unpaused frames and shown for 51.
void update_status_blink();

// The save guard of the drop order. A dropped ball rests on storey 975 at body height
// and nothing passes it (a jump rises only 104 px), a hanging ball bars the crossing of
// storey 675 above, and the player comes to the three drop levers from the left, where
// every save lever stands. Released 4, 3, 2, no ball ever lands between the player and
// a lever still to pull. The orders 3, 4, 2 and 4, 2, 3 can be finished too, but only by
// running on under the ball just released while it falls (for about the first 230 px of
// its drop); from the orders 2, 3, 4 and 2, 4, 3 and 3, 2, 4 there is no way on. A save
// keeps the drops as they stand and brings the player back at a save lever, to the
// left, from where a run under a falling ball is not to be counted on; so a save is let
// through only in the states of the order 4, 3, 2: every ball released has every ball
// to its right released too. Any other state could bring every death and every
// continue back into a level that cannot be finished.
bool level_3_save_allowed();

// Draws a status light while the lights are shown: green when its lock is set, red
// otherwise, over the darkness.
void draw_status_light(const StatusLight& light);
