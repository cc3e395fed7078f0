// Long-lived variables of the shell that more than one of its parts sets or reads.
#pragma once

#include <cstdint>

#include "platform/platform.h"

extern Text version_text;          // shown in the window title and the main menu
extern int32_t menu_logo_alpha;    // title logo pulse, runs on across menu entries
extern int32_t menu_logo_falling;

// Picture 34, the full-screen black overlay of every fade.
constexpr int fade_overlay = 34;

// The three lines of maker information, in the main menu and the closing credits.
extern const char* const maker_information[3];
