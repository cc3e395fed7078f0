// The game's platform operations: the only door from game code to the machine.
//
// Game code (shell/, engine/, levels/) includes this header and nothing from SDL,
// libpng, vorbisfile or the C library's file API. Two drivers stand behind these
// operations: the live driver (a real window, keyboard, mouse and audio device) and
// the scripted driver (an off-screen surface, input from a script, sound operations
// recorded). The game cannot tell which one runs it.
//
// Conventions: operations that can fail answer 0 on failure; nothing throws into game
// code. Texts are Latin-1 byte strings. Colours are r + 256*g + 65536*b.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// ---- Types --------------------------------------------------------------------------
using Text = std::string;   // Latin-1 bytes
using Colour = int32_t;     // r + 256*g + 65536*b

// Key codes of the keyboard (scan codes).
enum KeyCode : int {
  KEY_ESCAPE = 1,
  KEY_P = 25,
  KEY_RETURN = 28,
  KEY_LCTRL = 29,
  KEY_LSHIFT = 42,
  KEY_SPACE = 57,
  KEY_UP = 200,
  KEY_LEFT = 203,
  KEY_RIGHT = 205,
  KEY_DOWN = 208,
};

// ---- Device start-up (each answers 0 on failure) -------------------------------------
int init_graphics();
int init_mouse_input();
int init_keyboard_input();
int init_audio();
int init_alpha_sprites();
// Title, text, error icon, one OK button. Returns when the box is closed.
void show_error_box(const Text& title, const Text& text);

// ---- Display and frame pacing ------------------------------------------------------
// 800 x 600 x 32, one back buffer, with the window title. 0 on failure.
int open_fullscreen(int width, int height, int depth, const Text& title);
void cap_frame_rate(int frames_per_second);
// Processes window messages, presents the back buffer in step with the vertical blank,
// then paces to the frame cap. Every frame of every screen begins with this call.
void present_frame();
// Puts the picture the last present_frame showed back into the back buffer and forgets
// whatever was drawn since. A screen that hands over in the middle of a frame leaves a
// picture half drawn; after this, the next screen's first present_frame shows the last
// picture again, unless that screen draws its own first.
void restore_presented_picture();
// Fills the whole back buffer with a colour.
void fill_screen(Colour colour);

// ---- Pictures ------------------------------------------------------------------------
// Loads Grafiken-style path (backslashes allowed) into picture n; as_texture also keeps
// it ready for alpha sprites. Key colour black. Replaces a picture already under n.
// Answers 0 when the file is missing or damaged (the number then holds nothing).
int load_sprite_file(int n, const Text& path, int as_texture);
// Inside a worker procedure: returns once every picture it loaded so far is decoded
// (decoding them on several threads), and with them the alpha sprites loaded at
// start-up, so that nothing is left to decode when a level draws them. Elsewhere it
// does nothing.
void finish_loading_sprites();
// Decodes pictures first..last on a helper thread, so that a screen that shows them one
// after another (the credits) finds them ready. A picture drawn before the helper comes
// to it decodes at the draw, as always; pixels are the same either way.
void decode_sprites_ahead(int first, int last);
// Lets go of the decoded pixels of picture n, which stays loaded: its next draw, or
// decode_sprites_ahead, decodes it again to the same pixels. For large pictures shown
// once in a long while (the credits' cards). Only the pictures loaded outside a level's
// loader keep what they need for it; for the others, and outside a run, it does
// nothing, as on any thread but the one that draws.
void release_sprite_pixels(int n);
// A number that changes whenever a picture is loaded, replaced or released, so that
// what is known of the pictures (their sizes) can be kept from frame to frame.
int64_t sprite_table_version();
void set_sprite_key_color(int n, Colour key);
void blit_sprite(int n, int x, int y);         // opaque, clipped to the screen
void blit_sprite_keyed(int n, int x, int y);   // key colour transparent, clipped
// True at the first pixel position covered by a non-key pixel of both pictures.
// False when either picture is missing or the rectangles do not overlap.
int sprites_overlap_pixels(int a, int ax, int ay, int b, int bx, int by);
int sprite_pixel_width(int n);    // 0 when missing
int sprite_pixel_height(int n);   // 0 when missing
void release_sprite(int n);
int sprite_loaded(int n);

// ---- Alpha sprites ---------------------------------------------------------------------
// Makes an alpha sprite over texture picture n (same number), drawn at its own size.
int make_alpha_sprite(int n);
// Sets the drawn size of alpha sprite n; 0 x 0 draws nothing.
void resize_alpha_sprite(int n, int width, int height);
// Starts an alpha pass with normal blending (source alpha, inverse source alpha).
void begin_alpha_pass();
// Blend factors: (blend_source_alpha, blend_one) is additive blending,
// (blend_source_alpha, blend_inverse_source_alpha) the normal one.
enum BlendFactor : int { blend_one = 2, blend_source_alpha = 5, blend_inverse_source_alpha = 6 };
// Selects the blending of the alpha draws until the next begin_alpha_pass.
void set_alpha_blend_factors(int source, int destination);
// Draws alpha sprite n at (x, y) with opacity 0..255; key colour pixels stay transparent.
void draw_sprite_alpha(int n, int x, int y, int opacity);
void end_alpha_pass();

// ---- Text -------------------------------------------------------------------------
// Creates font number n. An empty face is the system's default sans face; points are
// converted at 96 dpi. 0 on failure.
int load_font_face(int n, const Text& face, int points, int bold, int italic);
Colour pack_rgb(int r, int g, int b);
// Starts text drawing into the back buffer: default font, black text, opaque background.
void begin_text_drawing();
// Non-zero transparent: no background until end_text_drawing.
void set_text_drawing_mode(int transparent);
void use_font(int n);
// Top-left anchored; the background is drawn unless the mode is transparent.
void draw_text_with_background(int x, int y, const Text& text, Colour foreground,
                               Colour background);
void draw_text_plain(int x, int y, const Text& text, Colour foreground);
void end_text_drawing();

// ---- Keyboard --------------------------------------------------------------------
void poll_keyboard();
int key_down(int key);       // non-zero while held (as of the last poll)
// True once per release of a key, for the first test of that key code after the
// release, provided some test of that code saw it held. The memory is per key code.
int key_released(int key);

// ---- Mouse -------------------------------------------------------------------------
void poll_mouse();
int mouse_pos_x();
int mouse_pos_y();
int mouse_button_down(int button);   // 1 = left

// ---- Sound -------------------------------------------------------------------------
// Loads an Ogg Vorbis file into sound n: a short one is decoded whole, a long one (music)
// is kept compressed and decoded as it plays, to the same samples. 0 on failure (a damaged
// file gives a silent sound).
int load_sound_file(int n, const Text& path);
void start_sound(int n, int looped);   // always from the beginning
void start_sound_once(int n);
void halt_sound(int n);                // stop and rewind
// Amplitude percentage: 100 full, above 100 counts as 100, 0 or below silence.
void set_sound_volume_percent(int n, int percent);
void release_sound(int n);
int sound_loaded(int n);

// ---- Files and environment ---------------------------------------------------------
// Numbered file slots. Paths are written as the game names them (backslashes).
// Only regular files are opened: a folder, a FIFO, a device or a socket at the path
// fails at once (nothing waits for a writer or a device).
int open_for_reading(int slot, const Text& path);    // 0 on failure
int create_for_writing(int slot, const Text& path);  // 0 on failure; empties the file
// Creates a file that did not exist, named pattern with its "XXXXXX" replaced by six
// letters and digits, and opens it for writing. Answers the new file's path (as the
// pattern is written), or the empty text on failure.
Text create_unique_for_writing(int slot, const Text& pattern);
// A line ends at LF, CR, CR LF, a NUL byte or the end of the file.
Text read_text_line(int slot);
Text read_byte_line(int slot);
int at_end_of_file(int slot);
// No line end added. The bytes reach the file at once; 0 on failure (a full disk).
int write_text(int slot, const Text& text);
void close_file_slot(int slot);
// Syncs a slot open for writing to the disk and closes it: 1 only when every write
// since it was opened, the sync and the close succeeded. The slot is closed in any case.
int finish_writing(int slot);
// Size in bytes; -1 when missing, -2 when a directory.
int64_t query_file_size(const Text& path);
// Whole seconds since the file was last written; -1 when it is missing or its time lies
// ahead of the clock.
int64_t query_file_age(const Text& path);
// One level, the user's alone; 0 on failure.
int make_directory(const Text& path);
// Makes the application-data folder (what read_env_var("appdata") answers) and every
// folder above it that is missing, as on a fresh account: the folders it makes are the
// user's alone, folders that stand keep their mode. 0 when it is no folder at the end.
int make_appdata_folder();
// An advisory lock on a folder, between the processes that use it: any number of shared
// locks at once, or one exclusive lock. Waits at most wait_ms while the folder is locked
// the other way. Answers a lock (non-zero) held until unlock_folder or the end of the
// process, or 0 when none was taken: the folder is locked the other way, or it cannot be
// locked (missing, unreadable, a file system without locks).
int lock_folder(const Text& folder, int exclusive, int wait_ms);
void unlock_folder(int lock);
int remove_file(const Text& path);      // 0 on failure
// Renames a file over another (both in one folder), then syncs that folder so the new
// name survives a crash. 0 when the rename fails (a failed folder sync is not reported:
// the rename has happened).
int rename_file(const Text& from, const Text& to);
// Runs job after every job handed over before it. In the live game (and outside a run)
// it runs on the platform's writer thread, so that a frame that writes a file does not
// wait for the disk; in a scripted run it runs at once, before this returns. A job that
// cannot get a thread runs at once too.
void write_in_background(std::function<void()> job);
// Returns once every job handed to write_in_background has finished. end_process waits
// for them as well.
void wait_for_background_writes();
// The names of a folder's entries ("." and ".." left out), in no fixed order; empty
// when the folder cannot be read.
std::vector<Text> folder_entries(const Text& folder);
// Empty when unset. "appdata" answers the application-data folder: $APPDATA, else
// $XDG_DATA_HOME, else <home>/.local/share, where the home is $HOME or, when that is
// unset or empty, the account's home in the password database. A value that is not an
// absolute path counts as unset; empty when there is no home at all.
Text read_env_var(const Text& name);

// ---- Threads -------------------------------------------------------------------------
// Starts a procedure on a worker thread; there is no join. 0 on failure.
int start_worker_thread(void (*procedure)(int), int argument);

// ---- Text values ---------------------------------------------------------------------
// 1-based start (0 or less counts as 1), a length beyond the end gives the rest, a start
// beyond the end gives the empty text.
Text text_slice(const Text& text, int start, int length);
int text_length(const Text& text);
int first_byte_of(const Text& text);       // 0 for the empty text
// Optional sign and decimal digits up to the first other character; 0 if none.
int64_t parse_int64(const Text& text);
Text format_decimal(int64_t value);
// Fills on the left with fill to width; a longer text is cut to its first characters.
Text pad_left_to(const Text& text, int width, const Text& fill);

// ---- Random numbers --------------------------------------------------------------
int random_upto(int n);   // uniform 0..n inclusive

// ---- Arrays --------------------------------------------------------------------------
// A zero-filled grid of 32-bit integers, columns x rows, row by row.
struct IntGrid {
  int32_t* cells = nullptr;
  int columns = 0;
  int rows = 0;
  int32_t& at(int column, int row) { return cells[row * columns + column]; }
  int32_t at(int column, int row) const { return cells[row * columns + column]; }
};
IntGrid allocate_int_grid(int columns, int rows);
void release_array(IntGrid& grid);

// ---- The end -------------------------------------------------------------------------
// Releases every resource and ends the process with exit code 0. From a thread other
// than the main thread it asks the main thread to end at its next frame and stops the
// calling thread. Never returns.
[[noreturn]] void end_process();
