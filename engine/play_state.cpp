#include "engine/play_state.h"

#include "engine/level_definition.h"
#include "platform/trace.h"
#include "shell/handover.h"

PlayerState player;
LevelSession session;
BallSlots ball_slots;
int32_t assets_ready_traced = 0;

const LevelDefinition* current_level = nullptr;
std::vector<SceneryItem> level_scenery;
std::vector<LightingItem> level_lighting;

bool AssetManifest::is_texture(int32_t picture) const {
  for (int32_t n : texture_pictures)
    if (n == picture) return true;
  return false;
}

int32_t AssetManifest::picture_count() const {
  int32_t count = 0;
  for (const NumberRange& range : pictures) count += range.last - range.first + 1;
  return count;
}

void make_current_level(const LevelDefinition& definition) {
  current_level = &definition;
  VariableBinder bind;
  if (definition.variable) bind = definition.variable;
  TextBinder bind_text;
  if (definition.text) bind_text = definition.text;
  if (definition.scenery_runs) {
    level_scenery = expand_scenery(definition.scenery_runs(), bind);
  } else {
    level_scenery.assign(definition.scenery_items.begin(), definition.scenery_items.end());
  }
  level_lighting.clear();
  if (definition.lighting) {
    level_lighting = definition.lighting();
    bind_lighting(level_lighting, bind, bind_text);
  }
}

void reset_to_start_values(const LevelDefinition& definition) {
  player = PlayerState{};
  player.scroll_x = definition.start_scroll_x;
  player.scroll_y = definition.start_scroll_y;
  player.facing_right = 1;
  player.player_sprite = 421;
  player.at_floor_level = 1;

  float angles[3] = {session.ball_angle[0], session.ball_angle[1], session.ball_angle[2]};
  session = LevelSession{};
  for (int k = 0; k < 3; ++k) session.ball_angle[k] = angles[k];
  session.ball_frame_counter = 202;
  session.darkness_alpha = definition.darkness_alpha;
  for (int32_t& sprite : session.lever_sprite) sprite = 403;
  for (int32_t& sprite : session.save_lever_sprite) sprite = 199;
  session.fade_alpha = 255;
  session.fade_in_active = 1;

  ball_slots = definition.ball_slot_starts;

  for (const IntStart& start : definition.variables.ints)
    for (int32_t k = 0; k < start.count; ++k) start.variable[k] = start.value;
  for (const FloatStart& start : definition.variables.floats)
    for (int32_t k = 0; k < start.count; ++k) start.variable[k] = start.value;
  if (definition.variables.reset) definition.variables.reset();
}

bool movement_locked() {
  return current_level && current_level->hooks.movement_lock &&
         *current_level->hooks.movement_lock != 0;
}

void trace_play_state_fields() {
  trace_int("scroll_x", &player.scroll_x);
  trace_int("scroll_y", &player.scroll_y);
  trace_int("facing_right", &player.facing_right);
  trace_int("walking_right", &player.walking_right);
  trace_int("running_right", &player.running_right);
  trace_int("walking_left", &player.walking_left);
  trace_int("running_left", &player.running_left);
  trace_int("jump_counter", &player.jump_counter);
  trace_int("player_sprite", &player.player_sprite);
  trace_int("fall_time", &player.fall_time);
  trace_int("crouch_state", &player.crouch_state);
  trace_int("climb_up_step", &player.climb_up_step);
  trace_int("climb_down_step", &player.climb_down_step);
  trace_int("blocked_right", &player.blocked_right);
  trace_int("blocked_left", &player.blocked_left);
  trace_int("anim_ticks", &player.anim_ticks);
  trace_int("death_state", &player.death_state);
  trace_int("deadly_fall", &player.deadly_fall);
  trace_int("passage_state", &player.passage_state);
  trace_int("passage_target_x", &player.passage_target_x);
  trace_int("passage_target_y", &player.passage_target_y);
  trace_int("passage_direction", &player.passage_direction);
  trace_int("lever_anim_active", &player.lever_anim_active);
  trace_int("lever_anim_id", &player.lever_anim_id);
  trace_int("lever_anim_done", &player.lever_anim_done);
  trace_int("ladder_state", &player.ladder_state);
  trace_int("at_floor_level", &player.at_floor_level);
  trace_int("death_sound_played", &player.death_sound_played);

  trace_int("ball_frame_counter", &session.ball_frame_counter);
  trace_float_array("ball_angle", session.ball_angle, 3);
  trace_int("darkness_alpha", &session.darkness_alpha);
  trace_int("glow_pass", &session.glow_pass);
  trace_int_array("lever_sprite", session.lever_sprite, 20);
  trace_int_array("save_lever_sprite", session.save_lever_sprite, 10);
  trace_int("exit_requested", &session.exit_requested);
  trace_int("fade_alpha", &session.fade_alpha);
  trace_int("fade_in_active", &session.fade_in_active);
  trace_int("paused", &session.paused);
  trace_int("pause_alpha", &session.pause_alpha);
  trace_text("save_line", &session.save_line);
  trace_int("save_sum", &session.save_sum);
  trace_int("save_requested", &session.save_requested);

  trace_int("ball_d_offset", &ball_slots.ball_d_offset);
  trace_int("ball_release_1", &ball_slots.ball_release_1);
  trace_int("ball_release_2", &ball_slots.ball_release_2);
  trace_int("ball_offset_x", &ball_slots.ball_offset_x);
  trace_int("ball_offset_y", &ball_slots.ball_offset_y);

  trace_int("loading_frame", &loading_frame);
  trace_int("assets_ready", &assets_ready_traced);
  trace_int("continue_requested", &continue_requested);
  trace_int("reload_requested", &reload_requested);

  if (!current_level) return;
  for (const IntStart& start : current_level->variables.ints) {
    if (!start.trace_name) continue;
    if (start.count == 1) trace_int(start.trace_name, start.variable);
    else trace_int_array(start.trace_name, start.variable, start.count);
  }
  for (const FloatStart& start : current_level->variables.floats) {
    if (!start.trace_name) continue;
    if (start.count == 1) trace_float(start.trace_name, start.variable);
    else trace_float_array(start.trace_name, start.variable, start.count);
  }
}
