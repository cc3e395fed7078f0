// Level 4: its variables, assets, doors, levers, balls, barriers and barrier timers, and
// the definition the engine plays it with.
#include "levels/level4/level4.h"

#include "engine/hazards.h"
#include "levels/level4/world.h"
#include "shell/screen_list.h"

// The one instance that both mechanisms.cpp and the tables below reach; the variables table gives
// each field its start value and, where it has one, its save field.
Level4Variables level4;

namespace {

// A short alias so each entry of the variables table names its field briefly.
Level4Variables& v = level4;

// Passed as escape_stop_sounds; it holds the same five numbers as sounds, so the alarm loop (106)
// is among them.
const int32_t stop_sounds[] = {101, level_4_music, 104, 105, alarm_sound};

// Pictures in loading order; 123, 124 and 376 among them are the alpha-sprite textures.
const NumberRange pictures[] = {
    {101, 120}, {122, 124}, {128, 128}, {130, 134}, {136, 195}, {197, 200},
    {204, 204}, {206, 207}, {210, 245}, {247, 251}, {253, 257}, {370, 376},
    {392, 394}, {396, 396}, {403, 403}, {421, 520}, {525, 608}, {1000, 1000},
};
// Each of the three lies inside a picture range above: 123 and 124 in {122, 124}, 376 in {370,
// 376}.
const int32_t textures[] = {123, 124, 376};
const KeyColour keys[] = {
    {204, pack_rgb(255, 100, 200), KeyColourTime::right_after_its_load, 1},
    {101, pack_rgb(248, 177, 248), KeyColourTime::after_all_pictures, 19},
};
// The alarm lever's start_sound_loop(alarm_sound) plays 106 from this list.
const int32_t sounds[] = {101, level_4_music, 104, 105, alarm_sound};

// The clocks start at 1:25.
constexpr int32_t start_minutes = digit_zero + 1;
// Pictures 137 and 161. A countdown step falls due every 61 unpaused frames (tick 0..60), so 1:25
// reaches 0:00 after 85 steps, about 85 × 61 = 5185 frames once the alarm lever starts it.
constexpr int32_t start_seconds = digit_zero + 25;
// The start value of finish_music_volume; update_finish_line lowers it by one a frame once the
// fade passes 154.
constexpr int32_t full_volume = 100;

// The variables with their start values and save fields.
constexpr auto variables = with_common_save_fields({
    number("ball_release_3", v.ball_release_3, 0, 10),
    saved("ball_offset_x", ball_slots.ball_offset_x, 11),
    saved("ball_offset_y", ball_slots.ball_offset_y, 12),
    number("drop_offset_1", v.drop_offset_1, 0, 13),
    number("drop_offset_2", v.drop_offset_2, 0, 14),
    number("drop_offset_3", v.drop_offset_3, 0, 15),
    number("patrol_phase", v.patrol_phase, 1, 16),
    // Doors 8 and 9 open by levers 3 and 2, door 13 (flag 11) by the alarm lever.
    numbers("door_usable", v.door_usable, 1, 7, 1, 17),
    numbers("door_usable", v.door_usable, 8, 2, 0, 24),
    numbers("door_usable", v.door_usable, 10, 1, 1, 26),
    numbers("door_usable", v.door_usable, alarm_lift_door, 1, 0, 27),
    numbers("door_usable", v.door_usable, 12, 1, 1, 28),
    numbers("barrier_on", v.barrier_on, 7, 2, 1, 29),
    numbers("barrier_on", v.barrier_on, 1, 5, 1, 31),
    numbers("barrier_on", v.barrier_on, 6, 1, 1, 36),
    number("alarm_flash_alpha", v.alarm_flash_alpha, 0, 37),
    number("alarm_active", v.alarm_active, 0, 38),
    number("countdown_minutes", v.countdown_minutes, start_minutes, 39),
    number("countdown_seconds", v.countdown_seconds, start_seconds, 40),
    number("barrier_group_a_counter", v.barrier_group_a_counter, 0),
    number("barrier_group_b_counter", v.barrier_group_b_counter, 0),
    number("alarm_blink_phase", v.alarm_blink_phase, 0),
    number("alarm_blink_counter", v.alarm_blink_counter, 0),
    number("countdown_running", v.countdown_running, 0),
    number("countdown_tick", v.countdown_tick, 0),
    number("countdown_ended", v.countdown_ended, 0),
    number("finishing", v.finishing, 0),
    number("finish_music_volume", v.finish_music_volume, full_volume),
});

// Pointers to the flag arrays, so that &d[n] and &on[n] in the tables below name flag n as the
// level numbers it; element 0 is never named.
constexpr int32_t* d = level4.door_usable;
constexpr int32_t* on = level4.barrier_on;

using A = DoorAction;

// Each entry is the position, the flag that makes the door usable (none for doors 11 and 12), the
// kind and the target. A lift's target is its storey minus 20: 3075 gives 3055, 2475 gives 2455,
// 1575 gives 1555. Horizontal doors come in pairs that send to each other's x, e.g. 5250 and 5500.
const DoorEntry doors[] = {
    {4100, 1575, {&d[1]}, A::vertical, 3055},     //  1: the lift down to storey 3075
    {5250, 1575, {&d[finish_passage_door]}, A::horizontal, 5500},  //  2: to the finish
    {5500, 1575, {&d[finish_passage_back]}, A::horizontal, 5250},  //  3
    {2650, 2475, {&d[6]}, A::vertical, 3055},     //  4: the lift down to storey 3075
    {3800, 2175, {&d[4]}, A::horizontal, 4350},   //  5
    {4350, 2175, {&d[5]}, A::horizontal, 3800},   //  6
    {1950, 2775, {&d[7]}, A::horizontal, 2200},   //  7
    {2200, 2775, {&d[8]}, A::horizontal, 1950},   //  8
    {2400, 2775, {&d[9]}, A::horizontal, 2650},   //  9
    {2650, 2775, {&d[10]}, A::horizontal, 2400},  // 10
    {1650, 3075, {}, A::horizontal, 1900},        // 11
    {1900, 3075, {}, A::horizontal, 1650},        // 12
    {2650, 3075, {&d[alarm_lift_door]}, A::vertical, 2455},  // 13: the lift up to 2475
    {4100, 3075, {&d[12]}, A::vertical, 1555},    // 14: the lift up to storey 1575
};

// Flags 8 and 9 start at 0. These effects only set them to 1, so a second pull changes nothing.
const LeverEffect open_door_9[] = {LeverEffect::set(&d[9], 1)};
const LeverEffect open_door_8[] = {LeverEffect::set(&d[8], 1)};
// Whether the save is written is the save guard's (level_4_save_allowed).
const LeverEffect save[] = {LeverEffect::request_save()};
// Every pull applies the whole list again: sound 106 starts anew, the countdown goes on.
const LeverEffect alarm[] = {
    LeverEffect::set(&level4.alarm_active, 1),
    LeverEffect::set(&level4.countdown_running, 1),
    LeverEffect::set(&d[alarm_lift_door], 1),
    LeverEffect::start_sound_loop(alarm_sound),
};

// Levers 2 and 3 stand on storey 2475, while the doors 9 and 8 they open are on storey 2775. Lever
// 101 only asks for a save.
const LeverEntry levers[] = {
    {2, 1950, 2475, 104, open_door_9},
    {3, 2400, 2475, 104, open_door_8},
    {101, 2900, 2775, 105, save},
    {alarm_lever, 2850, 3075, 104, alarm},
};

// The first arguments 0..2 are as many as the three angle_steps of the definition below.
const HazardBall balls[] = {
    HazardBall::swinging(0, 5100, 450, 2100, 0),  // 1: across storey 1875
    HazardBall::swinging(1, 5600, 0, 2970, 70),   // 2: up and down on storey 2775
    HazardBall::swinging(2, 5400, 200, 2400, 0),  // 3: across storey 2175
};

// Flags 1..8 in drawing order, all starting at 1. Barriers 1..6 stand at y 1700, and barriers 7
// and 8 at y 3200.
const Barrier barriers[] = {
    {2750, 1700, &on[1]}, {2800, 1700, &on[2]}, {2850, 1700, &on[3]}, {3300, 1700, &on[4]},
    {3350, 1700, &on[5]}, {3800, 1700, &on[6]}, {3100, 3200, &on[7]}, {3150, 3200, &on[8]},
};

// Group A: barriers 7, 4 and 2; group B: barriers 8, 6, 5, 3 and 1.
int32_t* const group_a[] = {&on[7], &on[4], &on[2]};
int32_t* const group_b[] = {&on[8], &on[6], &on[5], &on[3], &on[1]};
// Each timer has a counter of its own. Its third field is the first member of its group (on[7] for
// A, on[8] for B).
const BarrierGroupTimer timers[] = {
    {&level4.barrier_group_a_counter, 50, &on[7], group_a},
    {&level4.barrier_group_b_counter, 100, &on[8], group_b},
};

}  // namespace

// constinit makes the definition constant-initialised, so registry.cpp's table can point at it
// before any dynamic initialisation runs. movement_lock is level4.finishing, so the lock holds
// while the finish fade runs.
constinit const LevelDefinition level_4 = {
    .level_number = 4,
    .grid_file = "Levels\\4.mvk",
    .start_scroll_x = 900,
    .start_scroll_y = 3075,
    .music_sound = level_4_music,
    .escape_stop_sounds = stop_sounds,
    .assets = {pictures, textures, keys, sounds},
    .ball_slot_starts = {.ball_offset_y = 400},
    .variables = variables,
    .texts = {},
    .scenery_runs = level4_scenery_runs,
    .scenery_items = {},
    .darkness_alpha = 150,
    .lighting = level4_lighting,
    .doors = doors,
    .closed_after_passage = {},
    .levers = levers,
    .balls = balls,
    .angle_steps = {0.018f, 0.05f, 0.04f},
    .angle_step_count = 3,
    .barriers = barriers,
    .barrier_timers = timers,
    .hooks = {.after_passages = update_finish_line,
              .after_falls = update_alarm_and_countdown,
              .after_barrier_draw = update_barrier_timers,
              .before_death_reset = halt_alarm_sound,
              .extra_overlay = draw_alarm_flash,
              .movement_lock = &level4.finishing,
              .save_allowed = level_4_save_allowed,
              .draw_alarm_lamps = draw_alarm_lamps},
    .level_end = {.next_screen = run_closing_diary},
};
