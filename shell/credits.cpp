// The credits: twenty pictures, each fading in from black, then the closing text fading
// in while the music fades out; back to the main menu.
#include "platform/platform.h"
#include "platform/trace.h"
#include "shell/screen_list.h"
#include "shell/screens.h"
#include "shell/shell_state.h"

int32_t credits_phase = 0;  // 1 pictures, 2 closing text
int32_t credits_fade_alpha = 0;
int32_t credits_picture = 0;
int32_t credits_music_volume = 0;

namespace {

constexpr int credits_music = 2;
constexpr int first_credits_picture = 37;
constexpr int last_credits_picture = 56;

void register_trace_fields() {
  trace_int("credits_phase", &credits_phase);
  trace_int("credits_fade_alpha", &credits_fade_alpha);
  trace_int("credits_picture", &credits_picture);
  trace_int("credits_music_volume", &credits_music_volume);
}

void leave_credits() {
  halt_sound(credits_music);
  set_sound_volume_percent(credits_music, 100);
  hand_over(run_main_menu);
}

// Drawn first in every frame: the pictures cover them until the closing phase.
void draw_closing_text() {
  begin_text_drawing(back_buffer_drawing_target());
  set_text_drawing_mode(1);
  const Colour white = pack_rgb(255, 255, 255);
  draw_text_plain(300, 250, "Morvask", white);
  for (int i = 0; i < 3; ++i) draw_text_plain(300, 270 + 20 * i, maker_information[i], white);
  end_text_drawing();
}

}  // namespace

void run_credits() {
  trace_screen("credits", 0);
  register_trace_fields();
  credits_phase = 1;
  credits_fade_alpha = 255;
  credits_picture = first_credits_picture;
  credits_music_volume = 100;
  start_sound(credits_music, 1);

  for (;;) {
    present_frame();
    fill_screen(0);
    draw_closing_text();

    if (credits_phase == 1) {
      blit_sprite(credits_picture, 0, 0);
      if (credits_fade_alpha != 0) {
        --credits_fade_alpha;
      } else {
        if (credits_picture == last_credits_picture)
          credits_phase = 2;
        else
          ++credits_picture;
        credits_fade_alpha = 255;
      }
    } else {
      if (credits_fade_alpha == 0) {
        leave_credits();
        return;
      }
      --credits_fade_alpha;
      if (credits_fade_alpha <= 100) {
        --credits_music_volume;
        set_sound_volume_percent(credits_music, credits_music_volume);
      }
    }

    begin_alpha_pass();
    draw_sprite_alpha(fade_overlay, 0, 0, credits_fade_alpha);
    end_alpha_pass();

    poll_keyboard();
    if (key_released(KEY_ESCAPE)) {
      leave_credits();
      return;
    }
  }
}
