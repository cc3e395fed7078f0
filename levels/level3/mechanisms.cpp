// Level 3's own mechanisms: the blink of the status lights, the save guard of the drop
// order and the drawing of the status lights.
#include "levels/level3/level3.h"

#include "engine/wrapping.h"

namespace {

constexpr int32_t light_unset = 251, light_set = 252;
constexpr int32_t blink_frames = 50;  // the counter's last value before the phase turns

}  // namespace

void update_status_blink() {
  Level3Variables& v = level3;
  if (v.status_blink_counter == blink_frames) {
    v.status_blink_phase = v.status_blink_phase == 1 ? 0 : 1;
    v.status_blink_counter = 0;
  } else {
    v.status_blink_counter += 1;
  }
}

bool level_3_save_allowed() {
  const bool ball_2 = ball_slots.ball_release_1 != 0;
  const bool ball_3 = ball_slots.ball_release_2 != 0;
  const bool ball_4 = level3.ball_release_3 != 0;
  return !((ball_2 && !(ball_3 && ball_4)) || (ball_3 && !ball_4));
}

void level_3_after_falls() {
  update_status_blink();
  level3.save_blocked = level_3_save_allowed() ? 0 : 1;
}

void draw_status_light(const StatusLight& light) {
  if (level3.status_blink_phase != 1) return;
  const bool set = light.value && *light.value == 1;
  blit_sprite(set ? light_set : light_unset, wrap_sub(light.x, player.scroll_x),
              wrap_sub(light.y, player.scroll_y));
}
