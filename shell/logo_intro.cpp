// The maker's logo: it grows to 61 x 61 at the centre while the letters of the maker's
// name fade in and out one after the other; 420 frames, Escape skips.
#include "shell/logo_intro.h"

#include "platform/platform.h"
#include "platform/trace.h"
#include "shell/asset_numbers.h"
#include "shell/screen_list.h"
#include "shell/screen_state.h"
#include "shell/screens.h"
#include "shell/shell_state.h"

LogoIntroState logo_intro_state;

namespace {

constexpr int full_logo_size = 61;
constexpr int intro_length = 420;

void register_trace_fields() {
  LogoIntroState& intro = logo_intro_state;
  trace_int("logo_size", &intro.logo_size);
  trace_int("logo_alpha", &intro.logo_alpha);
  trace_int("intro_frame", &intro.intro_frame);
  trace_int_array("letter_brightness", intro.letter_brightness, maker_letter_count);
}

}  // namespace

void run_logo_intro() {
  trace_screen("logo_intro", 0);
  register_trace_fields();
  LogoIntroState& intro = logo_intro_state;
  intro = LogoIntroState{};
  intro.logo_alpha = 255;

  for (;;) {
    present_frame();
    fill_screen(0);

    begin_alpha_pass();
    resize_alpha_sprite(picture::maker_logo, intro.logo_size, intro.logo_size);
    draw_sprite_alpha(picture::maker_logo, 400 - intro.logo_size / 2, 300 - intro.logo_size / 2,
                      intro.logo_alpha);
    end_alpha_pass();
    if (intro.logo_size != full_logo_size) ++intro.logo_size;

    const int32_t f = intro.intro_frame;
    if (f == 0) start_sound_once(sound::logo_jingle);

    for (int k = 0; k < maker_letter_count; ++k)
      if (100 + 10 * k < f && f < 228 + 10 * k) intro.letter_brightness[k] += 2;
    for (int k = 0; k < maker_letter_count; ++k) {
      if (227 + 10 * k < f && f < 355 + 10 * k) {
        intro.letter_brightness[k] -= 2;
        if (k >= 5) --intro.logo_alpha;  // the logo fades out with the last two letters
      }
    }

    if (f == intro_length) {
      hand_over(run_opening_diary);  // the jingle plays on into the diary page
      return;
    }

    begin_text_drawing();
    set_text_drawing_mode(1);
    use_font(maker_letter_font);
    for (int k = 0; k < maker_letter_count; ++k) {
      const int b = intro.letter_brightness[k];
      draw_text_with_background(maker_letter_x[k], maker_letter_y, Text(1, maker_name[k]),
                                pack_rgb(b, b, b), 0);
    }
    end_text_drawing();

    ++intro.intro_frame;

    poll_keyboard();
    if (key_released(KEY_ESCAPE)) {
      halt_sound(sound::logo_jingle);
      hand_over(run_opening_diary);
      return;
    }
  }
}
