// Levers and save levers: the lever table of a level, the effects a pull applies, the
// pull animation and the lever pictures.
//
// A level writes its levers as const data; variables are referenced by pointer:
//
//   int32_t* const group_a[] = {&barrier_on[1], &barrier_on[2], &barrier_on[3]};
//   const LeverEffect lever3_once[] = {LeverEffect::set(&ball_release_1, 1),
//                                     LeverEffect::set(&lever3_used, 1)};
//   const LeverEffect lever3_effects[] = {
//       LeverEffect::set_if_zero(&lever3_used, lever3_once),
//       LeverEffect::flip_group(&barrier_on[1], group_a),
//       LeverEffect::start_sound_loop(103)};
//   const LeverEffect save_effects[] = {LeverEffect::request_save()};
//   const LeverEntry level_levers[] = {
//       {3, 2450, 1575, 104, lever3_effects},
//       {101, 900, 1575, 105, save_effects},
//   };
#pragma once

#include <cstdint>
#include <span>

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
  int32_t sound = 0;      // 104 for a lever, 105 for a save lever
  std::span<const LeverEffect> effects;
};

// If key is 0 every member becomes 1, otherwise every member becomes 0.
void flip_group(int32_t* key, std::span<int32_t* const> members);

// The lever phase: Return test, gate, stand match, start and steps of a pull, and in
// the frame the pull ends the effect pass.
void update_levers();
// The effect pass of update_levers (runs only in a frame whose pull step ran).
void apply_lever_effects();

// The row whose stand match (position and facing) the player is at now, or null.
const LeverEntry* lever_at_player();

// The picture of lever id 1..20 or 101..110 as the scenery draws it (0 for other ids).
int32_t lever_picture(int32_t lever_id);

void trace_lever_fields();
