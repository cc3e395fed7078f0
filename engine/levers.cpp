#include "engine/levers.h"

void flip_group(int32_t* key, std::span<int32_t* const> members) {}
void update_levers() {}
void apply_lever_effects() {}
const LeverEntry* lever_at_player() { return nullptr; }
int32_t lever_picture(int32_t lever_id) { return 0; }
void trace_lever_fields() {}
