// Screens and hand-overs.
//
// Exactly one screen is current. A screen is a function that runs its own loop of
// frames until it calls hand_over(next) and returns; the top-level loop then puts the
// picture last shown back into the back buffer and starts the next screen. Nothing nests,
// so any number of hand-overs uses constant stack.
#pragma once

using ScreenFn = void (*)();

// Names the screen that follows the current one. The current screen returns after
// this call (screen_handed_over() tells its frame loop to stop).
void hand_over(ScreenFn next);
bool screen_handed_over();

// Runs screens from first on; never returns (the program ends through end_program).
[[noreturn]] void run_screens(ScreenFn first);

// The level starts of levels 1 .. 4, installed by the level registry before the
// game starts; a level not installed yet starts a placeholder screen.
void install_level_start(int level, ScreenFn setup);
ScreenFn level_start_screen(int level);
