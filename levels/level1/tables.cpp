/*
 * Holds level 1's static tables: doors, levers with their effects, ball legs, balls and barriers.
 * They point at level1's flags, the shared ball slots and tension_music.music_state, so a lever
 * effect writes the values that doors, barriers, released balls and the tension music read. The
 * tables are reached through span getters, alongside the three angle steps.
 */
#include "levels/level1/tables.h"

#include "engine/play_state.h"
#include "engine/world_draw.h"
#include "levels/level1/variables.h"

namespace {

// Doors in the order a release of Up tests them. Each horizontal door names the x of its partner,
// as 5350 and 5600 do for each other. The exit row uses 0 there.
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

// Cleared at the end of every passage, so the lift and its upper door close behind the player.
int32_t* const closed_after_passage[] = {
    &level1.door_usable[lift_door],
    &level1.door_usable[lift_top_door],
};

// Levers 1 and 3 set this to 1. If the tension music already plays, run_tension_music turns that 1
// into 2, so the crossfade goes on from its current volume.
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
// The lever_3_first effects are guarded by ball_release_1, which they themselves set to 1.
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
// Every save lever shares this single effect list.
const LeverEffect save[] = {LeverEffect::request_save()};

// Columns are lever number, x, y, sound and effects. Save levers are numbered 101 to 104 and use
// sound 105; the others use 104.
const LeverEntry levers[] = {
    {1, 1850, 1275, 104, lever_1},
    {104, 4700, 1575, 105, save},
    {2, 3050, 1875, 104, lever_2},
    {5, 5050, 2175, 104, lever_5},
    {4, 4650, 2175, 104, lever_4},
    {3, 800, 2175, 104, lever_3},
    {101, 3200, 2175, 105, save},
    {6, 2350, 2775, 104, lever_6},
    {102, 850, 2475, 105, save},
    {103, 5000, 2775, 105, save},
};

// Ball D rolls right along storey 1275 from x 2100 to 4700.
const BallLeg ball_d_legs[] = {{&ball_slots.ball_d_offset, BallAxis::x, 5, 2600}};
// Ball E drops out of its pocket at x 1100 and rolls right along storey 2175.
const BallLeg ball_e_legs[] = {
    {&ball_slots.ball_offset_y, BallAxis::y, 5, 200},
    {&ball_slots.ball_offset_x, BallAxis::x, 6, 702},
};

// D waits on ball_release_2, set by lever 1; E waits on ball_release_1, set by lever 3.
const HazardBall balls[] = {
    HazardBall::swinging(0, 4100, 250, 2250, 200),  // A
    HazardBall::released(2100, 1500, &ball_slots.ball_release_2, ball_d_legs,
                         RestRule::rest_mark_offset),  // D
    HazardBall::released(1100, 2200, &ball_slots.ball_release_1, ball_e_legs,
                         RestRule::rest_mark_offset),  // E
    HazardBall::swinging(1, 3800, 200, 2650, -100),  // B
    HazardBall::swinging(2, 5550, 150, 2700, 0),     // C
};

// Switched off by levers 6, 4 and 3 in turn.
const Barrier barriers[] = {
    {4500, 2300, &level1.barrier_on[1]},
    {4600, 2300, &level1.barrier_on[2]},
    {4700, 2300, &level1.barrier_on[3]},
};

}  // namespace

const float level_1_angle_steps[3] = {0.05f, 0.04f, 0.07f};

// These spans cover whole static arrays, so they stay valid for the whole run.
std::span<const DoorEntry> level_1_doors() { return doors; }
std::span<int32_t* const> level_1_closed_after_passage() { return closed_after_passage; }
std::span<const LeverEntry> level_1_levers() { return levers; }
std::span<const HazardBall> level_1_balls() { return balls; }
std::span<const Barrier> level_1_barriers() { return barriers; }
