// Where drawn text leaves ink on the screen, read back from the scripted driver's back
// buffer: for the tests of texts at fixed positions and for the face measurements of
// tools/fontfit.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/driver.h"
#include "shell/logo_intro.h"

namespace text_ink {

// The columns [first, last] of a screen rectangle holding a pixel that `ink` accepts
// (given as 0xRRGGBB); first > last when none does.
struct Columns {
  int first = 1 << 30, last = -1;
  bool any() const { return first <= last; }
  double centre() const { return (first + last + 1) / 2.0; }
};

template <class Ink>
Columns ink_columns(int x0, int y0, int x1, int y1, Ink ink) {
  Columns c;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (ink(driver::scripted_pixel(x, y) & 0xFFFFFF)) {
        c.first = std::min(c.first, x);
        c.last = std::max(c.last, x);
      }
  return c;
}

// The logo intro's letters as `font` stands them: each drawn alone in white on black at
// its fixed position. Returns the gap in pixels between each pair of neighbours' ink
// (negative where they overlap); a column is ink where a letter covers a pixel by a
// quarter or more. Draws into the back buffer, so it runs inside a scripted run.
inline std::vector<int> maker_letter_gaps(int font) {
  constexpr uint32_t kQuarter = 64;
  std::vector<Columns> letters;
  for (int k = 0; k < maker_letter_count; ++k) {
    fill_screen(0);
    begin_text_drawing();
    set_text_drawing_mode(1);
    use_font(font);
    draw_text_with_background(maker_letter_x[k], maker_letter_y, Text(1, maker_name[k]),
                              pack_rgb(255, 255, 255), 0);
    end_text_drawing();
    letters.push_back(ink_columns(maker_letter_x[0] - 30, maker_letter_y - 5,
                                  maker_letter_x[maker_letter_count - 1] + 30, maker_letter_y + 30,
                                  [](uint32_t p) { return (p & 0xFF) >= kQuarter; }));
  }
  std::vector<int> gaps;
  for (int k = 0; k + 1 < maker_letter_count; ++k) {
    if (!letters[k].any() || !letters[k + 1].any()) return {};
    gaps.push_back(letters[k + 1].first - letters[k].last - 1);
  }
  return gaps;
}

}  // namespace text_ink
