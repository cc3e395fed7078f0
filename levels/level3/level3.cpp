// Level 3: its variables, assets, doors, levers, balls and barriers, and the definition
// the engine plays it with.
#include "levels/level3/level3.h"

#include "levels/level3/world.h"

// The tables below hold addresses of this object's members. It must stay a namespace-scope global
// so those constant pointers can be formed.
Level3Variables level3;

namespace {

// The level music also appears in stop_sounds and in sounds, so it is loaded with the level and
// stopped on escape.
constexpr int32_t level_music = 108;

const int32_t stop_sounds[] = {101, 104, 105, 108};

// Pictures in loading order; 123, 124 and 376 among them are the alpha-sprite textures.
const NumberRange pictures[] = {
    {101, 120}, {122, 124}, {126, 128}, {130, 134}, {197, 200}, {203, 203},
    {206, 207}, {210, 248}, {251, 253}, {370, 376}, {392, 394}, {396, 396},
    {403, 403}, {421, 520}, {525, 608}, {1000, 1000},
};
// Each texture number lies inside a picture range: 123 and 124 in 122..124, and 376 in 370..376.
const int32_t textures[] = {123, 124, 376};
// Picture 203 is keyed at its own load. The second row keys 19 pictures from 101, that is 101 to
// 119, after all pictures are loaded, which leaves 120 of that range unkeyed.
const KeyColour keys[] = {
    {203, pack_rgb(255, 100, 200), KeyColourTime::right_after_its_load, 1},
    {101, pack_rgb(248, 177, 248), KeyColourTime::after_all_pictures, 19},
};
const int32_t sounds[] = {101, 104, 105, 108};

// The variables with their start values and save fields.
constexpr auto variables = with_common_save_fields({
    number("ball_release_3", level3.ball_release_3, 0, 10),
    saved("ball_offset_x", ball_slots.ball_offset_x, 11),
    saved("ball_offset_y", ball_slots.ball_offset_y, 12),
    number("drop_offset_1", level3.drop_offset_1, 0, 13),
    number("drop_offset_2", level3.drop_offset_2, 0, 14),
    number("drop_offset_3", level3.drop_offset_3, 0, 15),
    number("patrol_phase", level3.patrol_phase, 1, 16),
    numbers("door_usable", level3.door_usable, 1, 5, 1, 17),
    numbers("door_usable", level3.door_usable, 6, 2, 0, 22),  // the start door, the spare flag
    numbers("door_usable", level3.door_usable, 8, 29, 1, 24),
    numbers("barrier_on", level3.barrier_on, 1, Level3Variables::barrier_count, 1, 53),
    numbers("lock_flags", level3.lock_flags, 1, Level3Variables::lock_count, 0, 58),
    number("status_blink_phase", level3.status_blink_phase, 0),
    number("status_blink_counter", level3.status_blink_counter, 0),
    number("save_blocked", level3.save_blocked, 0),
});

// These point at element 0 of each array, and the tables index them from 1, so d[1] is
// door_usable[1].
constexpr int32_t* d = level3.door_usable;
constexpr int32_t* lock = level3.lock_flags;
constexpr int32_t* on = level3.barrier_on;

using A = DoorAction;

// A vertical row's last value is 20 less than the y of the storey it leads to: (2550, 675) goes to
// 955, and (2550, 975) goes back to 655. A horizontal row's last value is the x of its partner
// row, so 1900 and 2150 point at each other.
const DoorEntry doors[] = {
    {2550, 675, {&d[1]}, A::vertical, 955},
    {1900, 975, {&d[2]}, A::horizontal, 2150},
    {2150, 975, {&d[3]}, A::horizontal, 1900},
    {2550, 975, {&d[4]}, A::vertical, 655},
    // the locked lift: open only with all four locks set
    {level_3_lift_x, level_3_lift_y, {&lock[1], &lock[2], &lock[3], &lock[4]}, A::vertical, 3055},
    {2150, 1575, {&d[8]}, A::vertical, 2155},
    {2550, 1575, {&d[9]}, A::horizontal, 2800},
    {2800, 1575, {&d[10]}, A::horizontal, 2550},
    // the door maze of storeys 1875, 2175 and 2475
    {1200, 1875, {&d[13]}, A::horizontal, 1750},
    {1750, 1875, {&d[16]}, A::horizontal, 1200},
    {750, 1875, {&d[11]}, A::vertical, 2155},
    {1050, 1875, {&d[12]}, A::vertical, 2155},
    {1450, 1875, {&d[14]}, A::vertical, 2455},
    {1600, 1875, {&d[15]}, A::vertical, 2155},
    {1900, 1875, {&d[17]}, A::vertical, 3055},
    {750, 2175, {&d[18]}, A::vertical, 1855},
    {900, 2175, {&d[19]}, A::vertical, 2455},
    {1050, 2175, {&d[20]}, A::vertical, 1855},
    {1200, 2175, {&d[21]}, A::horizontal, 1450},
    {1450, 2175, {&d[22]}, A::horizontal, 1200},
    {1600, 2175, {&d[23]}, A::vertical, 1855},
    {1750, 2175, {&d[24]}, A::vertical, 2455},
    {2150, 2175, {&d[25]}, A::vertical, 1555},
    {750, 2475, {&d[26]}, A::horizontal, 1050},
    {1050, 2475, {&d[28]}, A::horizontal, 750},
    {900, 2475, {&d[27]}, A::vertical, 2155},
    {1200, 2475, {&d[29]}, A::horizontal, 1600},
    {1600, 2475, {&d[31]}, A::horizontal, 1200},
    {1450, 2475, {&d[30]}, A::vertical, 1855},
    {1750, 2475, {&d[32]}, A::vertical, 2155},
    // the lowest storey: room A and room B with the exit
    {1900, 3075, {&d[33]}, A::vertical, 1855},
    {2350, 3075, {&d[34]}, A::vertical, 1255},
    {level_3_exit_x, level_3_exit_y, {&d[Level3Variables::exit_door]}, A::exit, 0},
};

// Levers 1, 5, 12 and 11 set locks 1 to 4. The lock flags start at 0 and are saved, so a set lock
// survives a reload.
const LeverEffect lock_1[] = {LeverEffect::set(&lock[1], 1)};
const LeverEffect lock_2[] = {LeverEffect::set(&lock[2], 1)};
const LeverEffect lock_3[] = {LeverEffect::set(&lock[3], 1)};
const LeverEffect lock_4[] = {LeverEffect::set(&lock[4], 1)};
// These are the release flags the drop balls wait on. Levers 2, 3 and 4 set them, and each lever
// stands 350 px left of its ball: 3050 for 3400, 3350 for 3700, and 3650 for 4000. Two of the
// flags are shared ball slots.
const LeverEffect drop_ball_2[] = {LeverEffect::set(&ball_slots.ball_release_1, 1)};
const LeverEffect drop_ball_3[] = {LeverEffect::set(&ball_slots.ball_release_2, 1)};
const LeverEffect drop_ball_4[] = {LeverEffect::set(&level3.ball_release_3, 1)};

// The barrier switches: each flips a group of three barriers by its key.
int32_t* const group_6[] = {&on[1], &on[2], &on[3]};
int32_t* const group_7[] = {&on[1], &on[2], &on[4]};
int32_t* const group_8[] = {&on[3], &on[4], &on[5]};
int32_t* const group_9[] = {&on[1], &on[3], &on[5]};
int32_t* const group_10[] = {&on[2], &on[3], &on[4]};
// Each switch passes its group's first member as the key: on[1] for switches 6, 7 and 9, on[3] for
// 8, and on[2] for 10. Barrier 1 belongs to groups 6, 7 and 9, and barrier 3 belongs to groups 6,
// 8, 9 and 10.
const LeverEffect switch_6[] = {LeverEffect::flip_group(&on[1], group_6)};
const LeverEffect switch_7[] = {LeverEffect::flip_group(&on[1], group_7)};
const LeverEffect switch_8[] = {LeverEffect::flip_group(&on[3], group_8)};
const LeverEffect switch_9[] = {LeverEffect::flip_group(&on[1], group_9)};
const LeverEffect switch_10[] = {LeverEffect::flip_group(&on[2], group_10)};

// Whether the save is written is the save guard's (level_3_save_allowed).
const LeverEffect save[] = {LeverEffect::request_save()};

// Save levers have ids 101 to 104 and use sound 105, and every other lever uses 104. The ids are
// not in table order.
const LeverEntry levers[] = {
    {5, 2850, 375, 104, lock_2},
    {1, 2300, 675, 104, lock_1},
    {2, 3050, 975, 104, drop_ball_2},
    {3, 3350, 975, 104, drop_ball_3},
    {4, 3650, 975, 104, drop_ball_4},
    {101, 1700, 975, 105, save},
    {102, 2900, 975, 105, save},
    {11, 3900, 1575, 104, lock_4},
    {104, 2900, 1575, 105, save},
    {6, 3150, 1575, 104, switch_6},
    {7, 3200, 1575, 104, switch_7},
    {8, 3250, 1575, 104, switch_8},
    {9, 3300, 1575, 104, switch_9},
    {10, 3350, 1575, 104, switch_10},
    {103, 2000, 2175, 105, save},
    {12, 2050, 3075, 104, lock_3},
};

// Ball 1 runs the rectangle (1700, 500)-(2600, 900) of storey 675; balls 2, 3, 4 hang
// in the pits of that storey's floor and drop 300 px onto storey 975 once released.
const BallLeg drop_2[] = {{&level3.drop_offset_1, BallAxis::y, 1, 300}};
// Each drop offset starts at 0 and moves along y in steps of 1 up to 300.
const BallLeg drop_3[] = {{&level3.drop_offset_2, BallAxis::y, 1, 300}};
const BallLeg drop_4[] = {{&level3.drop_offset_3, BallAxis::y, 1, 300}};

// The patrol's third and fifth values match the rectangle's spans: 1700 + 900 = 2600 and 500 + 400
// = 900. patrol_phase starts at 1, and the definition starts ball_offset_y at 400.
const HazardBall balls[] = {
    HazardBall::patrol(1700, 500, 900, 10, 400, 0, 5, &level3.patrol_phase),
    HazardBall::released(3400, 900, &ball_slots.ball_release_1, drop_2,
                         RestRule::rest_mark_release),
    HazardBall::released(3700, 900, &ball_slots.ball_release_2, drop_3,
                         RestRule::rest_mark_release),
    HazardBall::released(4000, 900, &level3.ball_release_3, drop_4, RestRule::rest_mark_release),
};

// There are five barriers 50 px apart at y 1700, on[1] to on[5]. No timer drives them; among the
// lever effects, only the five switches change their flags.
const Barrier barriers[] = {
    {3800, 1700, &on[1]}, {3850, 1700, &on[2]}, {3900, 1700, &on[3]},
    {3950, 1700, &on[4]}, {4000, 1700, &on[5]},
};

}  // namespace

// angle_step_count is 0, so no ball angle steps. Reaching the exit leads to level 4.
constinit const LevelDefinition level_3 = {
    .level_number = 3,
    .grid_file = "Levels\\3.mvk",
    .start_scroll_x = 800,
    .start_scroll_y = 1275,
    .music_sound = level_music,
    .escape_stop_sounds = stop_sounds,
    .assets = {pictures, textures, keys, sounds},
    .ball_slot_starts = {.ball_offset_y = 400},
    .variables = variables,
    .texts = {},
    .scenery_runs = level3_scenery_runs,
    .scenery_items = {},
    .darkness_alpha = 150,
    .lighting = level3_lighting,
    .doors = doors,
    .closed_after_passage = {},
    .levers = levers,
    .balls = balls,
    .angle_steps = {0.0f, 0.0f, 0.0f},
    .angle_step_count = 0,
    .barriers = barriers,
    .barrier_timers = {},
    .hooks = {.after_falls = level_3_after_falls,
              .save_allowed = level_3_save_allowed,
              .draw_status_light = draw_status_light},
    .level_end = {.next_level = 4},
};
