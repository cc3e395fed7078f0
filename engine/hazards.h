// Balls, barriers, barrier timers, the hazard test and the death sequence.
//
// A level writes its hazards as const data; variables are referenced by pointer:
//
//   const BallLeg ball_e_legs[] = {{&ball_slots.ball_offset_y, BallAxis::y, 5, 200},
//                                  {&ball_slots.ball_offset_x, BallAxis::x, 6, 702}};
//   const HazardBall level_balls[] = {
//       HazardBall::swinging(0, 1500, 0, 1700, 150),
//       HazardBall::patrol(4250, 2975, 400, 10, 0, 300, 10, &patrol_phase),
//       HazardBall::released(1100, 2200, &ball_slots.ball_release_1, ball_e_legs,
//                            RestRule::rest_mark_offset),
//   };
//   const Barrier level_barriers[] = {{3800, 1700, &barrier_on[1]}};
//   int32_t* const timer_group[] = {&barrier_on[1], &barrier_on[2]};
//   const BarrierGroupTimer level_timers[] = {{&barrier_counter, 150, &barrier_on[1],
//                                              timer_group}};
#pragma once

#include <cstdint>
#include <span>

#include "engine/level_rows.h"

// A ball's screen position this frame (the same for drawing and testing).
struct ScreenPoint {
  int32_t x = 0;
  int32_t y = 0;
};
ScreenPoint ball_screen_position(const HazardBall& ball);
// The ball picture shown now: ball_frame_counter / 2.
int32_t ball_picture();

// x rounded to the nearest integer, an exact half to the even neighbour.
int32_t round_half_even(double x);

void update_balls();
void draw_balls();
void draw_barriers();
void update_barrier_timers();
void test_hazard_collisions();
void start_dying();
void update_death();

void trace_hazard_fields();
