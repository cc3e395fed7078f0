// The level start shared by every level: grid, start values, start save or continue
// read, the loader thread, the loading animation and the hand-over into the play loop.
//
// A level k provides its two named entry points as one line each:
//   void load_level_k_assets(int) { load_level_assets(level_k_definition); }
//   void setup_level_k() { run_level_start(level_k_definition, load_level_k_assets); }
#pragma once

#include "engine/level_definition.h"

// The level start (a screen): never hands back to its caller; it runs the loading
// animation until the loader raises assets_ready and then the play loop.
void run_level_start(const LevelDefinition& definition, void (*loader)(int));

// The loader thread's work: the data-file integrity tests (a failure ends the program),
// the manifest's pictures, key colours and sounds, then assets_ready := 1 (release).
void load_level_assets(const LevelDefinition& definition);

// The loading animation's picture rule: 10 after 33, else the next picture.
void advance_loading_frame();

// Screen position of the loading animation.
constexpr int loading_picture_x = 600;
constexpr int loading_picture_y = 400;
