// Long-lived values of the shell that more than one of its parts sets or reads.
#pragma once

#include "platform/platform.h"

extern Text version_text;          // shown in the window title and the main menu

// The three lines of maker information, in the main menu and the closing credits.
extern const char* const maker_information[3];

// The fonts created at start-up, by number.
namespace font {
constexpr int menu_small = 1;      // main menu: version and maker information
constexpr int intro_letters = 2;   // logo intro: the letters of the maker's name
constexpr int menu_labels = 3;     // main menu: button labels
constexpr int diary = 7;           // diary pages
constexpr int ticker = 10;         // the ticker of level 1
}  // namespace font
