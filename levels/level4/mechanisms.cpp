// Level 4's alarm, countdown and finish line.
#include "engine/play_state.h"
#include "engine/wrapping.h"
#include "levels/level4/level4.h"
#include "platform/platform.h"

namespace {

Level4Variables& v = level4;

constexpr int32_t flash_overlay_picture = 35;
constexpr int32_t lit_lamp_picture = 251;
constexpr int32_t blink_change_at = 15;      // the counter value at which the lamps change
constexpr int32_t flash_alpha_lit = 50;
constexpr int32_t countdown_step_at = 60;    // the tick value at which a step falls due
constexpr int32_t fade_black = 255;
constexpr int32_t music_fade_from = 154;     // the music fades once the screen is darker

bool clocks_at_zero() {
  return v.countdown_minutes == digit_zero && v.countdown_seconds == digit_zero;
}

bool is_digit_picture(int32_t picture) {
  return picture >= digit_zero && picture < digit_zero + seconds_per_minute;
}

void end_countdown() {
  v.countdown_running = 0;
  v.door_usable[finish_passage_door] = 0;
  v.door_usable[finish_passage_back] = 0;
  v.alarm_active = 0;
  v.alarm_blink_phase = 0;
  v.alarm_flash_alpha = 0;
  halt_sound(alarm_sound);
  v.countdown_ended = 1;
}

void step_countdown() {
  // The clocks show only the digit pictures, and a step keeps them there: it never goes
  // below 0:00. Clocks a save put outside them stand.
  if (!is_digit_picture(v.countdown_minutes) || !is_digit_picture(v.countdown_seconds)) return;
  if (!clocks_at_zero()) {
    if (v.countdown_seconds == digit_zero) {
      v.countdown_seconds = digit_zero + seconds_per_minute - 1;
      v.countdown_minutes -= 1;
    } else {
      v.countdown_seconds -= 1;
    }
  }
  if (clocks_at_zero()) end_countdown();
}

void step_alarm_blink() {
  if (v.alarm_active != 1) return;
  if (v.alarm_blink_counter != blink_change_at) {
    v.alarm_blink_counter += 1;
    return;
  }
  const bool lit = v.alarm_blink_phase == 1;
  v.alarm_blink_phase = lit ? 0 : 1;
  v.alarm_flash_alpha = lit ? 0 : flash_alpha_lit;
  v.alarm_blink_counter = 0;
}

}  // namespace

void update_finish_line() {
  if (player.scroll_x == finish_line_x) v.finishing = 1;
  if (v.finishing != 1) return;
  // The finish takes the fade over: a fade-in still running (the line reached soon
  // after a reload) would pull it down by 5 a frame and past 0.
  session.fade_in_active = 0;
  if (session.fade_alpha >= fade_black) {
    frame_requests.level_end = true;
    return;
  }
  session.fade_alpha += 1;
  if (session.fade_alpha > music_fade_from) {
    v.finish_music_volume -= 1;
    set_sound_volume_percent(level_4_music, v.finish_music_volume);
  }
}

void update_alarm_and_countdown() {
  step_alarm_blink();
  if (v.countdown_tick != countdown_step_at) {
    v.countdown_tick += 1;
    return;
  }
  if (v.countdown_running == 1) step_countdown();
  v.countdown_tick = 0;
}

bool level_4_save_allowed() { return !clocks_at_zero(); }

void halt_alarm_sound() { halt_sound(alarm_sound); }

void draw_alarm_flash() { draw_sprite_alpha(flash_overlay_picture, 0, 0, v.alarm_flash_alpha); }

void draw_alarm_lamps(const AlarmLamps& lamps) {
  if (v.alarm_blink_phase != 1) return;
  for (int32_t x : lamps.lamps)
    blit_sprite(lit_lamp_picture, wrap_sub(x, player.scroll_x),
                wrap_sub(lamps.y, player.scroll_y));
}
