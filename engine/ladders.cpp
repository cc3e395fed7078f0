/*
 * Runs the ladder phase against the level grid around the player's scroll position. Each frame it
 * tests ladder cells above and below the feet, starts a grab or a climb step on Up or Down, plays
 * the grab pictures, moves a running step and slides the player down ungrabbed ladder cells.
 * ladder_state goes 0, then 1 once a ladder is in reach, 2 during the grab pictures and 3 once
 * grabbed.
 */
#include "engine/ladders.h"

#include "engine/level_grid.h"
#include "engine/movement.h"
#include "engine/play_state.h"
#include "engine/wrapping.h"
#include "platform/platform.h"

namespace {
bool ladder_at(int32_t dx, int32_t dy) {
  return cell_at(wrap_add(player.scroll_x, dx), wrap_add(player.scroll_y, dy)) == cell_ladder;
}
// Both x offsets, 350 and 399, must be ladder cells.
bool both_columns_ladder(int32_t dy) { return ladder_at(350, dy) && ladder_at(399, dy); }
bool no_step() { return player.climb_up_step == 0 && player.climb_down_step == 0; }

void grab_or_step(int32_t& step) {
  if (player.ladder_state == 1) {
    player.player_sprite = facing_picture(picture::grab_right_first, picture::grab_left_first);
    player.ladder_state = 2;
  } else if (player.ladder_state == 3) {
    // A step starts only when neither step is running, so up and down steps never overlap.
    if (no_step()) step = 1;
  }
}

void advance_step(int32_t& step, int32_t dy) {
  if (step <= 0) return;
  player.scroll_y = wrap_add(player.scroll_y, dy);
  step += 5;
  // The step counts 1, 6 ... 51: ten frames of 5 pixels, one 50-pixel cell, then back to 0. A step
  // started above advances in the same frame.
  if (step == 51) step = 0;
}
}  // namespace

void update_ladders() {
  // 1. Upper test.
  if (both_columns_ladder(320)) {
    player.at_floor_level = at_storey_floor(player.scroll_y) ? 1 : 0;
    if (player.ladder_state == 0) player.ladder_state = 1;
    player.fall_time = 0;
    if (player.death_state == 0 && player_not_moving() && player.jump_counter == 0 && key_down(KEY_UP))
      grab_or_step(player.climb_up_step);
  } else {
    player.at_floor_level = 1;
  }
  // 2. Lower test.
  if (both_columns_ladder(375)) {
    if (player.ladder_state == 0) player.ladder_state = 1;
    player.fall_time = 0;
    if (player.death_state == 0 && key_down(KEY_DOWN)) grab_or_step(player.climb_down_step);
  }
  // 3. Grab animation.
  if (player.ladder_state == 2) {
    // A grab started in this same frame already moves on one picture here.
    if (player.player_sprite == facing_picture(picture::grab_right_last, picture::grab_left_last))
      player.ladder_state = 3;
    else
      player.player_sprite += 1;
  }
  // 4, 5. Steps.
  advance_step(player.climb_up_step, -5);
  advance_step(player.climb_down_step, 5);
  // 6. Slide.
  if ((ladder_at(350, 350) || ladder_at(399, 350)) && player.passage_state == 0 &&
      player.ladder_state != 3 && !at_storey_floor(player.scroll_y)) {
    player.scroll_y = wrap_add(player.scroll_y, 25);
  }
}
