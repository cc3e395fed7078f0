// The play loop: the screen in which a level is played, one frame after another in the
// fixed order of run_play_frame. It ends only by handing over (Escape to the main menu,
// the exit to the next level's start, a level's own end) or through the program's end.
#pragma once

#include "engine/level_definition.h"

// Starts the level music and runs frames until a hand-over. Returns to the screen loop,
// which starts the next screen.
void run_play_loop(const LevelDefinition& definition);

// One play frame of the current level (the 27 steps).
void run_play_frame();

// Steps of the frame owned by the loop.
void toggle_pause();
void write_requested_save();
void reload_after_death();
void run_fade_in();
void leave_on_escape();
void draw_final_overlays();

// Called by the death phase once the fade-out is black: the level's before_death_reset
// hook, the start values, and reload_requested := 1 (the same frame reads the save).
void death_reset();
// Called by the door phase when an exit passage reaches its dark middle state: halts the
// music, releases the level's pictures 100..700 and sounds 101..110, and starts the next
// level as a newly reached level.
void end_level_through_exit();

// Pictures of the final overlays.
constexpr int fade_overlay_picture = 34;
constexpr int pause_overlay_picture = 6;
