// Level 1's doors, levers, balls and barriers, as rows of the engine's tables.
#pragma once

#include <cstdint>
#include <span>

#include "engine/doors.h"
#include "engine/hazards.h"
#include "engine/levers.h"

// Doors and lifts in the order a release of Up tests them; row 3 is the exit.
std::span<const DoorEntry> level_1_doors();
// The flags cleared at the end of every passage: the lift and its upper door.
std::span<int32_t* const> level_1_closed_after_passage();
// Levers and save levers in table order.
std::span<const LeverEntry> level_1_levers();
// Balls A, D, E, B, C in drawing order.
std::span<const HazardBall> level_1_balls();
// The barriers at x 4500, 4600, 4700.
std::span<const Barrier> level_1_barriers();
// Per-frame steps of the three swinging-ball angles.
extern const float level_1_angle_steps[3];

// Where the exit door is entered.
constexpr int32_t level_1_exit_x = 6150;
constexpr int32_t level_1_exit_y = 1575;
