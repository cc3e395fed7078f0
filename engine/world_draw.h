// Drawing the world: the scenery list, the darkness and the lighting items (lamp
// flicker, tickers, and the kinds a level draws through its hooks).
#pragma once

#include <cstdint>

#include "engine/scenery.h"

// Draws every scenery item of the current level, in list order.
void draw_scenery();
// The darkness overlay, then every lighting item of the current level in list order;
// consecutive tickers form one text group and advance every frame.
void draw_lighting();
// Five additive passes of the two light cones under every lamp of the row.
void lamp_flicker(const LampRow& row);
void trace_world_fields();
