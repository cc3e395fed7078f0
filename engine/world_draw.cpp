#include "engine/world_draw.h"

TensionMusic tension_music;
void (*status_light_drawer)(const StatusLight& light) = nullptr;
void (*alarm_lamps_drawer)(const AlarmLamps& lamps) = nullptr;

void draw_scenery() {}
void draw_lighting() {}
void lamp_flicker(const LampRow& row) {}
void update_tension_music() {}
void trace_world_fields() {}
