/*
 * Defines the hand-over flags; start_game's set_start_values gives them their start values.
 */
#include "shell/handover.h"

int32_t continue_requested = 0;
int32_t reload_requested = 0;
std::atomic<int32_t> assets_ready{0};
int32_t loading_frame = 0;
