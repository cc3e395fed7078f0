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

// The loop acts on frame_requests (engine/play_state.h) at fixed points of the frame:
// a death reset right after the death phase, a level end right after the door phase,
// the after_passages hook and the after_falls hook.

// The death reset: the level's before_death_reset hook, the start values, and
// reload_requested := 1 (the same frame reads the save).
void death_reset();
// The level end (an exit passage at its dark middle state, or a level's own end): halts
// the music, releases the level's pictures 100..700 and sounds 101..110, and hands over
// to the level end's next screen, or starts its next level as a newly reached level.
void end_current_level();

