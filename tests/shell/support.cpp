/*
 * Builds the fixture folder that the shell tests run against and wraps the scripted driver for
 * them. FixtureData's constructor writes four grid files and solid-colour PNGs into its own
 * temporary folder, then calls recompute(), which fills the integrity expectation from the files
 * as written; a test that damages a file afterwards but keeps the earlier expectation therefore
 * sees a mismatch. run_game installs an expectation for one driver::run_scripted call only.
 * run_in_game stores its body in a file-scope function object that run_body calls inside the
 * scripted run. The pixel and sound queries read the driver's scripted state for the frame being
 * presented.
 */
#include "support.h"

#include <png.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "shell/game.h"

namespace shell_test {

// Missing parent folders are created first, so a path under a new Levels or Grafiken folder can be
// written; trunc drops any earlier contents, which is how write_bytes(path, "") empties a file.
void write_bytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Binary mode keeps CR bytes as they are, which the line-end tests rely on.
std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes an 8-bit RGB, non-interlaced image whose rows are all the same: one row is built once and
// written height times.
void write_solid_png(const fs::path& path, int width, int height, uint32_t rgb) {
  fs::create_directories(path.parent_path());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path.string());
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<size_t>(width) * 3);
  // The colour is split from 0xRRGGBB into its channels, so 0x3060C0 gives the bytes 0x30, 0x60,
  // 0xC0 for every pixel.
  for (int x = 0; x < width; ++x) {
    row[3 * x] = (rgb >> 16) & 0xFF;
    row[3 * x + 1] = (rgb >> 8) & 0xFF;
    row[3 * x + 2] = rgb & 0xFF;
  }
  for (int y = 0; y < height; ++y) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

// Mirrors the game's grid sum without sharing its code: CR, LF and NUL are skipped, and every
// other byte counts as an unsigned 0..255, so "\xE4\xFF" sums to 228 + 255 = 483.
int32_t independent_byte_sum(const std::string& bytes) {
  // Accumulating in unsigned makes overflow wrap instead of being undefined; the result is cast
  // back at the end.
  uint32_t sum = 0;
  for (unsigned char c : bytes)
    if (c != '\r' && c != '\n' && c != 0) sum += c;
  return static_cast<int32_t>(sum);
}

FixtureData::FixtureData() {
  for (int n = 1; n <= 4; ++n) {
    std::string text;
    // Grid n has five rows of 10 + n characters, alternating '.' and '#' and each ending in LF;
    // for grid 1 the sum is 3 * 11 * 46 + 2 * 11 * 35 = 2288.
    for (int row = 0; row < 5; ++row) text += std::string(10 + n, row % 2 ? '#' : '.') + "\n";
    write_bytes(grid(n), text);
  }
  for (int i = 0; i < integrity_picture_count; ++i)
    write_solid_png(picture(integrity_pictures[i]), 10 + i, 10, 0x808080);

  // The shell's own pictures get the sizes and colours that tests compare pixels against; credit
  // card n gets credits_rgb(n), so card 37 is (1 * 12) << 16 | 0x40 = 0x0C0040.
  write_solid_png(picture(1), 800, 50, bar_rgb);
  write_solid_png(picture(2), 800, 600, background_rgb);
  write_solid_png(picture(3), 32, 32, pointer_rgb);
  write_solid_png(picture(4), 200, 50, button_rgb);
  write_solid_png(picture(5), 200, 50, highlight_rgb);
  write_solid_png(picture(6), 800, 600, 0x404060);
  write_solid_png(picture(7), 128, 128, 0xFFFFFF);
  write_solid_png(picture(8), 800, 600, diary_rgb);
  for (int n = 10; n <= 33; ++n) write_solid_png(picture(n), 200, 200, 0x0000FF);
  write_solid_png(picture(34), 800, 600, 0x010101);
  write_solid_png(picture(35), 800, 600, 0xFF0000);
  write_solid_png(picture(36), 400, 100, 0x00FF00);
  for (int n = 37; n <= 56; ++n) write_solid_png(picture(n), 800, 600, credits_rgb(n));
  // This runs last, after every file is written, so the expectation matches the folder as built.
  recompute();
}

fs::path FixtureData::grid(int n) const {
  return dir.path() / "Levels" / (std::to_string(n) + ".mvk");
}

fs::path FixtureData::picture(int n) const {
  return dir.path() / "Grafiken" / (std::to_string(n) + ".png");
}

void FixtureData::recompute() {
  // Grid n's sum goes to slot n - 1.
  for (int n = 1; n <= 4; ++n) expectation.grid_sums[n - 1] = independent_byte_sum(read_bytes(grid(n)));
  for (int i = 0; i < integrity_picture_count; ++i)
    expectation.picture_sizes[i] = static_cast<int64_t>(fs::file_size(picture(integrity_pictures[i])));
}

fs::path save_path(const fs::path& appdata) {
  return appdata / "Quenlit" / "Morvask" / "Spielstand.mvk";
}

driver::ScriptedConfig config_for(const FixtureData& data, const fs::path& appdata) {
  driver::ScriptedConfig config;
  config.data_dir = data.dir.path().string();
  config.appdata_dir = appdata.string();
  // 20000 frames bounds any run; tests that need a short run lower max_frames afterwards.
  config.max_frames = 20000;
  return config;
}

namespace {
// Set by run_in_game just before its run; run_body calls it and then end_program, so the run ends
// after the body even if the body does not end it.
std::function<void()> pending_body;
void run_body() {
  pending_body();
  end_program();
}
}  // namespace

driver::RunResult run_game(const IntegrityExpectation* expectation, driver::ScriptedConfig config,
                           std::function<bool(int64_t)> on_frame) {
  // An empty on_frame leaves whatever the config already holds.
  if (on_frame) config.on_frame = std::move(on_frame);
  // The expectation is in force for this run only; resetting it to nullptr afterwards keeps the
  // next run from inheriting it.
  use_integrity_expectation(expectation);
  driver::RunResult result = driver::run_scripted(config, start_game);
  use_integrity_expectation(nullptr);
  return result;
}

driver::RunResult run_in_game(const fs::path& appdata, std::function<void()> body,
                              const fs::path& data_dir,
                              decltype(driver::ScriptedConfig::file_fault) file_fault) {
  driver::ScriptedConfig config;
  config.file_fault = std::move(file_fault);
  // Without a data folder, the app-data folder also serves as the data folder.
  config.data_dir = data_dir.empty() ? appdata.string() : data_dir.string();
  config.appdata_dir = appdata.string();
  // Ten frames are enough for a body that runs before the first frame.
  config.max_frames = 10;
  pending_body = std::move(body);
  return driver::run_scripted(config, run_body);
}

}  // namespace shell_test

namespace shell_test {

// Compares whole strings against the driver's sound log, so "halt 5" does not match "halt 50".
bool previous_frame_sound(const std::string& op) {
  for (const std::string& s : driver::scripted_sound_log())
    if (s == op) return true;
  return false;
}

// The top byte is masked off so that results compare directly with 0xRRGGBB constants.
uint32_t pixel(int x, int y) { return driver::scripted_pixel(x, y) & 0xFFFFFF; }

}  // namespace shell_test
