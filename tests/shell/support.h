// Shared helpers of the shell tests: temporary folders, a small fixture data folder
// with its own integrity expectation, and scripted runs of the game. The screens' state
// (shell/screen_state.h) is read between frames.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/driver.h"
#include "shell/screen_state.h"
#include "shell/integrity.h"
#include "tests/common/temp_folder.h"

namespace shell_test {

namespace fs = std::filesystem;

// A folder under the system's temporary folder, removed with its contents at the end.
using TempDir = test_files::TempFolder;

void write_bytes(const fs::path& path, const std::string& bytes);
std::string read_bytes(const fs::path& path);
// A PNG of one colour (0xRRGGBB).
void write_solid_png(const fs::path& path, int width, int height, uint32_t rgb);

// The colours of the fixture's solid pictures.
constexpr uint32_t background_rgb = 0x203040;  // picture 2
constexpr uint32_t bar_rgb = 0x505050;         // picture 1
constexpr uint32_t button_rgb = 0x3060C0;      // picture 4
constexpr uint32_t highlight_rgb = 0xC04020;   // picture 5
constexpr uint32_t pointer_rgb = 0xF0F0F0;     // picture 3
constexpr uint32_t diary_rgb = 0xE8E0C0;       // picture 8
constexpr uint32_t credits_rgb(int n) { return (static_cast<uint32_t>(n - 36) * 12) << 16 | 0x40; }

// A working folder with the four grid files, the tested pictures and the shell's
// pictures, and the integrity expectation that matches it.
struct FixtureData {
  TempDir dir;
  IntegrityExpectation expectation{};
  FixtureData();
  fs::path grid(int n) const;
  fs::path picture(int n) const;
  // Recomputes the expectation from the files as they stand.
  void recompute();
};

// The byte sum of a grid file's text, computed here independently: every byte except
// the line-end bytes CR and LF (and NUL, which the game also ends lines at).
int32_t independent_byte_sum(const std::string& bytes);

// The save file under an application-data folder.
fs::path save_path(const fs::path& appdata);

// Runs start_game with the fixture's expectation in place (nullptr: the shipped one).
// on_frame as in the driver.
driver::RunResult run_game(const IntegrityExpectation* expectation, driver::ScriptedConfig config,
                           std::function<bool(int64_t)> on_frame = {});

// Runs body inside a scripted run (so the platform's files and environment work), then
// ends the run. The body may end the program itself. file_fault as in the driver.
driver::RunResult run_in_game(const fs::path& appdata, std::function<void()> body,
                              const fs::path& data_dir = {},
                              decltype(driver::ScriptedConfig::file_fault) file_fault = {});

driver::ScriptedConfig config_for(const FixtureData& data, const fs::path& appdata);

}  // namespace shell_test

namespace shell_test {

// Input for the frame being presented (applied to the polls of this frame).
inline void hold_key(int key, bool down) { driver::scripted_key(key, down); }
inline void point_at(int x, int y) { driver::scripted_mouse_move(x, y); }
inline void hold_button(bool down) { driver::scripted_mouse_button(down); }

// True when the frame before the one being presented made the sound operation.
bool previous_frame_sound(const std::string& op);

uint32_t pixel(int x, int y);  // of the frame being presented, 0xRRGGBB

}  // namespace shell_test
