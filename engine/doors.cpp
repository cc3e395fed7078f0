#include "engine/doors.h"

#include "engine/level_definition.h"
#include "engine/play_state.h"
#include "engine/wrapping.h"
#include "platform/platform.h"
#include "shell/screens.h"

namespace {

constexpr int32_t rise_step = 4;   // pixels per picture while stepping in and out
constexpr int32_t move_step = 5;   // pixels per frame of the move

bool door_gate_open() {
  return player_not_moving() && player.passage_state == 0 && player.death_state == 0 && player.crouch_state == 0;
}

void start_passage(const DoorEntry& door) {
  player.passage_state = 1;
  player.anim_ticks = 0;
  player.player_sprite =
      facing_picture(picture::door_rise_right_first, picture::door_rise_left_first);
  switch (door.action) {
    case DoorAction::horizontal:
      player.passage_target_x = door.target;
      player.passage_direction = door.target > door.stand_x ? 1 : 2;
      break;
    case DoorAction::vertical:
      player.passage_target_y = door.target;
      player.passage_direction = door.target > door.stand_y - 20 ? 1 : 2;
      break;
    case DoorAction::exit:
      session.exit_requested = 1;
      break;
  }
}

void test_doors() {
  // The release is taken in every frame the phase runs, whether or not a door opens.
  if (!key_released(KEY_UP)) return;
  if (!door_gate_open()) return;
  for (const DoorEntry& door : current_level->doors) {
    if (player.scroll_x == door.stand_x && player.scroll_y == door.stand_y &&
        door.flags_allow()) {
      start_passage(door);
      return;
    }
  }
}

// One picture step every fifth frame; `last` ends the state instead of stepping.
// Answers true when the state ended.
bool step_every_fifth_frame(int32_t last, int32_t dy) {
  player.anim_ticks += 1;
  if (player.anim_ticks < 5) return false;
  player.anim_ticks = 0;
  if (player.player_sprite == last) return true;
  player.player_sprite = wrap_add(player.player_sprite, 1);
  player.scroll_y = wrap_add(player.scroll_y, dy);
  return false;
}

// Moves coord 5 pixels towards its target; answers true (and moves nothing) when it
// already stands on it.
// A move whose distance is not a whole number of steps, or whose direction does not
// lead to the target, lands on the target instead of passing it.
bool move_towards(int32_t& coord, int32_t target) {
  const int32_t distance = target - coord;
  if (distance == 0) return true;
  const int32_t step = player.passage_direction == 1 ? move_step : -move_step;
  if ((distance > 0) != (step > 0) || (distance > 0 ? distance : -distance) < move_step)
    coord = target;
  else
    coord += step;
  return false;
}

}  // namespace

bool DoorEntry::flags_allow() const {
  for (int32_t* flag : required_flags)
    if (flag && *flag != 1) return false;
  return true;
}

void update_doors() {
  if (!current_level) return;
  test_doors();

  const bool right = player.facing_right == 1;
  if (player.passage_state == 1) {
    const int32_t last = right ? picture::door_rise_right_last : picture::door_rise_left_last;
    if (step_every_fifth_frame(last, -rise_step)) {
      player.passage_state = 2;
      player.player_sprite = picture::door_open_before;
    }
  }
  if (player.passage_state == 2) {
    if (player.player_sprite == picture::door_open_last)
      player.passage_state = 3;
    else
      player.player_sprite += 1;
  }
  if (player.passage_state == 3) {
    if (session.exit_requested == 1) {
      frame_requests.level_end = true;
      return;
    }
    bool arrived;
    if (player.passage_target_x != 0) {
      arrived = move_towards(player.scroll_x, player.passage_target_x);
      if (arrived) player.passage_target_x = 0;
    } else {
      arrived = move_towards(player.scroll_y, player.passage_target_y);
      if (arrived) player.passage_target_y = 0;
    }
    if (arrived) {
      player.passage_state = 4;
      player.player_sprite = picture::door_close_before;
      player.passage_direction = 0;
    }
  }
  if (player.passage_state == 4) {
    if (player.player_sprite == picture::door_close_last) {
      player.passage_state = 5;
      player.player_sprite = right ? picture::door_sink_right_first : picture::door_sink_left_first;
    } else {
      player.player_sprite += 1;
    }
  }
  if (player.passage_state == 5) {
    const int32_t last = right ? picture::door_sink_right_last : picture::door_sink_left_last;
    if (step_every_fifth_frame(last, rise_step)) {
      player.passage_state = 0;
      player.anim_ticks = 0;
      player.player_sprite = right ? picture::stand_right : picture::stand_left;
      for (int32_t* flag : current_level->closed_after_passage)
        if (flag) *flag = 0;
    }
  }
}
