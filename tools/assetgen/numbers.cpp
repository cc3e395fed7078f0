// The names the game's code gives to picture and sound numbers, and the header that
// carries them into the game (shell/asset_numbers.h). Each named number must be one the
// generator makes; the header quotes its role from the picture and sound tables.
#include "numbers.h"

#include <set>

namespace assetgen {

namespace {

struct NumberName {
  const char* name;
  int n;
};

// An animation is named by its first and last picture.
constexpr NumberName picture_names[] = {
    // The shell's pictures.
    {"menu_bar", 1},
    {"menu_background", 2},
    {"mouse_pointer", 3},
    {"menu_button", 4},
    {"menu_button_lit", 5},
    {"pause_overlay", 6},
    {"maker_logo", 7},
    {"diary_page", 8},
    {"loading_first", 10},
    {"loading_last", 33},
    {"fade_overlay", 34},
    {"alarm_flash_overlay", 35},
    {"title_logo", 36},
    {"credits_first", 37},
    {"credits_last", 56},
    // Hazards.
    {"ball_first", 101},
    {"ball_last", 119},
    {"barrier_column", 123},
    {"barrier_filaments", 124},
    {"death_right_first", 210},
    {"death_right_last", 227},
    {"death_left_first", 228},
    {"death_left_last", 245},
    // Levers and save levers.
    {"save_lever_pulled_right", 197},
    {"save_lever_pulled_left", 198},
    {"save_lever_rest", 199},
    {"lever_pulled_right", 206},
    {"lever_pulled_left", 207},
    {"lever_rest", 403},
    // Lighting and level 4's clock.
    {"light_cone", 376},
    {"clock_digits_first", 136},
    {"clock_digits_last", 195},
    // The player.
    {"stand_right", 421},
    {"walk_right_last", 438},
    {"stand_left", 439},
    {"walk_left_last", 456},
    {"run_right_first", 457},
    {"jump_shift_right", 460},
    {"run_right_last", 468},
    {"run_left_first", 469},
    {"jump_shift_left", 472},
    {"run_left_last", 480},
    {"crouch_right_first", 481},
    {"crouch_right_last", 487},
    {"crouch_left_first", 488},
    {"crouch_left_last", 494},
    {"grab_right_first", 495},
    {"grab_right_last", 502},
    {"grab_left_first", 503},
    {"grab_left_last", 510},
    {"pull_right_first", 511},
    {"pull_lever_right", 513},
    {"pull_right_last", 515},
    {"pull_left_first", 516},
    {"pull_lever_left", 518},
    {"pull_left_last", 520},
    {"door_rise_right_first", 525},
    {"door_rise_right_last", 530},
    {"door_rise_left_first", 531},
    {"door_rise_left_last", 536},
    {"door_sink_right_first", 537},
    {"door_sink_right_last", 542},
    {"door_sink_left_first", 543},
    {"door_sink_left_last", 548},
    {"fall_right_first", 559},
    {"fall_right_last", 568},
    {"fall_left_first", 569},
    {"fall_left_last", 578},
    {"door_open_before", 579},
    {"door_open_last", 593},
    {"door_close_before", 594},
    {"door_close_last", 608},
};

constexpr NumberName sound_names[] = {
    {"menu_music", 1},
    {"credits_music", 2},
    {"menu_click", 3},
    {"logo_jingle", 4},
    {"diary_music", 5},
    {"death", 101},
    {"level_1_music", 102},
    {"tension_music", 103},
    {"lever", 104},
    {"save_lever", 105},
    {"alarm", 106},
    {"level_2_music", 107},
    {"level_3_music", 108},
};

template <typename Spec>
bool write_names(std::string& out, const char* space, const NumberName* names, size_t count,
                 const std::vector<Spec>& specs, std::string& error) {
  std::set<std::string> seen;
  out += "namespace " + std::string(space) + " {\n";
  for (size_t i = 0; i < count; ++i) {
    const NumberName& entry = names[i];
    if (!seen.insert(entry.name).second) {
      error = std::string(space) + "::" + entry.name + " is named twice";
      return false;
    }
    const Spec* spec = nullptr;
    for (const Spec& s : specs)
      if (s.n == entry.n) spec = &s;
    if (!spec) {
      error = std::string(space) + "::" + entry.name + " names " + std::to_string(entry.n) +
              ", which the generator does not make";
      return false;
    }
    out += "constexpr int " + std::string(entry.name) + " = " + std::to_string(entry.n) + ";  // " +
           spec->role + "\n";
  }
  out += "}  // namespace " + std::string(space) + "\n";
  return true;
}

}  // namespace

bool numbers_header(const std::vector<PictureSpec>& pictures, const std::vector<SoundSpec>& sounds,
                    std::string& text, std::string& error) {
  text =
      "// The picture and sound numbers the game's code names. Written by tools/assetgen\n"
      "// together with data/CATALOG.md (tools/regenerate-data); do not edit by hand.\n"
      "#pragma once\n\n";
  if (!write_names(text, "picture", picture_names, std::size(picture_names), pictures, error))
    return false;
  text += "\n";
  return write_names(text, "sound", sound_names, std::size(sound_names), sounds, error);
}

}  // namespace assetgen
