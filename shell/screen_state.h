// The state of the shell's screens: one record per screen, field names as the trace
// names them. Each screen sets its record on entry (the title logo's pulse excepted) and
// registers the fields with the trace.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "shell/logo_intro.h"

// The main menu.
struct MainMenuState {
  int32_t menu_fade_alpha = 0;
  int32_t menu_choice_pending = 0;
  int32_t menu_choice = 0;         // 0 none, 1 continue, 2 new game, 3 quit
  int32_t menu_logo_alpha = 0;     // the title logo's pulse, which runs on across menu
  int32_t menu_logo_falling = 0;   // entries from its start-up values
};
extern MainMenuState main_menu_state;

// The logo intro.
struct LogoIntroState {
  int32_t logo_size = 0;
  int32_t logo_alpha = 0;
  int32_t intro_frame = 0;
  int32_t letter_brightness[maker_letter_count] = {};
};
extern LogoIntroState logo_intro_state;

// The diary page being shown (the opening or the closing one).
constexpr int max_diary_lines = 18;
struct DiaryPageState {
  const Text* diary_lines = nullptr;
  int32_t diary_line_count = 0;
  int32_t shown_length[max_diary_lines] = {};
  int32_t typewriter_tick = 0;
  int32_t diary_line = 0;   // the line being typed, 1-based; 0 once all are typed
  int32_t diary_overlay_alpha = 0;
  int32_t diary_overlay_rising = 0;
  int32_t diary_done = 0;
  int32_t diary_music_volume = 0;
};
extern DiaryPageState diary_page_state;

// The credits.
struct CreditsState {
  int32_t credits_phase = 0;   // 1 pictures, 2 closing text
  int32_t credits_fade_alpha = 0;
  int32_t credits_picture = 0;
  int32_t credits_music_volume = 0;
};
extern CreditsState credits_state;
