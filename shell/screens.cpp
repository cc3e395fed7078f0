#include "shell/screens.h"

#include "platform/platform.h"
#include "platform/trace.h"
#include "shell/handover.h"
#include "shell/screen_list.h"
#include "shell/shell_state.h"

namespace {
ScreenFn next_screen = nullptr;
bool handed_over = false;
ScreenFn level_starts[5] = {};

// Until a level exists, its start shows the level number and goes back to the menu on
// Escape.
int placeholder_level = 0;
void run_level_placeholder() {
  trace_screen("level_start", placeholder_level);
  continue_requested = 0;
  while (!screen_handed_over()) {
    present_frame();
    fill_screen(0);
    begin_text_drawing();
    set_text_drawing_mode(1);
    use_font(font::menu_labels);
    draw_text_plain(330, 290, "Level " + format_decimal(placeholder_level), pack_rgb(255, 255, 255));
    end_text_drawing();
    poll_keyboard();
    if (key_released(KEY_ESCAPE)) hand_over(run_main_menu);
  }
}
template <int K>
void placeholder() {
  placeholder_level = K;
  run_level_placeholder();
}
constexpr ScreenFn placeholders[5] = {nullptr, placeholder<1>, placeholder<2>, placeholder<3>,
                                      placeholder<4>};
}  // namespace

void hand_over(ScreenFn next) {
  next_screen = next;
  handed_over = true;
}

bool screen_handed_over() { return handed_over; }

void run_screens(ScreenFn first) {
  next_screen = first;
  for (;;) {
    ScreenFn current = next_screen;
    handed_over = false;
    if (current) current();
    // A screen may hand over in the middle of its frame, its picture half drawn (the
    // play loop on Escape, or at the finish line before its fade overlay): the next
    // screen's first frame shows the last picture the player saw once more, unless that
    // screen draws its own before it.
    restore_presented_picture();
  }
}

void install_level_start(int level, ScreenFn setup) {
  if (level >= 0 && level <= 4) level_starts[level] = setup;
}

// Level 0 stands for the main menu.
ScreenFn level_start_screen(int level) {
  if (level < 0 || level > 4) return nullptr;
  if (level == 0) return run_main_menu;
  if (level_starts[level]) return level_starts[level];
  return placeholders[level];
}
