// The diary pages: an entry typed one character every four frames on the diary picture,
// under a slowly pulsing dimming; then the page fades out with its music.
#include <iterator>

#include "platform/platform.h"
#include "platform/trace.h"
#include "shell/asset_numbers.h"
#include "shell/handover.h"
#include "shell/screen_list.h"
#include "shell/screen_state.h"
#include "shell/screens.h"
#include "shell/shell_state.h"

// This state is global so the trace fields can point into it, and run_diary_page resets it at the
// start of each page.
DiaryPageState diary_page_state;

namespace {

// The trailing blanks are typed like the letters; they keep the finished page on
// screen for a moment before it fades.
const Text opening_diary_text[] = {
    "Liebes Tagebuch,",
    "es ist etwas Schreckliches passiert.",
    "Ich bin gerade aufgewacht und musste feststellen, dass ich in irgendeinem",
    "Geb\xE4" "ude bin.",
    "Ich habe starke Kopfschmerzen und wei\xDF nicht, wo ich genau bin.",
    "Wenn du dich fragst, wie ich hierher gekommen bin...",
    "Also, Tom und ich waren im Wald.",
    "Wir wollten Pilze sammeln.",
    "Sp\xE4" "ter entdeckten wir einen Tunnel.",
    "Nat\xFC" "rlich waren wir neugierig und wollten unbedingt hineingehen.",
    "Also gingen wir hinein.",
    "Als wir tief im Tunnel waren und immer noch kein Licht am Ende des",
    "Tunnels sahen, sind wir langsam zur\xFC" "ckgegangen.",
    "Pl\xF6" "tzlich wachte ich hier auf, alleine.",
    "Aber wo ist Tom?",
    "Wurde er auch eingesperrt oder konnte er rechtzeitig wegrennen?",
    "Ich wei\xDF es nicht, ich hoffe so sehr, dass er noch rechtzeitig fliehen konnte.",
    "Aber wie komme ich hier raus?" + Text(20, ' '),
};

// At four frames a character, the 30 trailing blanks hold the finished page for 120 frames before
// the fade, against 80 frames for the opening page.
const Text closing_diary_text[] = {
    "Liebes Tagebuch,",
    "ich habe es geschafft!",
    "Ich habe einen Weg nach drau\xDF" "en gefunden und bin jetzt wieder frei.",
    "Tom hat es leider nicht geschafft.",
    "Er hat sich im ersten Geb\xE4" "ude aufgeh\xE4" "ngt.",
    "Das ist grauenhaft!",
    "Ich h\xF6" "r jetzt wieder auf zu schreiben, werde jetzt zur Polizei gehen.",
    "Bye." + Text(30, ' '),
};

// shown_length has max_diary_lines entries, one per line, so a longer text fails to build instead
// of writing past the array.
static_assert(std::size(opening_diary_text) <= max_diary_lines);
static_assert(std::size(closing_diary_text) <= max_diary_lines);

void register_trace_fields() {
  trace_int_array("shown_length", diary_page_state.shown_length, max_diary_lines);
  trace_int("typewriter_tick", &diary_page_state.typewriter_tick);
  trace_int("diary_line", &diary_page_state.diary_line);
  trace_int("diary_overlay_alpha", &diary_page_state.diary_overlay_alpha);
  trace_int("diary_overlay_rising", &diary_page_state.diary_overlay_rising);
  trace_int("diary_done", &diary_page_state.diary_done);
  trace_int("diary_music_volume", &diary_page_state.diary_music_volume);
}

enum class Page { opening, closing };

// Escape and the finished fade both end here; the volume goes back to 100 because the fade may
// have lowered it.
void leave_page(Page page) {
  halt_sound(sound::diary_music);
  set_sound_volume_percent(sound::diary_music, 100);
  if (page == Page::opening) {
    continue_requested = 0;  // level 1 starts as newly reached and writes its start save
    hand_over(level_start_screen(1));
  } else {
    hand_over(run_credits);
  }
}

// diary_line counts from 1, and 0 means typing is over. The tick runs 0, 1, 2, 3, and only on 3
// does the current line gain a character, so a line of 16 characters takes 64 frames. The line
// that completes passes typing to the next line, or, if it is the last, sets diary_done.
void step_typewriter() {
  DiaryPageState& d = diary_page_state;
  if (d.diary_line == 0) return;
  if (d.typewriter_tick != 3) {
    ++d.typewriter_tick;
    return;
  }
  const int s = d.diary_line;
  ++d.shown_length[s - 1];
  d.typewriter_tick = 0;
  if (d.shown_length[s - 1] == text_length(d.diary_lines[s - 1])) {
    if (s == d.diary_line_count) {
      d.diary_line = 0;
      d.diary_done = 1;
    } else {
      d.diary_line = s + 1;
    }
  }
}

// Moves the alpha one step a frame between 100 and 150; a frame at a bound only flips the
// direction, so a full swing up and back takes 102 frames.
void step_pulse() {
  DiaryPageState& d = diary_page_state;
  if (d.diary_overlay_rising == 1) {
    if (d.diary_overlay_alpha == 150)
      d.diary_overlay_rising = 0;
    else
      ++d.diary_overlay_alpha;
  } else {
    if (d.diary_overlay_alpha == 100)
      d.diary_overlay_rising = 1;
    else
      --d.diary_overlay_alpha;
  }
}

void run_diary_page(const char* screen_name, const Text* lines, int count, Page page) {
  trace_screen(screen_name, 0);
  register_trace_fields();
  DiaryPageState& d = diary_page_state;
  d = DiaryPageState{};
  d.diary_lines = lines;
  d.diary_line_count = count;
  d.diary_line = 1;
  d.diary_overlay_alpha = 100;
  d.diary_music_volume = 100;
  start_sound(sound::diary_music, 1);

  for (;;) {
    present_frame();
    fill_screen(0);
    blit_sprite(picture::diary_page, 0, 0);

    begin_text_drawing();
    set_text_drawing_mode(1);
    use_font(font::diary);
    // Lines not yet typed are skipped; line i stands at y 100 + 20 * i, so the opening page's 18
    // lines reach down to y 440.
    for (int i = 0; i < d.diary_line_count; ++i) {
      if (d.shown_length[i] == 0) continue;
      draw_text_with_background(200, 100 + 20 * i,
                                text_slice(d.diary_lines[i], 1, d.shown_length[i]),
                                pack_rgb(0, 0, 100), 0);
    }
    end_text_drawing();

    // Typing is stepped after drawing, so a new character first shows on the next frame.
    step_typewriter();

    begin_alpha_pass();
    draw_sprite_alpha(picture::fade_overlay, 0, 0, d.diary_overlay_alpha);
    end_alpha_pass();

    // The pulse stops in the frame diary_done is set, and the fade starts in that same frame from
    // whatever alpha the pulse left.
    if (d.diary_done == 0) step_pulse();

    if (d.diary_done == 1) {
      if (d.diary_overlay_alpha == 255) {
        leave_page(page);
        return;
      }
      // From alpha 100 the fade takes 155 frames, while the music, dropping one percent a frame,
      // is silent after 100.
      ++d.diary_overlay_alpha;
      if (d.diary_music_volume != 0) {
        --d.diary_music_volume;
        set_sound_volume_percent(sound::diary_music, d.diary_music_volume);
      }
    }

    poll_keyboard();
    if (key_released(KEY_ESCAPE)) {
      leave_page(page);
      return;
    }
  }
}

}  // namespace

void run_opening_diary() {
  run_diary_page("opening_diary", opening_diary_text, std::size(opening_diary_text), Page::opening);
}

// Decoding of the first credits card starts here, so it runs during the page; run_credits asks for
// it again.
void run_closing_diary() {
  prepare_credits();
  run_diary_page("closing_diary", closing_diary_text, std::size(closing_diary_text), Page::closing);
}
