// The rows of a level's tables: doors, levers, balls, barriers and barrier timers.
//
// Plain const data a level writes; variables are referenced by pointer, so a level's
// tables never change while it runs. The phases that read them are in doors.h,
// levers.h and hazards.h.
#pragma once

#include <cstdint>
#include <span>

// ---- Doors ---------------------------------------------------------------------------

enum class DoorAction : int32_t { horizontal, vertical, exit };

struct DoorEntry {
  int32_t stand_x = 0;               // exact scroll_x; a multiple of 50
  int32_t stand_y = 0;               // exact scroll_y; a floor position
  int32_t* required_flags[4] = {};   // all must be 1; unused entries null
  DoorAction action = DoorAction::horizontal;
  int32_t target = 0;                // horizontal: end scroll_x; vertical: end scroll_y

  // True when every given flag is 1 (an empty list is always open).
  bool flags_allow() const;
};

// ---- Levers --------------------------------------------------------------------------

enum class LeverEffectKind : int32_t { set, set_if_zero, flip_group, start_sound_loop,
                                       request_save };

struct LeverEffect {
  LeverEffectKind kind = LeverEffectKind::set;
  int32_t* variable = nullptr;  // set: the variable; set_if_zero: the guard; flip_group: the key
  int32_t value = 0;            // set: the value; start_sound_loop: the sound number
  const LeverEffect* group = nullptr;  // set_if_zero: the effects applied while the guard is 0
  int32_t group_count = 0;
  std::span<int32_t* const> members;   // flip_group: the flags (the key among them)

  static constexpr LeverEffect set(int32_t* variable, int32_t value) {
    LeverEffect e;
    e.kind = LeverEffectKind::set;
    e.variable = variable;
    e.value = value;
    return e;
  }
  static constexpr LeverEffect set_if_zero(int32_t* guard, std::span<const LeverEffect> list) {
    LeverEffect e;
    e.kind = LeverEffectKind::set_if_zero;
    e.variable = guard;
    e.group = list.data();
    e.group_count = static_cast<int32_t>(list.size());
    return e;
  }
  static constexpr LeverEffect flip_group(int32_t* key, std::span<int32_t* const> members) {
    LeverEffect e;
    e.kind = LeverEffectKind::flip_group;
    e.variable = key;
    e.members = members;
    return e;
  }
  static constexpr LeverEffect start_sound_loop(int32_t sound) {
    LeverEffect e;
    e.kind = LeverEffectKind::start_sound_loop;
    e.value = sound;
    return e;
  }
  static constexpr LeverEffect request_save() {
    LeverEffect e;
    e.kind = LeverEffectKind::request_save;
    return e;
  }
};

struct LeverEntry {
  int32_t lever_id = 0;   // 1..20 ordinary lever, 101..110 save lever
  int32_t stand_x = 0;    // pulled facing right here, facing left at stand_x + 50
  int32_t stand_y = 0;    // a floor position
  int32_t sound = 0;      // sound::lever or sound::save_lever
  std::span<const LeverEffect> effects;
};

// ---- Balls and barriers --------------------------------------------------------------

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
