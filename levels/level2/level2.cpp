// Level 2: its variables, assets, doors, levers, balls, barriers and barrier timer, and
// the definition the engine plays it with.
#include "levels/level2/level2.h"

#include "engine/hazards.h"
#include "levels/level2/world.h"
#include "shell/asset_numbers.h"

Level2Variables level2;

namespace {

constexpr int32_t level_music = sound::level_2_music;

const int32_t stop_sounds[] = {sound::death, sound::lever, sound::save_lever, level_music};

// Pictures in loading order, among them the alpha-sprite textures.
const NumberRange pictures[] = {
    {100, 124}, {126, 135}, {196, 200}, {202, 202}, {205, 207}, {209, 246}, {351, 352},
    {359, 359}, {370, 376}, {392, 394}, {396, 396}, {403, 404}, {421, 520}, {525, 608},
    {1000, 1000},
};
const int32_t textures[] = {picture::barrier_column, picture::barrier_filaments,
                            picture::light_cone};
const KeyColour keys[] = {
    {202, pack_rgb(255, 100, 200), KeyColourTime::right_after_its_load, 1},
    {picture::ball_first, pack_rgb(248, 177, 248), KeyColourTime::after_all_pictures,
     picture::ball_last - picture::ball_first + 1},
};
const int32_t sounds[] = {sound::death, sound::lever, sound::save_lever, level_music};

// The variables with their start values and save fields (3..37). Not saved: the
// barrier timer and the angles.
constexpr auto variables = with_common_save_fields({
    saved("ball_offset_x", ball_slots.ball_offset_x, 10),
    saved("ball_offset_y", ball_slots.ball_offset_y, 11),
    number("patrol_phase", level2.patrol_phase, 1, 12),
    numbers("door_usable", level2.door_usable, 1, 1, 0, 13),   // the exit: lever 3 opens it
    number("start_door_usable", level2.start_door_usable, 0, 14),
    numbers("door_usable", level2.door_usable, 2, 8, 1, 15),   // doors 2..9
    numbers("door_usable", level2.door_usable, 10, 1, 0, 23),  // door 10: lever 1 opens it
    numbers("door_usable", level2.door_usable, 11, 1, 1, 24),
    numbers("barrier_on", level2.barrier_on, 1, 13, 1, 25),
    number("barrier_timer", level2.barrier_timer, 0),
    angles("ball_angle", session.ball_angle, 3, 0.0f),
});

constexpr int32_t* door(int k) { return &level2.door_usable[k]; }
constexpr int32_t* barrier(int k) { return &level2.barrier_on[k]; }

// Doors and lifts in the order a release of Up tests them; row 1 is the exit, rows 6
// and 7 are doors 7 and 6.
const DoorEntry doors[] = {
    {level_2_exit_x, level_2_exit_y, {door(1)}, DoorAction::exit, 0},
    {2350, 1575, {door(2)}, DoorAction::vertical, 2455},  // the lift of doors 2 and 5
    {2600, 1575, {door(3)}, DoorAction::vertical, 2155},  // the lift of doors 3 and 4
    {2600, 2175, {door(4)}, DoorAction::vertical, 1555},
    {2350, 2475, {door(5)}, DoorAction::vertical, 1555},
    {4600, 2475, {door(7)}, DoorAction::horizontal, 3600},
    {3600, 2475, {door(6)}, DoorAction::horizontal, 4600},
    {1600, 2775, {door(8)}, DoorAction::horizontal, 2350},
    {2350, 2775, {door(9)}, DoorAction::horizontal, 1600},
    {3200, 2775, {door(10)}, DoorAction::horizontal, 3600},
    {3600, 2775, {door(11)}, DoorAction::horizontal, 3200},
};

const LeverEffect lever_3[] = {LeverEffect::set(door(1), 1)};      // the exit opens
const LeverEffect lever_1[] = {LeverEffect::set(door(10), 1)};
const LeverEffect lever_2[] = {LeverEffect::set(barrier(13), 0)};  // barrier 12 off
const LeverEffect save[] = {LeverEffect::request_save()};

// Levers and save levers in table order.
const LeverEntry levers[] = {
    {3, 4600, 1575, sound::lever, lever_3},
    {1, 2300, 2175, sound::lever, lever_1},
    {103, 2700, 2175, sound::save_lever, save},
    {101, 3250, 2475, sound::save_lever, save},
    {2, 3000, 2775, sound::lever, lever_2},
    {102, 3700, 2775, sound::save_lever, save},
};

// Balls in drawing order: three on ball_angle[0] in the hall, the patrol ball below it,
// and ball 5 on ball_angle[1] along the bottom corridor.
const HazardBall balls[] = {
    HazardBall::swinging(0, 4500, 0, 2175, 400),  // 1: up and down the hall
    HazardBall::swinging(0, 4750, 0, 2175, 400),  // 2: level with ball 1
    HazardBall::swinging(0, 4600, 350, 2675, 0),  // 3: across the hall's bottom
    HazardBall::patrol(4250, 2975, 400, 10, 0, 300, 10, &level2.patrol_phase),  // 4
    HazardBall::swinging(1, 2700, 900, 3265, 0),  // 5
};

// Barriers 1..7 and 8..11 flank the pocket of the barrier room; barrier 12 stands at the
// foot of the two-storey ladder in the bottom corridor.
const Barrier barriers[] = {
    {1900, 2300, barrier(1)},  {1950, 2300, barrier(2)},  {2000, 2300, barrier(3)},
    {2050, 2300, barrier(4)},  {2100, 2300, barrier(5)},  {2150, 2300, barrier(10)},
    {2200, 2300, barrier(11)}, {2600, 2300, barrier(6)},  {2650, 2300, barrier(7)},
    {2700, 2300, barrier(8)},  {2750, 2300, barrier(9)},  {3700, 3200, barrier(13)},
};

// The timed group in the order its members are set; [12] is the spare.
int32_t* const timed_group[] = {
    barrier(1),  barrier(2),  barrier(3), barrier(4), barrier(5), barrier(10),
    barrier(11), barrier(12), barrier(6), barrier(7), barrier(8), barrier(9),
};
constexpr int32_t timer_limit = 100;  // the group switches at the end of every 101st frame

const BarrierGroupTimer timers[] = {
    {&level2.barrier_timer, timer_limit, barrier(1), timed_group},
};

}  // namespace

constinit const LevelDefinition level_2 = {
    .level_number = 2,
    .grid_file = "Levels\\2.mvk",
    .start_scroll_x = 800,
    .start_scroll_y = 1575,
    .music_sound = level_music,
    .escape_stop_sounds = stop_sounds,
    .assets = {pictures, textures, keys, sounds},
    .ball_slot_starts = {},
    .variables = variables,
    .texts = {},
    .scenery_runs = level2_scenery_runs,
    .scenery_items = {},
    .darkness_alpha = 150,
    .lighting = level2_lighting,
    .doors = doors,
    .closed_after_passage = {},
    .levers = levers,
    .balls = balls,
    .angle_steps = {0.05f, 0.02f, 0.0f},  // ball_angle[2] has no step
    .angle_step_count = 2,
    .barriers = barriers,
    .barrier_timers = timers,
    .hooks = {.after_barrier_draw = update_barrier_timers},
    .level_end = {.next_level = 3},
};
