// Level 1: the first storeys of the building.
//
// Door flags and barrier flags are numbered from 1 as the level names them
// (door_usable[1..14], barrier_on[1..3]); element 0 of each array is unused. The ball
// variables live in the shared ball slots, the swinging-ball angles in the session, and
// music_state and tension_volume in the engine's tension music.
#pragma once

#include <cstdint>
#include <span>

#include "engine/level_definition.h"
#include "platform/platform.h"

// The definition the engine plays level 1 with.
extern const LevelDefinition level_1;

struct Level1Variables {
  int32_t door_usable[15] = {};  // [1..14]
  int32_t barrier_on[4] = {};    // [1..3]: the barriers at x 4500, 4600, 4700
  int32_t level1_spare = 0;      // only passes through the save line

  Text ticker_gap;
  Text tip_texts[13];  // [1..12]
  Text exit_sign_message;
  Text tips_text;
  Text exit_sign_text;
  int32_t tips_pos = 0;
  int32_t tips_tick = 0;
  int32_t exit_sign_pos = 0;
  int32_t exit_sign_tick = 0;
};

extern Level1Variables level1;

// Names for the door flags with a role of their own.
constexpr int start_door = 2;     // door_usable[2]: the closed door behind the start
constexpr int lift_top_door = 3;  // door_usable[3]: the upper door of the lift
constexpr int lift_door = 8;      // door_usable[8]: the lift at (1500, 2175)

// Where the exit door is entered.
constexpr int32_t level_1_exit_x = 6150;
constexpr int32_t level_1_exit_y = 1575;

// Sets the tips, the exit-sign message and the gap, and builds the two ticker texts
// from them. Runs at every level start and every death reset, after the start values
// of the numbers are set.
void rebuild_level_1_texts();

// The ticker texts: the gap, then each tip followed by the gap; the gap, the message
// and the gap again.
Text build_tips_text(const Text& gap, std::span<const Text> tips);
Text build_exit_sign_text(const Text& gap, const Text& message);
