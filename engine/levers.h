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

#include "engine/level_rows.h"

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
