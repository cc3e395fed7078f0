// Level 1: the first storeys of the building, its definition and its three entry
// points (the level start, the loader thread and the play loop).
#pragma once

#include "engine/level_definition.h"

// The definition the engine plays level 1 with.
const LevelDefinition& level_1_definition();

// Level 1's after_falls step: the crossfade between the level music and the tension
// music, with the two cases the plain crossfade leaves open:
//  - after a continue or a reload that restores music_state 2 or 3, sound 103 plays
//    again at tension_volume and sound 102 at 100 - tension_volume;
//  - a lever that asks for the tension music while it already plays keeps it playing,
//    and the crossfade goes on from the current tension_volume.
void level_1_tension_music();

void setup_level_1();
void load_level_1_assets(int argument);
void play_level_1();
