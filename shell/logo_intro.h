// The letters of the maker's name in the logo intro: each is drawn as a text of its own
// at a fixed position, so how evenly they stand depends on the face of their font.
#pragma once

#include "shell/shell_state.h"

constexpr char maker_name[] = "QUENLIT";
constexpr int maker_letter_count = 7;
constexpr int maker_letter_x[maker_letter_count] = {376, 383, 391, 400, 407, 415, 418};
constexpr int maker_letter_y = 335;
constexpr int maker_letter_font = font::intro_letters;
