#include "levels/level1/level1.h"

#include "engine/world_draw.h"
#include "levels/level1/tables.h"
#include "levels/level1/variables.h"
#include "levels/level1/world.h"

namespace {

constexpr int32_t level_music = 102;
constexpr int32_t tension_sound = 103;

const int32_t stop_sounds[] = {101, 102, 103, 104, 105};

// Pictures in loading order; 123, 124 and 376 among them are the alpha-sprite textures.
const NumberRange pictures[] = {
    {101, 125}, {196, 201}, {205, 245}, {345, 352}, {356, 365}, {367, 367},
    {370, 382}, {392, 396}, {403, 404}, {420, 520}, {525, 608}, {1000, 1000},
};
const int32_t textures[] = {123, 124, 376};
const KeyColour keys[] = {
    {201, pack_rgb(255, 100, 200), KeyColourTime::right_after_its_load, 1},
    {101, pack_rgb(248, 177, 248), KeyColourTime::after_all_pictures, 19},
};
const int32_t sounds[] = {101, 102, 103, 104, 105};

// Start values; the door flags start closed but for doors 5, 6, 7, 10, 11 and 14.
const IntStart ints[] = {
    {&level1.door_usable[1], 0, 14, "door_usable"},
    {&level1.door_usable[5], 1, 3},
    {&level1.door_usable[10], 1, 2},
    {&level1.door_usable[14], 1, 1},
    {&level1.barrier_on[1], 1, 3, "barrier_on"},
    {&tension_music.music_state, 0, 1, "music_state"},
    {&level1.level1_spare, 0, 1, "level1_spare"},
    {&tension_music.tension_volume, 0, 1, "tension_volume"},
    {&level1.tension_playing, 0, 1, "tension_playing"},
    {&level1.tips_pos, 0, 1, "tips_pos"},
    {&level1.tips_tick, 0, 1, "tips_tick"},
    {&level1.exit_sign_pos, 0, 1, "exit_sign_pos"},
    {&level1.exit_sign_tick, 0, 1, "exit_sign_tick"},
};
const FloatStart floats[] = {{&session.ball_angle[0], 0.0f, 3, "ball_angle"}};

const LevelDefinition definition = {
    .level_number = 1,
    .grid_file = "Levels\\1.mvk",
    .start_scroll_x = 800,
    .start_scroll_y = 1575,
    .music_sound = level_music,
    .escape_stop_sounds = stop_sounds,
    .assets = {pictures, textures, keys, sounds},
    .ball_slot_starts = {},
    .variables = {ints, floats, rebuild_level_1_texts},
    .save_fields = level_1_save_fields(),
    .scenery_runs = level1_scenery_runs,
    .scenery_items = {},
    .darkness_alpha = 150,
    .lighting = level1_lighting,
    .variable = level_1_variable,
    .text = level_1_text,
    .doors = level_1_doors(),
    .closed_after_passage = level_1_closed_after_passage(),
    .levers = level_1_levers(),
    .balls = level_1_balls(),
    .angle_steps = {level_1_angle_steps[0], level_1_angle_steps[1], level_1_angle_steps[2]},
    .angle_step_count = 3,
    .barriers = level_1_barriers(),
    .barrier_timers = {},
    .hooks = {.after_falls = level_1_tension_music},
    .level_end = {LevelEndKind::exit_door, 2, nullptr},
};

}  // namespace

const LevelDefinition& level_1_definition() { return definition; }

void level_1_tension_music() {
  TensionMusic& music = tension_music;
  // A continued level or a reload after a death may bring back a tension music that
  // was playing when the game was saved; nothing plays it yet, so start it where the
  // crossfade stood.
  if (!level1.tension_playing && (music.music_state == 2 || music.music_state == 3)) {
    start_sound(tension_sound, 1);
    set_sound_volume_percent(tension_sound, music.tension_volume);
    set_sound_volume_percent(level_music, 100 - music.tension_volume);
    level1.tension_playing = 1;
  }
  // A lever asking for the tension music while it plays lets it go on rising from
  // where it is instead of starting it again from silence.
  if (music.music_state == 1 && level1.tension_playing) music.music_state = 2;
  update_tension_music();
  level1.tension_playing = music.music_state == 2 || music.music_state == 3 ? 1 : 0;
}
