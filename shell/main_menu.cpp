// The main menu: three mouse buttons, a pulsing title logo, and a fade to black before
// every choice is carried out.
#include "platform/platform.h"
#include "platform/trace.h"
#include "shell/game.h"
#include "shell/handover.h"
#include "shell/asset_numbers.h"
#include "shell/save_file.h"
#include "shell/screen_list.h"
#include "shell/screen_state.h"
#include "shell/screens.h"
#include "shell/shell_state.h"

MainMenuState main_menu_state;

const char* const maker_information[3] = {
    "Ein Spiel von Quenlit",
    "Grafik, Musik, Programm: das Quenlit-Team",
    "Danke f\374rs Spielen!",  // \374: the u umlaut in Latin-1
};

namespace {

enum MenuChoice { choice_none = 0, choice_continue = 1, choice_new_game = 2, choice_quit = 3 };

struct MenuButton {
  int top;  // the area spans x 300..500 and y top..top+50, both ends included
  const char* label;
  int label_x;
  int label_y;
  int choice;
};

constexpr MenuButton menu_buttons[3] = {
    {215, "Fortsetzen", 360, 230, choice_continue},
    {275, "Neues Spiel", 355, 290, choice_new_game},
    {335, "Beenden", 365, 350, choice_quit},
};

constexpr int button_left = 300;
constexpr int button_right = 500;
constexpr int button_height = 50;

bool pointer_on(const MenuButton& button, int x, int y) {
  return x >= button_left && x <= button_right && y >= button.top &&
         y <= button.top + button_height;
}

void choose(int choice) {
  MainMenuState& menu = main_menu_state;
  halt_sound(sound::menu_music);
  start_sound_once(sound::menu_click);
  menu.menu_choice_pending = 1;
  menu.menu_choice = choice;
}

void register_trace_fields() {
  MainMenuState& menu = main_menu_state;
  trace_int("menu_fade_alpha", &menu.menu_fade_alpha);
  trace_int("menu_choice_pending", &menu.menu_choice_pending);
  trace_int("menu_choice", &menu.menu_choice);
  trace_int("menu_logo_alpha", &menu.menu_logo_alpha);
  trace_int("menu_logo_falling", &menu.menu_logo_falling);
}

void step_logo_pulse() {
  MainMenuState& menu = main_menu_state;
  if (menu.menu_logo_falling == 1) {
    if (menu.menu_logo_alpha == 100)
      menu.menu_logo_falling = 0;
    else
      --menu.menu_logo_alpha;
  } else {
    if (menu.menu_logo_alpha == 255)
      menu.menu_logo_falling = 1;
    else
      ++menu.menu_logo_alpha;
  }
}

void draw_texts(bool save_exists) {
  begin_text_drawing();
  set_text_drawing_mode(1);
  use_font(font::menu_labels);
  for (const MenuButton& button : menu_buttons) {
    const Colour colour = (button.choice == choice_continue && !save_exists)
                              ? pack_rgb(100, 100, 100)
                              : pack_rgb(0, 0, 0);
    draw_text_with_background(button.label_x, button.label_y, button.label, colour, 0);
  }
  use_font(font::menu_small);
  draw_text_with_background(770, 30, version_text, pack_rgb(250, 250, 0), 0);
  for (int i = 0; i < 3; ++i)
    draw_text_with_background(330, 455 + 15 * i, maker_information[i],
                              pack_rgb(255, 255, 255), 0);
  end_text_drawing();
}

}  // namespace

void run_main_menu() {
  trace_screen("main_menu", 0);
  register_trace_fields();
  MainMenuState& menu = main_menu_state;
  menu.menu_fade_alpha = 0;
  start_sound(sound::menu_music, 1);
  // A press that began before the menu showed is no click: held through the fade into a
  // level and let go there, or still held now. The button counts only once a poll of
  // this visit has seen it up; the poll here is the one the first frame reads.
  poll_mouse();
  bool press_counts = !mouse_button_down(1);

  for (;;) {
    present_frame();
    fill_screen(0);

    blit_sprite(picture::menu_background, 0, 0);
    blit_sprite(picture::menu_bar, 0, 0);
    blit_sprite(picture::menu_bar, 0, 550);
    for (const MenuButton& button : menu_buttons)
      blit_sprite(picture::menu_button, button_left, button.top);

    // The pointer and button as the previous frame's poll left them.
    const int x = mouse_pos_x();
    const int y = mouse_pos_y();
    for (const MenuButton& button : menu_buttons)
      if (pointer_on(button, x, y)) blit_sprite(picture::menu_button_lit, button_left, button.top);

    if (menu.menu_choice_pending == 0 && press_counts && mouse_button_down(1)) {
      for (const MenuButton& button : menu_buttons) {
        if (!pointer_on(button, x, y)) continue;
        if (button.choice == choice_continue && !save_file_exists()) continue;
        choose(button.choice);
      }
    }

    begin_alpha_pass();
    draw_sprite_alpha(picture::title_logo, 200, 100, menu.menu_logo_alpha);
    end_alpha_pass();
    step_logo_pulse();

    draw_texts(save_file_exists());

    poll_mouse();
    if (!mouse_button_down(1)) press_counts = true;
    blit_sprite_keyed(picture::mouse_pointer,
                      mouse_pos_x() - sprite_pixel_width(picture::mouse_pointer) + 32,
                      mouse_pos_y() - sprite_pixel_height(picture::mouse_pointer) + 32);

    begin_alpha_pass();
    draw_sprite_alpha(picture::fade_overlay, 0, 0, menu.menu_fade_alpha);
    end_alpha_pass();

    if (menu.menu_choice_pending == 1) {
      if (menu.menu_fade_alpha != 255) {
        ++menu.menu_fade_alpha;
      } else {
        const int choice = menu.menu_choice;
        menu.menu_choice_pending = 0;
        menu.menu_choice = choice_none;
        if (choice == choice_continue) {
          const int32_t level = saved_level();
          if (level >= 1 && level <= 4) {
            continue_requested = 1;
            hand_over(level_start_screen(level));
            return;
          }
          // The save names no level: show the menu again so the player can choose anew.
          menu.menu_fade_alpha = 0;
          start_sound(sound::menu_music, 1);
        } else if (choice == choice_new_game) {
          hand_over(run_logo_intro);
          return;
        } else if (choice == choice_quit) {
          end_program();
        }
      }
    }

    poll_keyboard();
    if (key_released(KEY_ESCAPE) && menu.menu_choice_pending == 0) choose(choice_quit);
  }
}
