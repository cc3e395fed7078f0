/*
 * Moves and draws the player on the level grid: walking and running along x, crouching, jumping,
 * falling, and the wall and floor probes. Each update reads the keys and the shared player record
 * and writes the record back, and every position change wraps through wrap_add or wrap_sub. The
 * probes read grid cells at fixed offsets from the scroll position, for example 350 and 399 across
 * with 375 down for the floor. update_walk_run sets the motion flags, and move clears them only on
 * a multiple of 50, so a walk or run ends on a grid point.
 */
#include "engine/movement.h"

#include "engine/hazards.h"
#include "engine/level_definition.h"
#include "engine/level_grid.h"
#include "engine/play_state.h"
#include "engine/wrapping.h"
#include "platform/platform.h"

namespace {

bool facing_right() { return player.facing_right == 1; }

// Cell tests at an offset from the scroll position, with the sums wrapped.
bool solid_at(int32_t dx, int32_t dy) {
  return cell_at(wrap_add(player.scroll_x, dx), wrap_add(player.scroll_y, dy)) == cell_solid;
}
bool ladder_at(int32_t dx, int32_t dy) {
  return cell_at(wrap_add(player.scroll_x, dx), wrap_add(player.scroll_y, dy)) == cell_ladder;
}

// One kind of motion: its flag, step, picture cycle, keys and blocked flag.
struct Motion {
  // flag points at the player field that is 1 while this motion runs; step is in pixels per frame
  // and is negative to the left.
  int32_t* flag;
  int32_t step;
  int32_t first_picture;
  int32_t last_picture;
  // arrow and with_shift are the keys that keep the motion going; blocked is that side's wall
  // flag, read only at grid points.
  int arrow;
  bool with_shift;
  const int32_t* blocked;
};

// The start gate of a walk or run towards one side.
bool may_start(int32_t blocked) {
  // Beyond standing still, a start needs no wall on that side, no passage, pull, death or fall,
  // and the feet at floor level.
  return player_not_moving() && blocked == 0 && player.passage_state == 0 &&
         player.lever_anim_active == 0 && player.death_state < 1 && player.fall_time == 0 &&
         player.at_floor_level == 1;
}

void next_picture_of_cycle(const Motion& m) {
  // A picture outside the cycle (a jump pose carried into a walk) starts the cycle.
  if (player.player_sprite < m.first_picture || player.player_sprite >= m.last_picture)
    player.player_sprite = m.first_picture;
  else
    player.player_sprite += 1;
}

void move(const Motion& m) {
  // step_towards_grid never steps past a multiple of 50, so x lands on every grid point: a walk
  // (2) takes 25 frames per cell, a run (5) takes 10.
  player.scroll_x = step_towards_grid(player.scroll_x, m.step);
  if (player.scroll_x % 50 != 0) {
    // Between grid points the picture changes every fourth frame.
    player.anim_ticks += 1;
    if (player.anim_ticks == 4) {
      next_picture_of_cycle(m);
      player.anim_ticks = 0;
    }
    return;
  }
  // Only at a grid point can the motion stop. A wall, fall, passage, pull, death or lock stops all
  // motion.
  const bool free = *m.blocked == 0 && player.fall_time == 0 && player.passage_state == 0 &&
                    player.lever_anim_active == 0 && player.death_state == 0 &&
                    !movement_locked();
  if (!free) {
    stop_player_motion();
    player.anim_ticks = 0;
    return;
  }
  const bool shift = key_down(KEY_LSHIFT) != 0;
  // Going on needs the same arrow held with shift matching the kind, so letting go of shift ends a
  // run at the grid point rather than turning it into a walk.
  const bool keys_held = key_down(m.arrow) && shift == m.with_shift;
  if (!keys_held) {
    *m.flag = 0;
    player.anim_ticks = 0;
  }
}

}  // namespace

int32_t step_towards_grid(int32_t scroll_x, int32_t step) {
  if (step > 0) {
    // This form stays non-negative for negative x, e.g. -30 gives 20. Examples: x 140 with step 5
    // gives 145, and x 148 with step 5 is cut to 2 and gives 150.
    const int32_t past = ((scroll_x % 50) + 50) % 50;   // pixels past the last multiple
    const int32_t to_next = 50 - past;
    return wrap_add(scroll_x, to_next < step ? to_next : step);
  }
  if (step < 0) {
    const int32_t past = ((scroll_x % 50) + 50) % 50;
    // Moving left from a grid point has a full 50 ahead: x 150 with step -5 gives 145, and x 102
    // with step -5 is cut to 2 and gives 100.
    const int32_t to_previous = past == 0 ? 50 : past;
    return wrap_sub(scroll_x, to_previous < -step ? to_previous : -step);
  }
  return scroll_x;
}

// The offset within a 300-pixel storey is non-negative even for negative y; the floor is at 75, so
// y 675 is at a floor and -225 is too.
int32_t storey_offset(int32_t scroll_y) { return ((scroll_y % 300) + 300) % 300; }
bool at_storey_floor(int32_t scroll_y) { return storey_offset(scroll_y) == 75; }

void draw_player() {
  // A player who is doing nothing, including one moving only away from the side it faces, gets the
  // standing picture for that side.
  const bool own_side_moving =
      facing_right() ? (player.walking_right == 1 || player.running_right == 1)
                     : (player.walking_left == 1 || player.running_left == 1);
  const bool occupied = own_side_moving || player.crouch_state > 0 || player.fall_time > 0 ||
                        player.passage_state > 0 || player.lever_anim_active == 1 ||
                        player.ladder_state > 1 || player.death_state > 0;
  if (!occupied) {
    player.player_sprite = facing_picture(picture::stand_right, picture::stand_left);
  } else if (player.jump_counter != 0) {
    if (key_down(KEY_LSHIFT))
      player.player_sprite = facing_picture(picture::jump_shift_right, picture::jump_shift_left);
    else
      player.player_sprite = facing_picture(picture::stand_right, picture::stand_left);
  } else if (player.passage_state == 3) {
    return;   // hidden while the passage moves
  }
  blit_sprite_keyed(player.player_sprite, player_screen_x, player_screen_y);
}

void update_walk_run() {
  const bool right = key_down(KEY_RIGHT) != 0;
  const bool left = key_down(KEY_LEFT) != 0;
  const bool shift = key_down(KEY_LSHIFT) != 0;

  // Start.
  if (player.fall_time == 0 && player.crouch_state == 0 && !movement_locked() &&
      !(right && left)) {
    if (right && may_start(player.blocked_right)) {
      if (shift) {
        player.running_right = 1;
        player.walking_right = 0;
        player.player_sprite = picture::run_right_first;
      } else {
        player.walking_right = 1;
        player.running_right = 0;
        player.player_sprite = picture::stand_right;
      }
      player.facing_right = 1;
    }
    if (left && may_start(player.blocked_left)) {
      if (shift) {
        player.running_left = 1;
        player.walking_left = 0;
        player.player_sprite = picture::run_left_first;
      } else {
        player.walking_left = 1;
        player.running_left = 0;
        player.player_sprite = picture::stand_left;
      }
      player.facing_right = 0;
    }
  }

  // Motion.
  const Motion motions[4] = {
      {&player.walking_right, 2, picture::stand_right, picture::walk_right_last, KEY_RIGHT, false,
       &player.blocked_right},
      {&player.walking_left, -2, picture::stand_left, picture::walk_left_last, KEY_LEFT, false,
       &player.blocked_left},
      {&player.running_right, 5, picture::run_right_first, picture::run_right_last, KEY_RIGHT, true,
       &player.blocked_right},
      {&player.running_left, -5, picture::run_left_first, picture::run_left_last, KEY_LEFT, true,
       &player.blocked_left},
  };
  // Only one motion moves per frame: the first flag set, in the order walk right, walk left, run
  // right, run left.
  for (const Motion& m : motions) {
    if (*m.flag == 1) {
      move(m);
      break;
    }
  }
}

void update_crouch() {
  const bool released = key_released(KEY_LCTRL) != 0;   // used up in every frame
  const int32_t upright = facing_picture(picture::crouch_right_first, picture::crouch_left_first);
  const int32_t crouched = facing_picture(picture::crouch_right_last, picture::crouch_left_last);
  if (released && player_not_moving() && player.passage_state == 0 && player.lever_anim_active == 0 &&
      player.ladder_state == 0 && player.death_state < 1 && player.crouch_state < 2 &&
      player.jump_counter == 0 && player.fall_time == 0 && !movement_locked()) {
    // States: 0 upright, 1 crouched, 2 going down, 3 getting up. A release toggles between 0 and 1
    // and is ignored while an animation runs (crouch_state 2 or 3).
    if (player.crouch_state == 0) {
      player.crouch_state = 2;
      player.player_sprite = upright;
    } else {
      player.crouch_state = 3;
      player.player_sprite = crouched;
    }
    player.anim_ticks = 0;
  }
  if (player.crouch_state == 2) {
    player.anim_ticks += 1;
    // Every fifth tick the picture moves one step towards crouched; the state becomes 1 on the
    // fifth tick after the crouched picture is reached.
    if (player.anim_ticks == 5) {
      if (player.player_sprite == crouched)
        player.crouch_state = 1;
      else
        player.player_sprite += 1;
      player.anim_ticks = 0;
    }
  }
  if (player.crouch_state == 3) {
    player.anim_ticks += 1;
    if (player.anim_ticks == 5) {
      // The same as going down, in reverse, until the upright picture and state 0.
      if (player.player_sprite == upright)
        player.crouch_state = 0;
      else
        player.player_sprite -= 1;
      player.anim_ticks = 0;
    }
  }
}

void update_jump() {
  if (key_down(KEY_SPACE) && player.jump_counter == 0 && player.fall_time == 0 &&
      player.passage_state == 0 && player.crouch_state == 0 && player.death_state == 0 &&
      player.lever_anim_active == 0 && player.ladder_state == 0 && !movement_locked()) {
    // The counter drops by 150 per frame and lifts scroll_y by counter / 275: 35 pixels in the
    // first frame (9850 / 275) and 15 in the 39th, when the counter hits 4150 and the jump ends.
    player.jump_counter = 10000;
  }
  if (player.jump_counter > 0) {
    player.jump_counter -= 150;
    player.scroll_y = wrap_sub(player.scroll_y, player.jump_counter / 275);
    if (player.jump_counter == 4150) player.jump_counter = 0;
  }
}

void apply_long_fall() {
  // Acts once fall_time is above 1: it clears every action, marks the fall deadly and moves the
  // fall picture on by one per frame up to the facing side's last.
  if (player.fall_time <= 1) return;
  player.anim_ticks = 0;
  player.crouch_state = 0;
  player.lever_anim_active = 0;
  player.jump_counter = 0;
  stop_player_motion();
  player.climb_up_step = 0;
  player.climb_down_step = 0;
  player.ladder_state = 0;
  player.deadly_fall = 1;
  if (player.player_sprite != facing_picture(picture::fall_right_last, picture::fall_left_last))
    player.player_sprite = wrap_add(player.player_sprite, 1);
}

void probe_walls() {
  // One probe row at y + 374, at x + 300 on the left and x + 449 on the right. A solid cell blocks
  // that side; during a jump, a ladder cell leaves the flag as it was.
  const int32_t left = cell_at(wrap_add(player.scroll_x, 300), wrap_add(player.scroll_y, 374));
  if (left == cell_solid) player.blocked_left = 1;
  else if (player.jump_counter == 0) player.blocked_left = 0;
  else if (left != cell_ladder) player.blocked_left = 0;

  const int32_t right = cell_at(wrap_add(player.scroll_x, 449), wrap_add(player.scroll_y, 374));
  if (right == cell_solid) player.blocked_right = 1;
  else if (player.jump_counter == 0) player.blocked_right = 0;
  else if (right != cell_ladder) player.blocked_right = 0;
}

void apply_floor_and_gravity() {
  // A floor under either foot edge (x + 350 or x + 399) counts. Landing after more than 10 falling
  // frames starts dying, and the ladder state ends unless both foot points at y + 374 are ladder
  // cells.
  const bool floor = solid_at(350, 375) || solid_at(399, 375);
  if (floor) {
    if (player.fall_time > 10) start_dying();
    player.fall_time = 0;
    if (!(ladder_at(350, 374) && ladder_at(399, 374))) player.ladder_state = 0;
  } else if (ladder_at(350, 325) || ladder_at(399, 325)) {
    // Hanging on a ladder; only a dying player or a deadly fall sinks on.
    if (player.death_state > 0 || player.deadly_fall == 1)
      player.scroll_y = wrap_add(player.scroll_y, 25);
  } else {
    // In free air, and outside a passage, the player drops 25 pixels per frame; fall_time counts
    // only when no jump runs, and at 10 the fall picture starts.
    player.ladder_state = 0;
    if (player.passage_state == 0) {
      player.scroll_y = wrap_add(player.scroll_y, 25);
      if (player.jump_counter == 0) {
        player.fall_time = wrap_add(player.fall_time, 1);
        if (player.fall_time == 10)
          player.player_sprite =
              facing_picture(picture::fall_right_first, picture::fall_left_first);
      }
    }
  }
  // A ladder cell at y + 400 also ends a fall of more than 10 frames in death, so a long fall onto
  // a ladder is deadly too.
  if ((ladder_at(350, 400) || ladder_at(399, 400)) && player.fall_time > 10) start_dying();
}
