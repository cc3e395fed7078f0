// Start-up, in its fixed order, and the one way out of the program.
#include "shell/game.h"

#include "platform/platform.h"
#include "platform/trace.h"
#include "shell/asset_numbers.h"
#include "shell/handover.h"
#include "shell/integrity.h"
#include "shell/save_file.h"
#include "shell/screen_list.h"
#include "shell/screen_state.h"
#include "shell/screens.h"
#include "shell/shell_state.h"

// Set in set_start_values and shown in the window title and, by the main menu, in its corner.
Text version_text;

namespace {

// init reports success with a nonzero result; on zero, start_devices shows title and text in an
// error box and ends the program.
struct DeviceStart {
  int (*init)();
  const char* title;
  const char* text;
};

// The devices start in this order; the first that fails ends start-up, so the ones after it are
// never started.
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
    {font::menu_small, "", 8, 1, 0},
    {font::intro_letters, "Arial Narrow", 10, 1, 0},  // the maker's letters fit this face
    {font::menu_labels, "", 12, 1, 0},
    {font::diary, "", 8, 0, 1},
    {font::ticker, "Courier New", 8, 0, 0},
};

// For example, picture 421 is read from Grafiken\421.png.
Text picture_path(int n) { return "Grafiken\\" + format_decimal(n) + ".png"; }

void load_plain(int n) { load_sprite_file(n, picture_path(n), 0); }

// Loaded with flag 1 and turned into an alpha sprite, as the overlays need for draw_sprite_alpha.
void load_alpha(int n) {
  load_sprite_file(n, picture_path(n), 1);
  make_alpha_sprite(n);
}

// Runs before any device starts; assets_ready is cleared with release order, matching how the
// loader thread raises it.
void set_start_values() {
  version_text = "1.0.1";
  main_menu_state.menu_logo_alpha = 100;
  main_menu_state.menu_logo_falling = 0;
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

// Quenlit and Quenlit\Morvask under the application-data folder, which a fresh account
// may not have yet: it is made first, with the folders above it.
void make_save_folders() {
  const Text base = read_env_var("appdata");
  make_appdata_folder();
  if (query_file_size(base + "\\Quenlit\\") != -2) make_directory(base + "\\Quenlit\\");
  if (query_file_size(base + "\\Quenlit\\Morvask\\") != -2)
    make_directory(base + "\\Quenlit\\Morvask");
}

void load_shell_pictures() {
  load_alpha(picture::fade_overlay);
  load_alpha(picture::alarm_flash_overlay);
  load_alpha(picture::pause_overlay);
  for (int n : {picture::menu_bar, picture::menu_background, picture::mouse_pointer,
                picture::menu_button, picture::menu_button_lit})
    load_plain(n);
  load_alpha(picture::maker_logo);
  load_plain(picture::diary_page);
  for (int n = picture::loading_first; n <= picture::loading_last; ++n) load_plain(n);
  // Decoded now, in the background: the loading screens draw them while a level's
  // pictures decode, and should not have to decode them too.
  decode_sprites_ahead(picture::loading_first, picture::loading_last);
  // The title logo gets its key colour after loading and before make_alpha_sprite, so it cannot go
  // through load_alpha.
  load_sprite_file(picture::title_logo, picture_path(picture::title_logo), 1);
  set_sprite_key_color(picture::title_logo, pack_rgb(255, 100, 255));
  make_alpha_sprite(picture::title_logo);
  // These are only loaded here; the credits decode their pixels one card ahead and release them
  // afterwards.
  for (int n = picture::credits_first; n <= picture::credits_last; ++n) load_plain(n);
}

void load_shell_sounds() {
  for (int n : {sound::menu_music, sound::credits_music, sound::menu_click, sound::logo_jingle,
                sound::diary_music})
    load_sound_file(n, "Sounds\\" + format_decimal(n) + ".ogg");
}

}  // namespace

// A device failure shows an error box, but damaged data files end the program with none. Fonts are
// registered and the 800 x 600 display is opened before any picture is loaded, and the main menu
// is the first screen.
void start_game() {
  trace_screen("startup", 0);
  set_start_values();
  start_devices();
  make_save_folders();
  validate_save_file();
  if (!data_files_intact()) end_program();
  for (const FontEntry& font : shell_fonts)
    load_font_face(font.number, font.face, font.points, font.bold, font.italic);
  if (!open_fullscreen(800, 600, 32, "Morvask " + version_text)) end_program();
  cap_frame_rate(60);
  load_shell_pictures();
  load_shell_sounds();
  run_screens(run_main_menu);
}

// Start-up failures and the menu's Beenden end here.
void end_program() { end_process(); }
