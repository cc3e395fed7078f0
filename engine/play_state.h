// The shared play-state records. One instance of each lives for the whole run; every
// phase of the play frame reads and writes their fields directly.
#pragma once

#include <cstdint>
#include <string>

#include "shell/asset_numbers.h"

// The screen position of the player's picture: its world position is
// (scroll_x + player_screen_x, scroll_y + player_screen_y).
constexpr int32_t player_screen_x = 325;
constexpr int32_t player_screen_y = 175;

// ball_frame_counter runs from first_ball_frame to last_ball_frame; the ball picture is
// the counter / 2.
constexpr int32_t first_ball_frame = 2 * picture::ball_first;
constexpr int32_t last_ball_frame = 2 * picture::ball_last;

struct PlayerState {
  int32_t scroll_x = 0;   // world x of the player's picture is scroll_x + player_screen_x
  int32_t scroll_y = 0;   // world y of the player's picture is scroll_y + player_screen_y
  int32_t facing_right = 0;
  int32_t walking_right = 0;
  int32_t running_right = 0;
  int32_t walking_left = 0;
  int32_t running_left = 0;
  int32_t jump_counter = 0;
  int32_t player_sprite = 0;
  int32_t fall_time = 0;
  int32_t crouch_state = 0;   // 0 standing, 1 crouched, 2 going down, 3 getting up
  int32_t climb_up_step = 0;
  int32_t climb_down_step = 0;
  int32_t blocked_right = 0;
  int32_t blocked_left = 0;
  int32_t anim_ticks = 0;
  int32_t death_state = 0;    // 0 alive, 1 death animation, 2 fade-out
  int32_t deadly_fall = 0;
  int32_t passage_state = 0;  // 0..5
  int32_t passage_target_x = 0;
  int32_t passage_target_y = 0;
  int32_t passage_direction = 0;  // 1 = +5 per frame, 2 = -5 per frame
  int32_t lever_anim_active = 0;
  int32_t lever_anim_id = 0;
  int32_t lever_anim_done = 0;
  int32_t ladder_state = 0;   // 0 none, 1 at a ladder, 2 grabbing, 3 on the ladder
  int32_t at_floor_level = 0;
  int32_t death_sound_played = 0;
};

struct LevelSession {
  int32_t ball_frame_counter = 0;  // 202..238; the ball picture is the counter / 2
  float ball_angle[3] = {0.0f, 0.0f, 0.0f};
  int32_t darkness_alpha = 0;
  int32_t glow_pass = 0;
  int32_t lever_sprite[20] = {};       // levers 1..20 at [0..19]
  int32_t save_lever_sprite[10] = {};  // save levers 101..110 at [0..9]
  int32_t exit_requested = 0;
  int32_t fade_alpha = 0;
  int32_t fade_in_active = 0;
  int32_t paused = 0;
  int32_t pause_alpha = 0;
  std::string save_line;
  int32_t save_sum = 0;
  int32_t save_requested = 0;
};

// The five ball slots; each level gives them its own meaning.
struct BallSlots {
  int32_t ball_d_offset = 0;
  int32_t ball_release_1 = 0;
  int32_t ball_release_2 = 0;
  int32_t ball_offset_x = 0;
  int32_t ball_offset_y = 0;
};

// What a phase or a level's hook asks the play loop to do; the loop acts on it at a
// fixed point of the frame (see run_play_frame) and clears it. Not part of the trace.
struct FrameRequests {
  bool death_reset = false;  // the death's fade-out is black
  bool level_end = false;    // an exit passage, or a level's own end
};

extern PlayerState player;
extern LevelSession session;
extern BallSlots ball_slots;
extern FrameRequests frame_requests;

// The checks and changes of the player that several phases share.
// True while the player neither walks nor runs, in either direction.
bool player_not_moving();
// Ends every walk and run.
void stop_player_motion();
// The right or the left picture of a pair, as the player faces.
int32_t facing_picture(int32_t right_picture, int32_t left_picture);

// The main thread's copy of assets_ready for the trace (the flag itself is written by
// the loader thread; the loading screen refreshes the copy every frame).
extern int32_t assets_ready_traced;
