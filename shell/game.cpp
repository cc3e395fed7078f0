// A first start-up: opens the display, draws a frame and ends on Escape.
#include "shell/game.h"

#include "platform/platform.h"

void start_game() {
  if (!init_graphics() || !init_keyboard_input()) end_program();
  if (!open_fullscreen(800, 600, 32, "Morvask 1.0.1")) end_program();
  cap_frame_rate(60);
  for (;;) {
    present_frame();
    fill_screen(pack_rgb(20, 20, 40));
    poll_keyboard();
    if (key_released(KEY_ESCAPE)) end_program();
  }
}

void end_program() { end_process(); }
