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
  // 1 while the drops stand in an order from which the level cannot be finished; a save
  // lever then writes nothing. Not saved: it follows from the release states.
  int32_t save_blocked = 0;
};

extern Level3Variables level3;

// Where the locked lift and the exit are entered.
constexpr int32_t level_3_lift_x = 2350;
constexpr int32_t level_3_lift_y = 1275;
constexpr int32_t level_3_exit_x = 5700;
constexpr int32_t level_3_exit_y = 3075;

// Level 3's after_falls step: the blink of the status lights, then the save guard.
void level_3_after_falls();

// The status lights are hidden for 51 unpaused frames and shown for 51.
void update_status_blink();

// A dropped ball rests on storey 975 at body height, and nothing passes it: a jump rises
// only 104 px. The player comes down to the three drop levers from the left, so the
// balls must be released from the right (ball 4, then 3, then 2): a ball released
// while one to its right still hangs leaves the lever of that one beyond reach, and a
// hanging ball bars the crossing of storey 675 above. A save in such a state would
// bring every death and every continue back into a level that cannot be finished, so
// save_blocked is 1 while it holds and a save lever then writes nothing.
void update_save_guard();

// Draws a status light while the lights are shown: green when its lock is set, red
// otherwise, over the darkness.
void draw_status_light(const StatusLight& light);
