// Flags handed between screens, and the loading animation's picture, which runs on
// across level starts.
#pragma once

#include <atomic>
#include <cstdint>

extern int32_t continue_requested;   // the menu's "Fortsetzen" asks the level start to read the save
extern int32_t reload_requested;     // a death reset asks the play loop to read the save back
// Raised by the loader thread as its last act (release), read by the loading screen
// (acquire).
extern std::atomic<int32_t> assets_ready;
extern int32_t loading_frame;
