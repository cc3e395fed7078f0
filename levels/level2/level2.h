// Level 2: the storeys below the roof, with the timed barrier room and the hall of the
// swinging balls.
//
// Door flags and barrier flags are numbered from 1 as the level names them
// (door_usable[1..11], barrier_on[1..13]); element 0 of each array is unused. The
// patrol ball's offsets are the shared ball slots ball_offset_x / ball_offset_y; the
// three other ball slots are saved and never change in level 2.
#pragma once

#include <cstdint>

#include "engine/level_definition.h"

// The definition the engine plays level 2 with.
extern const LevelDefinition level_2;

struct Level2Variables {
  int32_t door_usable[12] = {};   // [1] the exit, [2..11] doors 2..11
  int32_t start_door_usable = 0;  // the closed door behind the start; nothing opens it
  int32_t barrier_on[14] = {};    // [1..13]; [12] belongs to no barrier
  int32_t barrier_timer = 0;      // the timed group's frame counter
  int32_t patrol_phase = 0;       // the patrol ball: 1 outward, 2 back
};

extern Level2Variables level2;

// Where the exit door is entered.
constexpr int32_t level_2_exit_x = 6450;
constexpr int32_t level_2_exit_y = 1275;
