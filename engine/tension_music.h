// The tension music: level 1's crossfade between its level music and the tension music.
//
// The variables are level 1's (start value 0; music_state and tension_volume are
// saved); they live here because a death and a rolling ball that comes to rest set
// music_state in every level.
#pragma once

#include <cstdint>

#include "shell/asset_numbers.h"

struct TensionMusic {
  int32_t music_state = 0;     // 0 level music only, 1 start tension, 2 up, 3 fade back
  int32_t tension_volume = 0;  // 0..100
  // 1 while the tension music is known to be playing. Not saved: a continue or a reload starts
  // with it at 0.
  int32_t tension_playing = 0;
  // 1 from a level start or a death reset until the first crossfade step after the
  // save was read back: only then can a saved tension music need starting again.
  // Not saved; its start value is 1.
  int32_t restore_pending = 0;
  int32_t level_music_sound = sound::level_1_music;
  int32_t tension_sound = sound::tension_music;
};
extern TensionMusic tension_music;

// The three steps of the crossfade (start, up, fade back), in this order in one call.
void update_tension_music();

// The after_falls step of a level with tension music: the crossfade, with the two cases
// the plain crossfade leaves open:
//  - after a continue or a reload that restores music_state 2 or 3, sound 103 plays
//    again at tension_volume and sound 102 at 100 - tension_volume (only then: a death
//    or a ball at rest that sets music_state 3 while 103 is silent just ends it);
//  - a lever that asks for the tension music while it already plays keeps it playing,
//    and the crossfade goes on from the current tension_volume.
void run_tension_music();

void trace_tension_music_fields();
