// Temporary definitions of every platform operation, so that the tree links while the
// drivers are written.
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/driver.h"
#include "platform/platform.h"
#include "platform/trace.h"

// Gives every platform operation, the trace hooks and the driver's entry points a body that
// touches no device. Start-up, opening the screen and font creation answer success; loads, file
// operations and queries answer failure, missing or nothing, so callers take their failure paths;
// drawing, input and sound do nothing. The text helpers, colour packing, random numbers and
// integer grids compute real results. Worker procedures and the live entry run at once on the
// calling thread.
int init_graphics() { return 1; }
int init_mouse_input() { return 1; }
int init_keyboard_input() { return 1; }
int init_audio() { return 1; }
int init_alpha_sprites() { return 1; }
void register_png_decoder() {}
void enable_ogg_decoding() {}
void show_error_box(const Text&, const Text&) {}
int open_fullscreen(int, int, int, const Text&) { return 1; }
void cap_frame_rate(int) {}
void present_frame() {}
void fill_screen(Colour) {}
int load_sprite_file(int, const Text&, int) { return 0; }
void set_sprite_key_color(int, Colour) {}
void blit_sprite(int, int, int) {}
void blit_sprite_keyed(int, int, int) {}
int sprites_overlap_pixels(int, int, int, int, int, int) { return 0; }
int sprite_pixel_width(int) { return 0; }
int sprite_pixel_height(int) { return 0; }
void release_sprite(int) {}
int sprite_loaded(int) { return 0; }
int make_alpha_sprite(int) { return 0; }
void resize_alpha_sprite(int, int, int) {}
void begin_alpha_pass() {}
void set_alpha_blend_factors(int, int) {}
void draw_sprite_alpha(int, int, int, int) {}
void end_alpha_pass() {}
int load_font_face(int, const Text&, int, int, int) { return 1; }
// Example: pack_rgb(1, 2, 3) is 1 + 512 + 196608 = 197121.
Colour pack_rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }
int back_buffer_drawing_target() { return 1; }
void begin_text_drawing(int) {}
void set_text_drawing_mode(int) {}
void use_font(int) {}
void draw_text_with_background(int, int, const Text&, Colour, Colour) {}
void draw_text_plain(int, int, const Text&, Colour) {}
void end_text_drawing() {}
void poll_keyboard() {}
int key_down(int) { return 0; }
int key_released(int) { return 0; }
void poll_mouse() {}
int mouse_pos_x() { return 0; }
int mouse_pos_y() { return 0; }
int mouse_button_down(int) { return 0; }
int load_sound_file(int, const Text&) { return 0; }
void start_sound(int, int) {}
void start_sound_once(int) {}
void halt_sound(int) {}
void set_sound_volume_percent(int, int) {}
void release_sound(int) {}
int sound_loaded(int) { return 0; }
int open_for_reading(int, const Text&) { return 0; }
int create_for_writing(int, const Text&) { return 0; }
Text read_text_line(int) { return {}; }
Text read_byte_line(int) { return {}; }
// Answering 1 makes any read loop over a slot end before its first line.
int at_end_of_file(int) { return 1; }
int write_text(int, const Text&) { return 0; }
void close_file_slot(int) {}
// -1 is the header's answer for a missing file.
int64_t query_file_size(const Text&) { return -1; }
int make_directory(const Text&) { return 0; }
int remove_file(const Text&) { return 0; }
int rename_file(const Text&, const Text&) { return 0; }
Text read_env_var(const Text&) { return {}; }
// The procedure runs to its end on the caller's thread before 1 is returned, so the caller waits
// for it.
int start_worker_thread(void (*procedure)(int), int argument) {
  procedure(argument);
  return 1;
}
Text text_slice(const Text& text, int start, int length) {
  if (start < 1) start = 1;
  // A start past the end or a non-positive length gives the empty text; substr cuts a length
  // beyond the end to the rest. Example: ("abcdef", 0, 3) starts at 1 and gives "abc"; start 7
  // gives "".
  if (length <= 0 || static_cast<size_t>(start) > text.size()) return {};
  return text.substr(start - 1, length);
}
int text_length(const Text& text) { return static_cast<int>(text.size()); }
// The cast keeps Latin-1 bytes above 127 in 128..255 instead of negative values.
int first_byte_of(const Text& text) { return text.empty() ? 0 : static_cast<unsigned char>(text[0]); }
// atoll skips leading blanks, reads a sign and digits, and answers 0 when there are none.
int64_t parse_int64(const Text& text) { return std::atoll(text.c_str()); }
Text format_decimal(int64_t value) { return std::to_string(value); }
Text pad_left_to(const Text& text, int width, const Text& fill) {
  if (width <= 0) return {};
  // Example: ("12345", 3, "0") gives "123".
  if (static_cast<int>(text.size()) >= width) return text.substr(0, width);
  Text out = text;
  while (static_cast<int>(out.size()) < width && !fill.empty()) out = fill[0] + out;
  return out;
}
// rand() % (n + 1) lies in 0..n; n of 0 or below gives 0.
int random_upto(int n) { return n <= 0 ? 0 : std::rand() % (n + 1); }
IntGrid allocate_int_grid(int columns, int rows) {
  IntGrid g;
  // The trailing () zero-fills the cells; the count is multiplied as size_t, not int.
  g.cells = new int32_t[static_cast<size_t>(columns) * rows]();
  g.columns = columns;
  g.rows = rows;
  return g;
}
void release_array(IntGrid& grid) {
  delete[] grid.cells;
  // Resetting the grid makes a second release delete a null pointer, which delete[] allows.
  grid = IntGrid{};
}
void end_process() { std::exit(0); }

void trace_int(const char*, const int32_t*) {}
void trace_int_array(const char*, const int32_t*, int) {}
void trace_float(const char*, const float*) {}
void trace_float_array(const char*, const float*, int) {}
void trace_text(const char*, const std::string*) {}
void trace_forget(const char*) {}
void trace_screen(const char*, int) {}

namespace driver {
bool parse_script(const std::string&, std::vector<ScriptEvent>& events, std::string*) {
  events.clear();
  return true;
}
RunResult run_scripted(const ScriptedConfig&, void (*)()) { return {}; }
// Static storage starts zeroed, so every pixel of the 800 x 600 buffer reads 0.
static uint32_t stub_pixels[800 * 600];
const uint32_t* scripted_pixels() { return stub_pixels; }
uint32_t scripted_pixel(int x, int y) { return 0; }
bool write_screenshot(const std::string&) { return false; }
const std::vector<std::string>& scripted_sound_log() {
  // A function-local static keeps the returned reference valid for the whole run.
  static std::vector<std::string> v;
  return v;
}
void scripted_key(int, bool) {}
void scripted_mouse_move(int, int) {}
void scripted_mouse_button(bool) {}
const std::vector<std::pair<std::string, std::string>>& scripted_error_boxes() {
  static std::vector<std::pair<std::string, std::string>> v;
  return v;
}
const std::string& scripted_window_title() {
  static std::string s;
  return s;
}
void run_live(void (*entry)()) {
  entry();
  // The process ends with code 0 even when entry returns normally.
  std::exit(0);
}
}  // namespace driver
