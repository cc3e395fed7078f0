// The credits: twenty pictures, each fading in from black, then the closing text fading
// in while the music fades out; back to the main menu.
//
// The cards are full-screen pictures: each is decoded while the one before it is shown
// (the first while the closing diary page runs) and lets go of its pixels once it has
// been shown, so the credits hold two of them at a time and none afterwards.
#include "platform/platform.h"
#include "platform/trace.h"
#include "shell/asset_numbers.h"
#include "shell/screen_list.h"
#include "shell/screen_state.h"
#include "shell/screens.h"
#include "shell/shell_state.h"

CreditsState credits_state;

namespace {

enum CreditsPhase { pictures_phase = 1, closing_text_phase = 2 };

void register_trace_fields() {
  CreditsState& c = credits_state;
  trace_int("credits_phase", &c.credits_phase);
  trace_int("credits_fade_alpha", &c.credits_fade_alpha);
  trace_int("credits_picture", &c.credits_picture);
  trace_int("credits_music_volume", &c.credits_music_volume);
}

// Card `shown` is on screen from now on: the next one is decoded meanwhile.
void decode_next_card(int32_t shown) {
  if (shown < picture::credits_last) decode_sprites_ahead(shown + 1, shown + 1);
}

void leave_credits() {
  for (int32_t n = picture::credits_first; n <= picture::credits_last; ++n) release_sprite_pixels(n);
  halt_sound(sound::credits_music);
  set_sound_volume_percent(sound::credits_music, 100);
  hand_over(run_main_menu);
}

// Drawn first in every frame: the pictures cover them until the closing phase.
void draw_closing_text() {
  begin_text_drawing();
  set_text_drawing_mode(1);
  const Colour white = pack_rgb(255, 255, 255);
  draw_text_plain(300, 250, "Morvask", white);
  for (int i = 0; i < 3; ++i) draw_text_plain(300, 270 + 20 * i, maker_information[i], white);
  end_text_drawing();
}

}  // namespace

void prepare_credits() { decode_sprites_ahead(picture::credits_first, picture::credits_first); }

void run_credits() {
  trace_screen("credits", 0);
  register_trace_fields();
  CreditsState& c = credits_state;
  c.credits_phase = pictures_phase;
  c.credits_fade_alpha = 255;
  c.credits_picture = picture::credits_first;
  c.credits_music_volume = 100;
  start_sound(sound::credits_music, 1);
  prepare_credits();   // done during the closing page already, unless that was left at once
  decode_next_card(picture::credits_first);

  for (;;) {
    present_frame();
    fill_screen(0);
    draw_closing_text();

    if (c.credits_phase == pictures_phase) {
      blit_sprite(c.credits_picture, 0, 0);
      if (c.credits_fade_alpha != 0) {
        --c.credits_fade_alpha;
      } else {
        release_sprite_pixels(c.credits_picture);
        if (c.credits_picture == picture::credits_last) {
          c.credits_phase = closing_text_phase;
        } else {
          ++c.credits_picture;
          decode_next_card(c.credits_picture);
        }
        c.credits_fade_alpha = 255;
      }
    } else {
      if (c.credits_fade_alpha == 0) {
        leave_credits();
        return;
      }
      --c.credits_fade_alpha;
      if (c.credits_fade_alpha <= 100) {
        --c.credits_music_volume;
        set_sound_volume_percent(sound::credits_music, c.credits_music_volume);
      }
    }

    begin_alpha_pass();
    draw_sprite_alpha(picture::fade_overlay, 0, 0, c.credits_fade_alpha);
    end_alpha_pass();

    poll_keyboard();
    if (key_released(KEY_ESCAPE)) {
      leave_credits();
      return;
    }
  }
}
