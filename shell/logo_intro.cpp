// The maker's logo: it grows to 61 x 61 at the centre while the letters of the maker's
// name fade in and out one after the other; 420 frames, Escape skips.
#include "shell/logo_intro.h"

#include "platform/platform.h"
#include "platform/trace.h"
#include "shell/screen_list.h"
#include "shell/screens.h"

int32_t logo_size = 0;
int32_t logo_alpha = 0;
int32_t intro_frame = 0;
int32_t letter_brightness[7] = {};

namespace {

constexpr int logo_picture = 7;
constexpr int logo_jingle = 4;
constexpr int full_logo_size = 61;
constexpr int intro_length = 420;

void register_trace_fields() {
  trace_int("logo_size", &logo_size);
  trace_int("logo_alpha", &logo_alpha);
  trace_int("intro_frame", &intro_frame);
  trace_int_array("letter_brightness", letter_brightness, 7);
}

}  // namespace

void run_logo_intro() {
  trace_screen("logo_intro", 0);
  register_trace_fields();
  logo_size = 0;
  logo_alpha = 255;
  intro_frame = 0;
  for (int32_t& b : letter_brightness) b = 0;

  for (;;) {
    present_frame();
    fill_screen(0);

    begin_alpha_pass();
    resize_alpha_sprite(logo_picture, logo_size, logo_size);
    draw_sprite_alpha(logo_picture, 400 - logo_size / 2, 300 - logo_size / 2, logo_alpha);
    end_alpha_pass();
    if (logo_size != full_logo_size) ++logo_size;

    if (intro_frame == 0) start_sound_once(logo_jingle);

    for (int k = 0; k < 7; ++k)
      if (100 + 10 * k < intro_frame && intro_frame < 228 + 10 * k) letter_brightness[k] += 2;
    for (int k = 0; k < 7; ++k) {
      if (227 + 10 * k < intro_frame && intro_frame < 355 + 10 * k) {
        letter_brightness[k] -= 2;
        if (k >= 5) --logo_alpha;  // the logo fades out with the last two letters
      }
    }

    if (intro_frame == intro_length) {
      hand_over(run_opening_diary);  // the jingle plays on into the diary page
      return;
    }

    begin_text_drawing(back_buffer_drawing_target());
    set_text_drawing_mode(1);
    use_font(maker_letter_font);
    for (int k = 0; k < maker_letter_count; ++k) {
      const int b = letter_brightness[k];
      draw_text_with_background(maker_letter_x[k], maker_letter_y, Text(1, maker_name[k]),
                                pack_rgb(b, b, b), 0);
    }
    end_text_drawing();

    ++intro_frame;

    poll_keyboard();
    if (key_released(KEY_ESCAPE)) {
      halt_sound(logo_jingle);
      hand_over(run_opening_diary);
      return;
    }
  }
}
