// Level 1's own variables: door and barrier flags, the tension music, the spare save
// field and the two ticker boards with their texts.
//
// Door flags and barrier flags are numbered from 1 as the level names them
// (door_usable[1..14], barrier_on[1..3]); element 0 of each array is unused. The ball
// variables of level 1 live in the shared ball slots (ball_d_offset for ball D,
// ball_release_1/ball_release_2 for balls E and D, ball_offset_x/ball_offset_y for
// ball E), its swinging-ball angles in the session, and music_state and tension_volume
// in the engine's tension_music (a death and a ball at rest set music_state).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/platform.h"

struct Level1Variables {
  int32_t door_usable[15] = {};  // [1..14]
  int32_t barrier_on[4] = {};    // [1..3]: the barriers at x 4500, 4600, 4700
  int32_t level1_spare = 0;      // only passes through the save line
  // 1 while sound 103 is known to be playing. Not saved: a continue or a reload starts
  // with it at 0, which is how the tension music knows to start 103 again.
  int32_t tension_playing = 0;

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

// Sets the tips, the exit-sign message and the gap, and builds the two ticker texts
// from them. Runs at every level start and every death reset, after the start values
// of the numbers are set.
void rebuild_level_1_texts();

// The ticker texts: the gap, then each tip followed by the gap; the gap, the message
// and the gap again.
Text build_tips_text(const Text& gap, std::span<const Text> tips);
Text build_exit_sign_text(const Text& gap, const Text& message);

// The variables the level-1 save line holds after the checksum and the level number,
// in their order (fields 3..31).
std::span<int32_t* const> level_1_save_fields();

// The address of a level-1 number variable by its name ("door_usable" with 1..14,
// "lift_door_usable", "barrier_on" with 1..3, "music_state", "tips_pos", ...), or
// nullptr. Level-1 names of the shared records (the ball slots) are answered too.
int32_t* level_1_variable(std::string_view name, int32_t index);
// The address of a level-1 text by its name ("tips_text", "exit_sign_text"), or nullptr.
const Text* level_1_text(std::string_view name);
