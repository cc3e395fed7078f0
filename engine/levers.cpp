/*
 * Runs lever pulls for the current level. Each frame update_levers takes a Return release; if the
 * gate is open and the player stands at a lever, it starts the pull animation. step_pull moves the
 * animation on every fifth tick, and at its end it raises lever_anim_done, so that
 * apply_lever_effects plays the lever's sound and applies its effects once. Lever pictures live in
 * session arrays indexed by id, and all pull state is kept in the shared player record.
 */
#include "engine/levers.h"

#include "engine/level_definition.h"
#include "engine/play_state.h"
#include "platform/platform.h"

namespace {

// The picture entry of a lever id, or null for an id outside 1..20 and 101..110.
int32_t* lever_picture_entry(int32_t lever_id) {
  // Id 1 maps to lever_sprite[0] and id 101 to save_lever_sprite[0].
  if (lever_id >= 1 && lever_id <= 20) return &session.lever_sprite[lever_id - 1];
  if (lever_id >= 101 && lever_id <= 110) return &session.save_lever_sprite[lever_id - 101];
  return nullptr;
}

bool is_save_lever(int32_t lever_id) { return lever_id >= 101; }

void set_lever_picture(int32_t lever_id, bool pulled, bool right) {
  int32_t* entry = lever_picture_entry(lever_id);
  // An id without an entry changes no picture.
  if (!entry) return;
  if (is_save_lever(lever_id))
    *entry = !pulled ? picture::save_lever_rest
             : right ? picture::save_lever_pulled_right
                     : picture::save_lever_pulled_left;
  else
    *entry = !pulled ? picture::lever_rest
             : right ? picture::lever_pulled_right
                     : picture::lever_pulled_left;
}

bool pull_gate_open() {
  // A pull starts only when the player is standing still and upright, is not dying, has no pull
  // running and is not locked.
  return player_not_moving() && player.crouch_state == 0 &&
         player.death_state == 0 && player.lever_anim_active == 0 && !movement_locked();
}

void apply_effect(const LeverEffect& effect) {
  switch (effect.kind) {
    case LeverEffectKind::set:
      if (effect.variable) *effect.variable = effect.value;
      break;
    case LeverEffectKind::set_if_zero:
      // The group runs only while the variable is 0, so a group that also sets that variable runs
      // once.
      if (effect.variable && *effect.variable == 0)
        for (int32_t k = 0; k < effect.group_count; ++k) apply_effect(effect.group[k]);
      break;
    case LeverEffectKind::flip_group:
      flip_group(effect.variable, effect.members);
      break;
    case LeverEffectKind::start_sound_loop:
      // The sound number travels in value.
      start_sound(effect.value, 1);
      break;
    case LeverEffectKind::request_save:
      // Only raises the flag in the session record.
      session.save_requested = 1;
      break;
  }
}

// One tick of a running pull.
void step_pull() {
  // anim_ticks counts 1 to 5, so the picture changes on every fifth call.
  player.anim_ticks += 1;
  if (player.anim_ticks < 5) return;
  player.anim_ticks = 0;
  const bool right = player.facing_right == 1;
  // At the last pull picture the pull ends: the player stands again, the lever picture goes back
  // to rest, the id is cleared and the done flag is raised for the effect pass.
  if (player.player_sprite == (right ? picture::pull_right_last : picture::pull_left_last)) {
    player.lever_anim_active = 0;
    player.player_sprite = right ? picture::stand_right : picture::stand_left;
    set_lever_picture(player.lever_anim_id, false, right);
    player.lever_anim_id = 0;
    player.lever_anim_done = 1;
    return;
  }
  // The lever goes down at the third pull picture.
  if (player.player_sprite == (right ? picture::pull_lever_right : picture::pull_lever_left))
    set_lever_picture(player.lever_anim_id, true, right);
  // The picture steps up by one from pull_*_first towards pull_*_last.
  player.player_sprite += 1;
}

}  // namespace

void flip_group(int32_t* key, std::span<int32_t* const> members) {
  if (!key) return;
  // The new value is taken before any write, so the key may be one of the members. If the key is
  // 0, every member becomes 1, and if the key is a member it reads 1 at the next flip, which turns
  // every member back to 0.
  const int32_t value = *key == 0 ? 1 : 0;
  for (int32_t* member : members)
    if (member) *member = value;
}

const LeverEntry* lever_at_player() {
  if (!current_level) return nullptr;
  for (const LeverEntry& lever : current_level->levers) {
    // The player must be at exactly the stand height. The stand x is lever.stand_x when facing
    // right and stand_x + 50 when facing left, e.g. 2500 for a lever at 2450.
    if (player.scroll_y != lever.stand_y) continue;
    if (player.facing_right == 1 ? player.scroll_x == lever.stand_x
                                 : player.scroll_x == lever.stand_x + 50)
      return &lever;
  }
  return nullptr;
}

void update_levers() {
  if (!current_level) return;
  // Taken in every frame the phase runs: a release during a pull is used up.
  const bool released = key_released(KEY_RETURN) != 0;
  if (released && pull_gate_open()) {
    if (const LeverEntry* lever = lever_at_player()) {
      player.lever_anim_active = 1;
      player.anim_ticks = 0;
      player.lever_anim_id = lever->lever_id;
      player.player_sprite = facing_picture(picture::pull_right_first, picture::pull_left_first);
    }
  }
  if (player.lever_anim_active == 1) {
    step_pull();
    // Called right after the step, so the effects apply in the same frame the pull ends.
    apply_lever_effects();
  }
}

void apply_lever_effects() {
  if (player.lever_anim_done != 1) return;
  // The lever is found again by position; if the player stands at none, no sound or effect runs,
  // but the done flag is still cleared below.
  if (const LeverEntry* lever = lever_at_player()) {
    start_sound_once(lever->sound);
    for (const LeverEffect& effect : lever->effects) apply_effect(effect);
  }
  player.lever_anim_done = 0;
}

int32_t lever_picture(int32_t lever_id) {
  const int32_t* entry = lever_picture_entry(lever_id);
  return entry ? *entry : 0;
}
