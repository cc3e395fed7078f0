// Start-up, in its fixed order, and the one way out of the program.
#include "shell/game.h"

#include "platform/platform.h"
#include "platform/trace.h"
#include "shell/handover.h"
#include "shell/integrity.h"
#include "shell/save_file.h"
#include "shell/screen_list.h"
#include "shell/screens.h"
#include "shell/shell_state.h"

Text version_text;

namespace {

struct DeviceStart {
  int (*init)();
  const char* title;
  const char* text;
};

constexpr DeviceStart device_chain[] = {
    {init_graphics, "DirectX-Fehler", "Grafik-Initialisierung fehlgeschlagen."},
    {init_mouse_input, "DirectX-Fehler", "Maus-Initialisierung fehlgeschlagen."},
    {init_keyboard_input, "DirectX-Fehler", "Tastatur-Initialisierung fehlgeschlagen."},
    {init_audio, "DirectX-Fehler", "Sound-Initialisierung fehlgeschlagen."},
    {init_alpha_sprites, "3D-Hardware-Fehler", "Initialisierung fehlgeschlagen."},
};

struct FontEntry {
  int number;
  const char* face;
  int points;
  int bold;
  int italic;
};

constexpr FontEntry shell_fonts[] = {
    {1, "", 8, 1, 0},             // main menu: version and maker information
    {2, "Arial Narrow", 10, 1, 0}, // logo intro: the maker's letters (their positions fit this face)
    {3, "", 12, 1, 0},            // main menu: button labels
    {7, "", 8, 0, 1},             // diary pages
    {10, "Courier New", 8, 0, 0}, // the ticker of level 1
};

Text picture_path(int n) { return "Grafiken\\" + format_decimal(n) + ".png"; }

void load_plain(int n) { load_sprite_file(n, picture_path(n), 0); }

void load_alpha(int n) {
  load_sprite_file(n, picture_path(n), 1);
  make_alpha_sprite(n);
}

void set_start_values() {
  version_text = "1.0.1";
  menu_logo_alpha = 100;
  menu_logo_falling = 0;
  loading_frame = 10;
  continue_requested = 0;
  reload_requested = 0;
  assets_ready.store(0, std::memory_order_release);
}

void start_devices() {
  for (const DeviceStart& device : device_chain) {
    if (device.init()) continue;
    show_error_box(device.title, device.text);
    end_program();
  }
}

void make_save_folders() {
  const Text base = read_env_var("appdata");
  if (query_file_size(base + "\\Quenlit\\") != -2) make_directory(base + "\\Quenlit\\");
  if (query_file_size(base + "\\Quenlit\\Morvask\\") != -2)
    make_directory(base + "\\Quenlit\\Morvask");
}

void load_shell_pictures() {
  load_alpha(fade_overlay);
  load_alpha(35);  // the alarm flash of level 4
  load_alpha(6);   // the pause overlay
  for (int n = 1; n <= 5; ++n) load_plain(n);  // bar, background, pointer, buttons
  load_alpha(7);   // the maker's logo
  load_plain(8);   // the diary page
  for (int n = 10; n <= 33; ++n) load_plain(n);  // the loading animation
  load_sprite_file(36, picture_path(36), 1);     // the title logo
  set_sprite_key_color(36, pack_rgb(255, 100, 255));
  make_alpha_sprite(36);
  for (int n = 37; n <= 56; ++n) load_plain(n);  // the credits
}

void load_shell_sounds() {
  for (int n = 1; n <= 5; ++n) load_sound_file(n, "Sounds\\" + format_decimal(n) + ".ogg");
}

}  // namespace

void start_game() {
  trace_screen("startup", 0);
  set_start_values();
  start_devices();
  make_save_folders();
  validate_save_file();
  if (!data_files_intact()) end_program();
  for (const FontEntry& font : shell_fonts)
    load_font_face(font.number, font.face, font.points, font.bold, font.italic);
  register_png_decoder();
  enable_ogg_decoding();
  if (!open_fullscreen(800, 600, 32, "Morvask " + version_text)) end_program();
  cap_frame_rate(60);
  load_shell_pictures();
  load_shell_sounds();
  run_screens(run_main_menu);
}

void end_program() { end_process(); }
