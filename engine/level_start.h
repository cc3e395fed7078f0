// The level start shared by every level: grid, start values, start save or continue
// read, the loader thread, the loading animation and the hand-over into the play loop.
//
// Every level the registry knows starts here with its own loader thread; a test level
// may bring a loader of its own.
#pragma once

#include "engine/level_definition.h"
#include "engine/level_registry.h"

// The level start (a screen): never hands back to its caller; it runs the loading
// animation until the loader raises assets_ready and then the play loop.
void run_level_start(const LevelDefinition& definition,
                     void (*loader)(int) = load_registered_level_assets);

// The loader thread's work: the data-file integrity tests (a failure ends the program),
// the manifest's pictures, key colours and sounds, then assets_ready := 1 (release).
void load_level_assets(const LevelDefinition& definition);

// The steps of a loader's work, in their order: the integrity tests, each picture, the
// key colours set after the last picture, each sound, the decoding of the pictures, and
// the flag.
enum class LoaderStep { integrity_tests, picture, key_colours, sound, decode_pictures, ready };
// Called on the loader thread as each step begins, with the picture or sound number (0
// for the other steps). The game sets none; tests end the program at a chosen step.
using LoaderStepHook = void (*)(LoaderStep step, int32_t number);
void set_loader_step_hook(LoaderStepHook hook);

// The loading animation's picture rule: 10 after 33, else the next picture.
void advance_loading_frame();

// Screen position of the loading animation.
constexpr int loading_picture_x = 600;
constexpr int loading_picture_y = 400;
