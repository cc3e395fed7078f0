// Drawing the world: the scenery list, the darkness and the lighting items (lamp
// flicker, tickers, and the kinds a level adds), and level 1's tension music.
#pragma once

#include <cstdint>

#include "engine/scenery.h"

// Level 1's crossfade between the level music and the tension music. The two variables
// are level 1's (start value 0, saved); the engine keeps them here because a death and
// a rolling ball that comes to rest set music_state in every level.
struct TensionMusic {
  int32_t music_state = 0;     // 0 level music only, 1 start tension, 2 up, 3 fade back
  int32_t tension_volume = 0;  // 0..100
  int32_t level_music_sound = 102;
  int32_t tension_sound = 103;
};
extern TensionMusic tension_music;

// Draws every scenery item of the current level, in list order.
void draw_scenery();
// The darkness overlay, then every lighting item of the current level in list order;
// consecutive tickers form one text group and advance every frame.
void draw_lighting();
// Five additive passes of the two light cones under every lamp of the row.
void lamp_flicker(const LampRow& row);
// The three steps of the crossfade (start, up, fade back), in this order in one call.
// Level 1 runs it from its after_falls hook.
void update_tension_music();

// Drawers for lighting kinds that belong to a level's own mechanisms (status lights
// of level 3, alarm lamps of level 4). A level sets its drawer at its start; a kind
// without a drawer draws nothing. A further kind is added to LightingItem with a
// drawer of its own here.
extern void (*status_light_drawer)(const StatusLight& light);
extern void (*alarm_lamps_drawer)(const AlarmLamps& lamps);

void trace_world_fields();
