// The diary pages: an entry typed one character every four frames on the diary picture,
// under a slowly pulsing dimming; then the page fades out with its music.
#include "platform/platform.h"
#include "platform/trace.h"
#include "shell/handover.h"
#include "shell/screen_list.h"
#include "shell/screens.h"
#include "shell/shell_state.h"

namespace {

constexpr int max_diary_lines = 18;

// The trailing blanks are typed like the letters; they keep the finished page on
// screen for a moment before it fades.
const Text opening_diary_text[18] = {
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

const Text closing_diary_text[8] = {
    "Liebes Tagebuch,",
    "ich habe es geschafft!",
    "Ich habe einen Weg nach drau\xDF" "en gefunden und bin jetzt wieder frei.",
    "Tom hat es leider nicht geschafft.",
    "Er hat sich im ersten Geb\xE4" "ude aufgeh\xE4" "ngt.",
    "Das ist grauenhaft!",
    "Ich h\xF6" "r jetzt wieder auf zu schreiben, werde jetzt zur Polizei gehen.",
    "Bye." + Text(30, ' '),
};

constexpr int diary_picture = 8;
constexpr int diary_music = 5;

}  // namespace

// Page state, set on every entry.
const Text* diary_lines = nullptr;
int32_t diary_line_count = 0;
int32_t shown_length[max_diary_lines] = {};
int32_t typewriter_tick = 0;
int32_t diary_line = 0;  // the line being typed, 1-based; 0 once all are typed
int32_t diary_overlay_alpha = 0;
int32_t diary_overlay_rising = 0;
int32_t diary_done = 0;
int32_t diary_music_volume = 0;

namespace {

void register_trace_fields() {
  trace_int_array("shown_length", shown_length, max_diary_lines);
  trace_int("typewriter_tick", &typewriter_tick);
  trace_int("diary_line", &diary_line);
  trace_int("diary_overlay_alpha", &diary_overlay_alpha);
  trace_int("diary_overlay_rising", &diary_overlay_rising);
  trace_int("diary_done", &diary_done);
  trace_int("diary_music_volume", &diary_music_volume);
}

enum class Page { opening, closing };

void leave_page(Page page) {
  halt_sound(diary_music);
  set_sound_volume_percent(diary_music, 100);
  if (page == Page::opening) {
    continue_requested = 0;  // level 1 starts as newly reached and writes its start save
    hand_over(level_start_screen(1));
  } else {
    hand_over(run_credits);
  }
}

void step_typewriter() {
  if (diary_line == 0) return;
  if (typewriter_tick != 3) {
    ++typewriter_tick;
    return;
  }
  const int s = diary_line;
  ++shown_length[s - 1];
  typewriter_tick = 0;
  if (shown_length[s - 1] == text_length(diary_lines[s - 1])) {
    if (s == diary_line_count) {
      diary_line = 0;
      diary_done = 1;
    } else {
      diary_line = s + 1;
    }
  }
}

void step_pulse() {
  if (diary_overlay_rising == 1) {
    if (diary_overlay_alpha == 150)
      diary_overlay_rising = 0;
    else
      ++diary_overlay_alpha;
  } else {
    if (diary_overlay_alpha == 100)
      diary_overlay_rising = 1;
    else
      --diary_overlay_alpha;
  }
}

void run_diary_page(const char* screen_name, const Text* lines, int count, Page page) {
  trace_screen(screen_name, 0);
  register_trace_fields();
  diary_lines = lines;
  diary_line_count = count;
  for (int32_t& n : shown_length) n = 0;
  typewriter_tick = 0;
  diary_line = 1;
  diary_overlay_alpha = 100;
  diary_overlay_rising = 0;
  diary_done = 0;
  diary_music_volume = 100;
  start_sound(diary_music, 1);

  for (;;) {
    present_frame();
    fill_screen(0);
    blit_sprite(diary_picture, 0, 0);

    begin_text_drawing(back_buffer_drawing_target());
    set_text_drawing_mode(1);
    use_font(7);
    for (int i = 0; i < diary_line_count; ++i) {
      if (shown_length[i] == 0) continue;
      draw_text_with_background(200, 100 + 20 * i, text_slice(diary_lines[i], 1, shown_length[i]),
                                pack_rgb(0, 0, 100), 0);
    }
    end_text_drawing();

    step_typewriter();

    begin_alpha_pass();
    draw_sprite_alpha(fade_overlay, 0, 0, diary_overlay_alpha);
    end_alpha_pass();

    if (diary_done == 0) step_pulse();

    if (diary_done == 1) {
      if (diary_overlay_alpha == 255) {
        leave_page(page);
        return;
      }
      ++diary_overlay_alpha;
      if (diary_music_volume != 0) {
        --diary_music_volume;
        set_sound_volume_percent(diary_music, diary_music_volume);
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
  run_diary_page("opening_diary", opening_diary_text, 18, Page::opening);
}

void run_closing_diary() { run_diary_page("closing_diary", closing_diary_text, 8, Page::closing); }
