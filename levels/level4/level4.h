// Level 4: the last building, with its alarm, the countdown on its wall clocks and the
// finish line that ends the game.
//
// Door and barrier flags are numbered from 1 as the level names them (door_usable[1..12],
// barrier_on[1..8] in drawing order); element 0 of each array is unused. The save line
// lists them in an order of its own (barrier_on[7] and [8] first); the variables table
// says where each one goes. The ball slots pass through the save line unused.
#pragma once

#include <cstdint>

#include "engine/level_definition.h"

// The definition the engine plays level 4 with.
extern const LevelDefinition level_4;

struct Level4Variables {
  // Saved, but level 4 does nothing with them.
  int32_t ball_release_3 = 0;
  int32_t drop_offset_1 = 0;
  int32_t drop_offset_2 = 0;
  int32_t drop_offset_3 = 0;
  int32_t patrol_phase = 0;

  int32_t door_usable[13] = {};  // [1..12]
  int32_t barrier_on[9] = {};    // [1..8]
  int32_t barrier_group_a_counter = 0;
  int32_t barrier_group_b_counter = 0;

  int32_t alarm_active = 0;
  int32_t alarm_blink_phase = 0;    // 1 while the alarm lamps are lit
  int32_t alarm_blink_counter = 0;  // 0..15
  int32_t alarm_flash_alpha = 0;    // 0, or 50 while the lamps are lit
  int32_t countdown_running = 0;
  int32_t countdown_tick = 0;       // 0..60, runs in every unpaused frame
  int32_t countdown_minutes = 0;    // the picture of the minutes shown (136 + minutes)
  int32_t countdown_seconds = 0;    // the picture of the seconds shown (136 + seconds)
  // 1 from the moment the clocks reach 0:00 until the next death reset. Not saved.
  int32_t countdown_ended = 0;
  int32_t finishing = 0;            // the finish fade runs; the level's movement lock
  int32_t finish_music_volume = 0;  // volume of the level music during the finish fade
};

extern Level4Variables level4;

// The door flags with a role of their own.
constexpr int32_t finish_passage_door = 2;  // door_usable[2]: door 2, the only way to the finish
constexpr int32_t finish_passage_back = 3;  // door_usable[3]: door 3, its way back
constexpr int32_t alarm_lift_door = 11;     // door_usable[11]: door 13, the lift the alarm opens

constexpr int32_t alarm_lever = 1;
constexpr int32_t alarm_sound = 106;
constexpr int32_t level_4_music = 103;
// The clock pictures: picture 136 + n shows the number n (0..59).
constexpr int32_t digit_zero = 136;
constexpr int32_t seconds_per_minute = 60;
// Where the finish line lies (on any storey).
constexpr int32_t finish_line_x = 6500;

// after_passages: the finish. From the first unpaused frame at scroll_x 6500 the level
// fades to black by one step a frame (from wherever the fade stands: a fade-in still
// running stops), the level music fading out from fade 155 on; the frame that finds the
// fade at 255 ends the level, and the closing diary page follows. A death's fade may
// run at the same time: whichever of the two steps finds the fade at 255 first acts.
void update_finish_line();

// after_falls: the alarm blink (the lamps and the flash change every 16 unpaused frames
// while the alarm runs) and the countdown (a step every 61 unpaused frames while it
// runs). At 0:00 the countdown ends: doors 2 and 3 close, the alarm stops, and no save
// lever saves until the next death. A step that falls due at 0:00 changes no digit, and
// neither does one on clocks that show no digit picture (only a save can put them there).
void update_alarm_and_countdown();

// The save guard: no save with the clocks at 0:00. The countdown's end has shut door 2,
// the only way to the finish, for good, so such a save would bring every death and every
// "Fortsetzen" back into a level that cannot be won. The engine asks when the save is
// written, after the countdown step of the same frame: a save lever's pull that ends in
// the very frame the clocks reach 0:00 saves nothing either.
bool level_4_save_allowed();

// before_death_reset: a death silences the alarm.
void halt_alarm_sound();

// extra_overlay: the flash over the whole screen at alarm_flash_alpha.
void draw_alarm_flash();

// The alarm lamps of one storey, drawn only while they are lit.
void draw_alarm_lamps(const AlarmLamps& lamps);
