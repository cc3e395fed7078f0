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

enum class BallMotion : int32_t { swinging_ball, patrol_ball, released_ball };
enum class BallAxis : int32_t { x, y };
enum class RestRule : int32_t { rest_mark_offset, rest_mark_release };

// One straight leg of a released ball: its offset grows by `step` per frame up to `end`.
struct BallLeg {
  int32_t* offset_variable = nullptr;
  BallAxis axis = BallAxis::x;
  int32_t step = 0;
  int32_t end = 0;
};

struct HazardBall {
  BallMotion motion = BallMotion::swinging_ball;
  // swinging_ball: (centre_x + amplitude_x sin a, centre_y + amplitude_y sin a),
  // a = ball_angle[angle_index].
  int32_t angle_index = 0;
  int32_t centre_x = 0;
  int32_t amplitude_x = 0;
  int32_t centre_y = 0;
  int32_t amplitude_y = 0;
  // patrol_ball and released_ball: the start position of the picture.
  int32_t base_x = 0;
  int32_t base_y = 0;
  // patrol_ball: runs the rectangle with ball_offset_x / ball_offset_y of ball_slots.
  int32_t span_x = 0;
  int32_t step_x = 0;
  int32_t y_home = 0;
  int32_t y_far = 0;
  int32_t step_y = 0;
  int32_t* patrol_phase = nullptr;  // 1 outward, 2 back
  // released_ball
  int32_t* release_variable = nullptr;  // 0 waiting, 1 released, 2 at rest (rest_mark_release)
  std::span<const BallLeg> legs;
  RestRule rest_rule = RestRule::rest_mark_offset;

  static constexpr HazardBall swinging(int32_t angle_index, int32_t centre_x,
                                       int32_t amplitude_x, int32_t centre_y,
                                       int32_t amplitude_y) {
    HazardBall b;
    b.motion = BallMotion::swinging_ball;
    b.angle_index = angle_index;
    b.centre_x = centre_x;
    b.amplitude_x = amplitude_x;
    b.centre_y = centre_y;
    b.amplitude_y = amplitude_y;
    return b;
  }
  static constexpr HazardBall patrol(int32_t base_x, int32_t base_y, int32_t span_x,
                                     int32_t step_x, int32_t y_home, int32_t y_far,
                                     int32_t step_y, int32_t* patrol_phase) {
    HazardBall b;
    b.motion = BallMotion::patrol_ball;
    b.base_x = base_x;
    b.base_y = base_y;
    b.span_x = span_x;
    b.step_x = step_x;
    b.y_home = y_home;
    b.y_far = y_far;
    b.step_y = step_y;
    b.patrol_phase = patrol_phase;
    return b;
  }
  static constexpr HazardBall released(int32_t base_x, int32_t base_y,
                                       int32_t* release_variable,
                                       std::span<const BallLeg> legs, RestRule rest_rule) {
    HazardBall b;
    b.motion = BallMotion::released_ball;
    b.base_x = base_x;
    b.base_y = base_y;
    b.release_variable = release_variable;
    b.legs = legs;
    b.rest_rule = rest_rule;
    return b;
  }
};

struct Barrier {
  int32_t x = 0;             // world position of the barrier pictures before jitter
  int32_t y = 0;
  int32_t* flag = nullptr;   // the barrier_on element: 1 on and deadly, 0 off
};

struct BarrierGroupTimer {
  int32_t* counter = nullptr;   // 0..limit, a level variable (0 at start and reset)
  int32_t limit = 0;
  int32_t* key = nullptr;
  std::span<int32_t* const> members;
};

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
