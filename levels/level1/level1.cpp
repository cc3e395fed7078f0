// Level 1: the first storeys of the building. Its variables, assets, doors, levers,
// balls and barriers, and the definition the engine plays it with.
#include "levels/level1/level1.h"

#include "engine/tension_music.h"
#include "levels/level1/world.h"
#include "shell/asset_numbers.h"

Level1Variables level1;

namespace {

constexpr int32_t level_music = sound::level_1_music;

const int32_t stop_sounds[] = {101, 102, 103, sound::lever, 105};

// Pictures in loading order, among them the alpha-sprite textures.
const NumberRange pictures[] = {
    {101, 125}, {196, 201}, {205, 245}, {345, 352}, {356, 365}, {367, 367},
    {370, 382}, {392, 396}, {403, 404}, {420, 520}, {525, 608}, {1000, 1000},
};
const int32_t textures[] = {picture::barrier_column, picture::barrier_filaments,
                            picture::light_cone};
const KeyColour keys[] = {
    {201, pack_rgb(255, 100, 200), KeyColourTime::right_after_its_load, 1},
    {picture::ball_first, pack_rgb(248, 177, 248), KeyColourTime::after_all_pictures,
     picture::ball_last - picture::ball_first + 1},
};
const int32_t sounds[] = {101, 102, 103, sound::lever, 105};

// The variables with their start values and save fields; the door flags start closed
// but for doors 5, 6, 7, 10, 11 and 14. The ball variables of level 1 live in the shared
// ball slots (ball_d_offset for ball D, ball_release_1 / ball_release_2 for balls E and
// D, ball_offset_x / ball_offset_y for ball E).
constexpr auto variables = with_common_save_fields({
    saved("ball_offset_x", ball_slots.ball_offset_x, 10),
    saved("ball_offset_y", ball_slots.ball_offset_y, 11),
    numbers("door_usable", level1.door_usable, 1, 4, 0, 12),
    numbers("door_usable", level1.door_usable, 5, 3, 1, 16),
    numbers("door_usable", level1.door_usable, 8, 2, 0, 19),
    numbers("door_usable", level1.door_usable, 10, 2, 1, 21),
    numbers("door_usable", level1.door_usable, 12, 2, 0, 23),
    numbers("door_usable", level1.door_usable, 14, 1, 1, 25),
    numbers("barrier_on", level1.barrier_on, 1, 3, 1, 26),
    number("music_state", tension_music.music_state, 0, 29),
    number("level1_spare", level1.level1_spare, 0, 30),
    number("tension_volume", tension_music.tension_volume, 0, 31),
    number("tension_playing", tension_music.tension_playing, 0),
    number("restore_pending", tension_music.restore_pending, 1),
    number("tips_pos", level1.tips_pos, 0),
    number("tips_tick", level1.tips_tick, 0),
    number("exit_sign_pos", level1.exit_sign_pos, 0),
    number("exit_sign_tick", level1.exit_sign_tick, 0),
    angles("ball_angle", session.ball_angle, 3, 0.0f),
    alias("start_door_usable", level1.door_usable[start_door]),
    alias("lift_top_door_usable", level1.door_usable[lift_top_door]),
    alias("lift_door_usable", level1.door_usable[lift_door]),
});

const LevelText texts[] = {
    {"tips_text", &level1.tips_text},
    {"exit_sign_text", &level1.exit_sign_text},
};

// Doors and lifts in the order a release of Up tests them; row 3 is the exit.
const DoorEntry doors[] = {
    {5350, 1575, {&level1.door_usable[4]}, DoorAction::horizontal, 5600},
    {5600, 1575, {&level1.door_usable[5]}, DoorAction::horizontal, 5350},
    {level_1_exit_x, level_1_exit_y, {&level1.door_usable[6]}, DoorAction::exit, 0},
    {1500, 2175, {&level1.door_usable[lift_door]}, DoorAction::vertical, 1555},
    {4050, 2475, {&level1.door_usable[9]}, DoorAction::horizontal, 4700},
    {4700, 2475, {&level1.door_usable[10]}, DoorAction::horizontal, 4050},
    {3150, 2775, {&level1.door_usable[11]}, DoorAction::horizontal, 3400},
    {3400, 2775, {&level1.door_usable[12]}, DoorAction::horizontal, 3150},
    {4050, 2775, {&level1.door_usable[13]}, DoorAction::horizontal, 4300},
    {4300, 2775, {&level1.door_usable[14]}, DoorAction::horizontal, 4050},
};

// The flags cleared at the end of every passage: the lift and its upper door.
int32_t* const closed_after_passage[] = {
    &level1.door_usable[lift_door],
    &level1.door_usable[lift_top_door],
};

int32_t* const music_state = &tension_music.music_state;

// Lever 1: opens door 1, lets ball D roll and starts the tension music.
const LeverEffect lever_1[] = {
    LeverEffect::set(&level1.door_usable[4], 1),
    LeverEffect::set(&ball_slots.ball_release_2, 1),
    LeverEffect::set(music_state, 1),
};
const LeverEffect lever_2[] = {LeverEffect::set(&level1.door_usable[12], 1)};
// Lever 3: on its first pull opens the lift at both ends and drops ball E; every pull
// switches barrier 3 off and starts the tension music.
const LeverEffect lever_3_first[] = {
    LeverEffect::set(&level1.door_usable[lift_door], 1),
    LeverEffect::set(&level1.door_usable[lift_top_door], 1),
    LeverEffect::set(&ball_slots.ball_release_1, 1),
};
const LeverEffect lever_3[] = {
    LeverEffect::set_if_zero(&ball_slots.ball_release_1, lever_3_first),
    LeverEffect::set(&level1.barrier_on[3], 0),
    LeverEffect::set(music_state, 1),
};
const LeverEffect lever_4[] = {LeverEffect::set(&level1.barrier_on[2], 0)};
const LeverEffect lever_5[] = {LeverEffect::set(&level1.door_usable[9], 1)};
const LeverEffect lever_6[] = {
    LeverEffect::set(&level1.barrier_on[1], 0),
    LeverEffect::set(&level1.door_usable[13], 1),
};
const LeverEffect save[] = {LeverEffect::request_save()};

// Levers and save levers in table order.
const LeverEntry levers[] = {
    {1, 1850, 1275, sound::lever, lever_1},
    {104, 4700, 1575, sound::save_lever, save},
    {2, 3050, 1875, sound::lever, lever_2},
    {5, 5050, 2175, sound::lever, lever_5},
    {4, 4650, 2175, sound::lever, lever_4},
    {3, 800, 2175, sound::lever, lever_3},
    {101, 3200, 2175, sound::save_lever, save},
    {6, 2350, 2775, sound::lever, lever_6},
    {102, 850, 2475, sound::save_lever, save},
    {103, 5000, 2775, sound::save_lever, save},
};

// Ball D rolls right along storey 1275 from x 2100 to 4700.
const BallLeg ball_d_legs[] = {{&ball_slots.ball_d_offset, BallAxis::x, 5, 2600}};
// Ball E drops out of its pocket at x 1100 and rolls right along storey 2175.
const BallLeg ball_e_legs[] = {
    {&ball_slots.ball_offset_y, BallAxis::y, 5, 200},
    {&ball_slots.ball_offset_x, BallAxis::x, 6, 702},
};

// Balls A, D, E, B, C in drawing order.
const HazardBall balls[] = {
    HazardBall::swinging(0, 4100, 250, 2250, 200),  // A
    HazardBall::released(2100, 1500, &ball_slots.ball_release_2, ball_d_legs,
                         RestRule::rest_mark_offset),  // D
    HazardBall::released(1100, 2200, &ball_slots.ball_release_1, ball_e_legs,
                         RestRule::rest_mark_offset),  // E
    HazardBall::swinging(1, 3800, 200, 2650, -100),  // B
    HazardBall::swinging(2, 5550, 150, 2700, 0),     // C
};

// The barriers at x 4500, 4600, 4700.
const Barrier barriers[] = {
    {4500, 2300, &level1.barrier_on[1]},
    {4600, 2300, &level1.barrier_on[2]},
    {4700, 2300, &level1.barrier_on[3]},
};

}  // namespace

constinit const LevelDefinition level_1 = {
    .level_number = 1,
    .grid_file = "Levels\\1.mvk",
    .start_scroll_x = 800,
    .start_scroll_y = 1575,
    .music_sound = level_music,
    .escape_stop_sounds = stop_sounds,
    .assets = {pictures, textures, keys, sounds},
    .ball_slot_starts = {},
    .variables = variables,
    .texts = texts,
    .scenery_runs = level1_scenery_runs,
    .scenery_items = {},
    .darkness_alpha = 150,
    .lighting = level1_lighting,
    .doors = doors,
    .closed_after_passage = closed_after_passage,
    .levers = levers,
    .balls = balls,
    .angle_steps = {0.05f, 0.04f, 0.07f},
    .angle_step_count = 3,
    .barriers = barriers,
    .barrier_timers = {},
    .hooks = {.after_start_values = rebuild_level_1_texts, .after_falls = run_tension_music},
    .level_end = {.next_level = 2},
};
