/*
 * Holds the single shared play records and the current level, and prepares them for a level.
 * make_current_level makes a definition current, picks its save fields, expands its scenery runs
 * (or copies its plain items) and binds its lighting, answering the first fault as text.
 * reset_to_start_values rebuilds player and session from their defaults, the shared rows, the
 * definition's start position, darkness and ball slots, and the level's own table, with the
 * level's after_start_values hook last. The shared rows sit in two tables around the save line, so
 * the trace shows shared fields, the save text, then the level's variables.
 */
#include "engine/play_state.h"

#include "engine/level_definition.h"
#include "platform/trace.h"
#include "shell/handover.h"

PlayerState player;
LevelSession session;
BallSlots ball_slots;
FrameRequests frame_requests;
int32_t assets_ready_traced = 0;

namespace {
// The shared records as rows of the same kind as a level's table: their start values
// (the scroll position and the darkness come from the definition) and their trace
// fields, in trace order. The save line, a text, stands between the two parts. The
// swinging-ball angles keep their values across a level start; a level that resets
// them lists them in its own table.
const LevelVariable shared_rows_before_save_line[] = {
    number("scroll_x", player.scroll_x, 0),
    number("scroll_y", player.scroll_y, 0),
    number("facing_right", player.facing_right, 1),
    number("walking_right", player.walking_right, 0),
    number("running_right", player.running_right, 0),
    number("walking_left", player.walking_left, 0),
    number("running_left", player.running_left, 0),
    number("jump_counter", player.jump_counter, 0),
    number("player_sprite", player.player_sprite, picture::stand_right),
    number("fall_time", player.fall_time, 0),
    number("crouch_state", player.crouch_state, 0),
    number("climb_up_step", player.climb_up_step, 0),
    number("climb_down_step", player.climb_down_step, 0),
    number("blocked_right", player.blocked_right, 0),
    number("blocked_left", player.blocked_left, 0),
    number("anim_ticks", player.anim_ticks, 0),
    number("death_state", player.death_state, 0),
    number("deadly_fall", player.deadly_fall, 0),
    number("passage_state", player.passage_state, 0),
    number("passage_target_x", player.passage_target_x, 0),
    number("passage_target_y", player.passage_target_y, 0),
    number("passage_direction", player.passage_direction, 0),
    number("lever_anim_active", player.lever_anim_active, 0),
    number("lever_anim_id", player.lever_anim_id, 0),
    number("lever_anim_done", player.lever_anim_done, 0),
    number("ladder_state", player.ladder_state, 0),
    number("at_floor_level", player.at_floor_level, 1),
    number("death_sound_played", player.death_sound_played, 0),
    number("ball_frame_counter", session.ball_frame_counter, first_ball_frame),
    {"ball_angle", LevelVariable::Kind::watched, nullptr, session.ball_angle, 0, 3, 0, 0.0f, 0},
    number("darkness_alpha", session.darkness_alpha, 0),
    number("glow_pass", session.glow_pass, 0),
    numbers("lever_sprite", session.lever_sprite, 0, 20, picture::lever_rest),
    numbers("save_lever_sprite", session.save_lever_sprite, 0, 10, picture::save_lever_rest),
    number("exit_requested", session.exit_requested, 0),
    number("fade_alpha", session.fade_alpha, 255),
    number("fade_in_active", session.fade_in_active, 1),
    number("paused", session.paused, 0),
    number("pause_alpha", session.pause_alpha, 0),
};
// The rows traced after the save text; the loader's, the continue and the reload flags are listed
// here with the ball slots.
const LevelVariable shared_rows_after_save_line[] = {
    number("save_sum", session.save_sum, 0),
    number("save_requested", session.save_requested, 0),
    watched("ball_d_offset", ball_slots.ball_d_offset),
    watched("ball_release_1", ball_slots.ball_release_1),
    watched("ball_release_2", ball_slots.ball_release_2),
    watched("ball_offset_x", ball_slots.ball_offset_x),
    watched("ball_offset_y", ball_slots.ball_offset_y),
    watched("loading_frame", loading_frame),
    watched("assets_ready", assets_ready_traced),
    watched("continue_requested", continue_requested),
    watched("reload_requested", reload_requested),
};
}  // namespace

// Null until make_current_level runs; movement_locked and trace_play_state_fields test it before
// reading the level.
const LevelDefinition* current_level = nullptr;
std::vector<SceneryItem> level_scenery;
std::vector<LightingItem> level_lighting;

// A linear search of the manifest's texture list; an empty list answers false.
bool AssetManifest::is_texture(int32_t picture) const {
  for (int32_t n : texture_pictures)
    if (n == picture) return true;
  return false;
}

// Each range counts both its ends: the range 100..700 adds 601.
int32_t AssetManifest::picture_count() const {
  int32_t count = 0;
  for (const NumberRange& range : pictures) count += range.last - range.first + 1;
  return count;
}

// The addresses that write_requested_save and reload_after_death hand to the save file, picked
// from the current level's variable table.
std::vector<int32_t*> level_save_fields;

// current_level and the save fields are set first and stay set when a fault is answered; a
// non-empty answer means bad level data.
std::string make_current_level(const LevelDefinition& definition) {
  current_level = &definition;
  level_save_fields = save_fields_of(definition.variables);
  // The binders look names up in the level's own variable and text tables, and are used only
  // during this call.
  const VariableBinder bind = [&definition](std::string_view name, int32_t index) {
    return find_level_variable(definition.variables, name, index);
  };
  const TextBinder bind_text = [&definition](std::string_view name) {
    return find_level_text(definition.texts, name);
  };
  // Cleared first so that a scenery fault does not leave a previous level's lighting in place.
  level_lighting.clear();
  if (definition.scenery_runs) {
    Checked<std::vector<SceneryItem>> expanded = expand_scenery(definition.scenery_runs(), bind);
    // Moved in before the test; expand_scenery empties its list on a fault, so a bad run leaves no
    // scenery.
    level_scenery = std::move(expanded.value);
    if (!expanded.ok()) return expanded.error;
  } else {
    // Plain items are copied as the definition holds them; nothing is bound here.
    level_scenery.assign(definition.scenery_items.begin(), definition.scenery_items.end());
  }
  if (definition.lighting) {
    level_lighting = definition.lighting();
    const std::string error = bind_lighting(level_lighting, bind, bind_text);
    // A lighting fault empties both lists, so a level with bad data draws nothing.
    if (!error.empty()) {
      level_scenery.clear();
      level_lighting.clear();
      return error;
    }
  }
  return "";
}

// The order matters: each later step overrides the earlier, and the level's hook, run last, sees
// every start value.
void reset_to_start_values(const LevelDefinition& definition) {
  player = PlayerState{};
  // The three ball angles are copied out before session is rebuilt and written back after, so they
  // carry over a level start.
  const float angles[3] = {session.ball_angle[0], session.ball_angle[1], session.ball_angle[2]};
  session = LevelSession{};
  for (int k = 0; k < 3; ++k) session.ball_angle[k] = angles[k];
  reset_level_variables(shared_rows_before_save_line);
  reset_level_variables(shared_rows_after_save_line);
  // The shared rows set the scroll position to 0; the definition's start position replaces it.
  player.scroll_x = definition.start_scroll_x;
  player.scroll_y = definition.start_scroll_y;
  session.darkness_alpha = definition.darkness_alpha;

  ball_slots = definition.ball_slot_starts;

  // The level's own table is reset after the shared rows, so a level that lists a shared field,
  // such as the ball angles, has the last word.
  reset_level_variables(definition.variables);
  if (definition.hooks.after_start_values) definition.hooks.after_start_values();
}

bool player_not_moving() {
  return player.walking_right == 0 && player.running_right == 0 && player.walking_left == 0 &&
         player.running_left == 0;
}

void stop_player_motion() {
  player.walking_right = 0;
  player.running_right = 0;
  player.walking_left = 0;
  player.running_left = 0;
}

// Only facing_right equal to 1 picks the right picture; any other value picks the left.
int32_t facing_picture(int32_t right_picture, int32_t left_picture) {
  return player.facing_right == 1 ? right_picture : left_picture;
}

// False when no level is current or the level has no lock variable; otherwise true while that
// variable is non-zero.
bool movement_locked() {
  return current_level && current_level->hooks.movement_lock &&
         *current_level->hooks.movement_lock != 0;
}

void trace_play_state_fields() {
  trace_level_variables(shared_rows_before_save_line);
  trace_text("save_line", &session.save_line);
  trace_level_variables(shared_rows_after_save_line);
  // The level's own variables follow the shared fields only while a level is current.
  if (current_level) trace_level_variables(current_level->variables);
}
