/*
 * Moves, draws and tests the current level's hazards each frame, and runs the death sequence that
 * a touch starts. update_balls advances the shared ball frame counter and swing angles, then steps
 * patrol and released balls through level variables. draw_balls and test_hazard_collisions both
 * place a ball through ball_screen_position, so a ball is tested where it is drawn. Barriers whose
 * flag is 1 are drawn and tested with a random horizontal jitter, and update_barrier_timers flips
 * barrier groups on a count. start_dying puts the player into the death state, after which
 * update_death steps the death pictures, fades out and requests the death reset.
 */
#include "engine/hazards.h"

#include <cmath>
#include <string>

#include "engine/level_definition.h"
#include "engine/levers.h"
#include "engine/play_state.h"
#include "engine/tension_music.h"
#include "engine/wrapping.h"
#include "platform/platform.h"
#include "platform/trace.h"

namespace {

// Bound passed to random_upto for every barrier picture drawn and for each barrier test.
constexpr int32_t barrier_jitter = 15;
// Frames a death picture stays before update_death moves to the next one.
constexpr int32_t death_step_ticks = 10;

// A swinging coordinate: centre - scroll + amplitude * sin a, rounded half to even;
// with amplitude 0 the plain integer.
int32_t swing_coordinate(int32_t centre, int32_t scroll, int32_t amplitude, float angle) {
  // The scroll is subtracted first, so the sine term is added to an already wrapped integer:
  // centre 1500, scroll 800, amplitude 150 and sin a = 0.5 give 700 + 75 = 775.
  if (amplitude == 0) return wrap_sub(centre, scroll);
  const double value = static_cast<double>(wrap_sub(centre, scroll)) +
                       static_cast<double>(amplitude) * std::sin(static_cast<double>(angle));
  return round_half_even(value);
}

// A leg counts as finished at its end; under rest_mark_offset the last leg also at
// end + 1 (the ball is then at rest).
bool leg_finished(const HazardBall& ball, size_t k) {
  const BallLeg& leg = ball.legs[k];
  // A leg without a variable never moves, so it counts as finished and the next leg is taken.
  if (!leg.offset_variable) return true;
  const int32_t offset = *leg.offset_variable;
  if (offset == leg.end) return true;
  // The end + 1 case keeps a rested ball still: without it the last leg would look unfinished, and
  // step_leg would move the offset on from end + 1.
  return ball.rest_rule == RestRule::rest_mark_offset && k + 1 == ball.legs.size() &&
         offset == leg.end + 1;
}

bool at_rest(const HazardBall& ball) {
  // Under rest_mark_release, rest is read from release_variable alone; otherwise it is read from
  // the end + 1 mark on the last leg, and a ball without legs is at rest.
  if (ball.rest_rule == RestRule::rest_mark_release)
    return ball.release_variable && *ball.release_variable == 2;
  if (ball.legs.empty()) return true;
  const BallLeg& last = ball.legs.back();
  return last.offset_variable && *last.offset_variable == last.end + 1;
}

// One step of a leg; a step never carries the offset past the leg's end.
void step_leg(const BallLeg& leg) {
  int32_t& offset = *leg.offset_variable;
  const int32_t next = wrap_add(offset, leg.step);
  // The clamp applies only when a step crosses end from the start side: from 198 with step 5 and
  // end 200, next is 203, which passes, so the offset becomes 200.
  const bool passes = leg.step > 0 ? (offset < leg.end && next > leg.end)
                                   : (offset > leg.end && next < leg.end);
  offset = passes ? leg.end : next;
}

void step_released_ball(const HazardBall& ball) {
  // Only release value 1 moves a ball; 0 waits and 2 is at rest.
  if (!ball.release_variable || *ball.release_variable != 1) return;
  // The first unfinished leg takes one step and the call returns, so the legs run one after
  // another in table order, one step per frame.
  for (size_t k = 0; k < ball.legs.size(); ++k) {
    if (!leg_finished(ball, k)) {
      step_leg(ball.legs[k]);
      return;
    }
  }
  if (at_rest(ball)) return;
  // All legs have finished but rest is not yet marked, so the mark is written once, on the frame
  // after the last leg reaches its end; under rest_mark_offset that mark is end + 1, which at_rest
  // and leg_finished both read.
  if (ball.rest_rule == RestRule::rest_mark_offset) {
    if (!ball.legs.empty()) *ball.legs.back().offset_variable = ball.legs.back().end + 1;
    tension_music.music_state = 3;
  } else {
    *ball.release_variable = 2;
  }
}

// There is no clamp: value reaches goal only when their distance is a multiple of step.
int32_t towards(int32_t value, int32_t goal, int32_t step) {
  if (value < goal) return wrap_add(value, step);
  if (value > goal) return wrap_sub(value, step);
  return value;
}

void step_patrol_ball(const HazardBall& ball) {
  if (!ball.patrol_phase) return;
  // These are the shared ball_slots offsets, so each patrol ball that has a phase steps the same
  // two values once per frame.
  int32_t& x = ball_slots.ball_offset_x;
  int32_t& y = ball_slots.ball_offset_y;
  int32_t& phase = *ball.patrol_phase;
  // Phase 1 runs x up to span_x, then y to y_far, then turns to 2; phase 2 runs x back to 0, then
  // y to y_home, then turns to 1. With span 400 and step 10, x takes 40 frames, y from 0 to 300
  // takes 30 more, and the turn takes one. Any other phase value moves nothing.
  if (phase == 1) {
    if (x != ball.span_x)
      x = wrap_add(x, ball.step_x);
    else if (y != ball.y_far)
      y = towards(y, ball.y_far, ball.step_y);
    else
      phase = 2;
  } else if (phase == 2) {
    if (x != 0)
      x = wrap_sub(x, ball.step_x);
    else if (y != ball.y_home)
      y = towards(y, ball.y_home, ball.step_y);
    else
      phase = 1;
  }
}

// The summed offsets of a released ball's legs along one axis (each variable once).
int32_t leg_offset(const HazardBall& ball, BallAxis axis) {
  int32_t sum = 0;
  for (size_t k = 0; k < ball.legs.size(); ++k) {
    const BallLeg& leg = ball.legs[k];
    if (leg.axis != axis || !leg.offset_variable) continue;
    bool seen = false;
    // Legs sharing one offset variable add it only at their first leg, so a variable stepped by
    // two legs counts once.
    for (size_t j = 0; j < k; ++j)
      if (ball.legs[j].offset_variable == leg.offset_variable) seen = true;
    if (!seen) sum = wrap_add(sum, *leg.offset_variable);
  }
  return sum;
}

bool player_touches(int32_t picture, int32_t x, int32_t y) {
  return sprites_overlap_pixels(player.player_sprite, player_screen_x, player_screen_y,
                                picture, x, y) != 0;
}

void hit() {
  if (player.death_state == 0) start_dying();
}

bool in_death_range(int32_t sprite, bool right) {
  return right ? sprite >= picture::death_right_first && sprite <= picture::death_right_last
               : sprite >= picture::death_left_first && sprite <= picture::death_left_last;
}

}  // namespace

int32_t round_half_even(double x) {
  const double below = std::floor(x);
  const double fraction = x - below;
  double result = below;
  // 2.5 has floor 2, fraction 0.5 and an even floor, so it gives 2; 3.5 gives 4; -2.5 has the odd
  // floor -3, so it gives -2; 2.6 gives 3.
  if (fraction > 0.5) {
    result = below + 1.0;
  } else if (fraction == 0.5) {
    result = std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
  }
  // A swing around a position at the edge of the range may land past it: it wraps like
  // the position itself.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(result)));
}

int32_t ball_picture() { return session.ball_frame_counter / 2; }

ScreenPoint ball_screen_position(const HazardBall& ball) {
  switch (ball.motion) {
    case BallMotion::swinging_ball: {
      // An angle_index outside 0..2 reads ball_angle[0].
      const int32_t k = ball.angle_index >= 0 && ball.angle_index < 3 ? ball.angle_index : 0;
      const float a = session.ball_angle[k];
      return {swing_coordinate(ball.centre_x, player.scroll_x, ball.amplitude_x, a),
              swing_coordinate(ball.centre_y, player.scroll_y, ball.amplitude_y, a)};
    }
    case BallMotion::patrol_ball:
      // Patrol and released balls are base plus offset, less scroll, with no rounding.
      return {wrap_sub(wrap_add(ball.base_x, ball_slots.ball_offset_x), player.scroll_x),
              wrap_sub(wrap_add(ball.base_y, ball_slots.ball_offset_y), player.scroll_y)};
    case BallMotion::released_ball:
      return {wrap_sub(wrap_add(ball.base_x, leg_offset(ball, BallAxis::x)), player.scroll_x),
              wrap_sub(wrap_add(ball.base_y, leg_offset(ball, BallAxis::y)), player.scroll_y)};
  }
  // Reached only for a motion outside the enum; such a ball sits at the screen origin.
  return {};
}

void update_balls() {
  if (!current_level) return;
  // The wrap happens before the increment, so the value after last_ball_frame is first_ball_frame
  // + 1.
  if (session.ball_frame_counter == last_ball_frame)
    session.ball_frame_counter = first_ball_frame;
  session.ball_frame_counter += 1;

  // Only as many angles as the level names are stepped, at most the three in ball_angle and
  // angle_steps.
  const int32_t steps = current_level->angle_step_count < 3 ? current_level->angle_step_count : 3;
  for (int32_t k = 0; k < steps; ++k) {
    const float next = session.ball_angle[k] + current_level->angle_steps[k];
    session.ball_angle[k] = next;
  }

  // Swinging balls need no step here, because their position follows the shared angles advanced
  // above.
  for (const HazardBall& ball : current_level->balls) {
    if (ball.motion == BallMotion::patrol_ball) step_patrol_ball(ball);
    if (ball.motion == BallMotion::released_ball) step_released_ball(ball);
  }
}

void draw_balls() {
  if (!current_level) return;
  // Every ball shows the same picture this frame.
  const int32_t picture = ball_picture();
  for (const HazardBall& ball : current_level->balls) {
    const ScreenPoint at = ball_screen_position(ball);
    blit_sprite_keyed(picture, at.x, at.y);
  }
}

void draw_barriers() {
  if (!current_level) return;
  begin_alpha_pass();
  // Source alpha with a destination factor of one adds the barrier pictures onto what is already
  // drawn, so overlapping copies brighten.
  set_alpha_blend_factors(blend_source_alpha, blend_one);
  for (const Barrier& barrier : current_level->barriers) {
    if (!barrier.flag || *barrier.flag != 1) continue;
    const int32_t sx = wrap_sub(barrier.x, player.scroll_x);
    const int32_t sy = wrap_sub(barrier.y, player.scroll_y);
    // Three column and three filament pictures per barrier, each with its own random x jitter; y
    // is never jittered.
    for (int k = 0; k < 3; ++k) {
      const int32_t jitter_a = random_upto(barrier_jitter);
      draw_sprite_alpha(picture::barrier_column, wrap_add(sx, jitter_a), sy, 255);
      const int32_t jitter_b = random_upto(barrier_jitter);
      draw_sprite_alpha(picture::barrier_filaments, wrap_add(sx, jitter_b), sy, 255);
    }
  }
  end_alpha_pass();
}

void update_barrier_timers() {
  // Runs as the after_barrier_draw hook, which the frame also calls while paused.
  if (!current_level || session.paused == 1) return;
  for (const BarrierGroupTimer& timer : current_level->barrier_timers) {
    if (!timer.counter) continue;
    // The counter runs 0..limit and the group flips on the call after it reaches limit: with limit
    // 150, a flip comes every 151 unpaused calls.
    if (*timer.counter == timer.limit) {
      flip_group(timer.key, timer.members);
      *timer.counter = 0;
    } else {
      *timer.counter += 1;
    }
  }
}

void test_hazard_collisions() {
  if (!current_level) return;
  // No test while dying, in a door passage or falling. Because hit starts dying only from state 0,
  // several touches in one frame start a single death.
  if (player.death_state != 0 || player.passage_state != 0 || player.fall_time != 0) return;
  const int32_t picture = ball_picture();
  for (const HazardBall& ball : current_level->balls) {
    const ScreenPoint at = ball_screen_position(ball);
    if (player_touches(picture, at.x, at.y)) hit();
  }
  for (const Barrier& barrier : current_level->barriers) {
    if (!barrier.flag || *barrier.flag != 1) continue;
    // The test draws its own jitter and uses only the column picture, independently of the offsets
    // drawn this frame.
    const int32_t r = random_upto(barrier_jitter);
    if (player_touches(picture::barrier_column,
                       wrap_add(wrap_sub(barrier.x, player.scroll_x), r),
                       wrap_sub(barrier.y, player.scroll_y)))
      hit();
  }
}

void start_dying() {
  player.death_state = 1;
  player.anim_ticks = 0;
  player.crouch_state = 0;
  player.lever_anim_active = 0;
  player.jump_counter = 0;
  stop_player_motion();
  player.climb_up_step = 0;
  player.climb_down_step = 0;
  player.ladder_state = 0;
  // The death pictures start at the first one for the facing direction.
  player.player_sprite = facing_picture(picture::death_right_first, picture::death_left_first);
}

void update_death() {
  if (player.death_state == 1) {
    // death_sound_played is set here but never cleared here, so the sound and music change come
    // once.
    if (player.death_sound_played == 0) {
      start_sound_once(sound::death);
      tension_music.music_state = 3;
      player.death_sound_played = 1;
    }
    player.anim_ticks += 1;
    if (player.anim_ticks >= death_step_ticks) {
      player.anim_ticks = 0;
      const bool right = player.facing_right == 1;
      if (player.player_sprite == (right ? picture::death_right_last : picture::death_left_last)) {
        // State 2 is set before the fade block below, so the fade starts in this same call.
        player.death_state = 2;
      } else if (!in_death_range(player.player_sprite, right)) {
        // A fall while dying can carry the picture out of the death pictures; the
        // animation then goes on from the first death picture.
        player.player_sprite = right ? picture::death_right_first : picture::death_left_first;
      } else {
        player.player_sprite += 1;
      }
    }
  }
  if (player.death_state == 2) {
    // From alpha 0, the fade takes 51 calls of +5 to reach 255, and the reset is requested on the
    // following call; the clamp stops an alpha that is not a multiple of 5 at 255.
    if (session.fade_alpha >= 255) {
      frame_requests.death_reset = true;
    } else {
      session.fade_alpha += 5;
      if (session.fade_alpha > 255) session.fade_alpha = 255;
    }
  }
}

void trace_hazard_fields() {
  // The level names its own variables; these names follow the tables, so every ball,
  // barrier and timer variable is in the trace whatever the level calls it.
  if (!current_level) return;
  // Names number the rows from 1 in table order, so a trace name follows the row's place in the
  // level's table.
  int k = 0;
  for (const Barrier& barrier : current_level->barriers) {
    ++k;
    if (barrier.flag) trace_int(("barrier_" + std::to_string(k) + "_on").c_str(), barrier.flag);
  }
  k = 0;
  for (const BarrierGroupTimer& timer : current_level->barrier_timers) {
    ++k;
    if (timer.counter)
      trace_int(("barrier_timer_" + std::to_string(k) + "_counter").c_str(), timer.counter);
  }
  k = 0;
  for (const HazardBall& ball : current_level->balls) {
    // k counts every ball, so a released ball's number is its place among all balls.
    ++k;
    const std::string name = "ball_" + std::to_string(k);
    // Patrol phases are traced under the single name patrol_phase, without a ball number.
    if (ball.motion == BallMotion::patrol_ball && ball.patrol_phase)
      trace_int("patrol_phase", ball.patrol_phase);
    if (ball.motion != BallMotion::released_ball) continue;
    if (ball.release_variable) trace_int((name + "_release").c_str(), ball.release_variable);
    int j = 0;
    for (const BallLeg& leg : ball.legs) {
      ++j;
      if (leg.offset_variable)
        trace_int((name + "_leg_" + std::to_string(j) + "_offset").c_str(), leg.offset_variable);
    }
  }
}
