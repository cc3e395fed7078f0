// The table of every picture and sound the generator makes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gfx.h"

namespace assetgen {

enum class PictureKind {
  opaque,    // drawn with blit_sprite: every pixel shows
  keyed,     // key colour transparent
  additive,  // alpha sprite on black, drawn with additive light
};

struct PictureSpec {
  int n = 0;
  int w = 0, h = 0;
  PictureKind kind = PictureKind::opaque;
  int key[3] = {0, 0, 0};
  std::string role;
  std::string how;
  std::function<void(Canvas&)> draw;
  int mirror_of = 0;  // when non-zero: the mirror image of that picture (same spec otherwise)
  std::string sheet;  // contact sheet it belongs to
};

inline PictureSpec make_picture(int n, int w, int h, PictureKind kind, std::string role,
                                std::string how, std::function<void(Canvas&)> draw,
                                const char* sheet) {
  PictureSpec s;
  s.n = n;
  s.w = w;
  s.h = h;
  s.kind = kind;
  s.role = std::move(role);
  s.how = std::move(how);
  s.draw = std::move(draw);
  s.sheet = sheet;
  return s;
}

struct Sound {
  std::vector<float> left, right;  // 44100 Hz
  bool loop = false;
};

struct SoundSpec {
  int n = 0;
  bool music = false;
  std::string role;
  std::function<Sound()> make;
};

void add_shell_pictures(std::vector<PictureSpec>& out);
void add_world_pictures(std::vector<PictureSpec>& out);
void add_prop_pictures(std::vector<PictureSpec>& out);
void add_player_pictures(std::vector<PictureSpec>& out);
void add_hazard_pictures(std::vector<PictureSpec>& out);
void add_sounds(std::vector<SoundSpec>& out);

// Renders one picture (following mirror_of through the table). A text that runs off the
// picture is added to `problems`.
Picture render_picture(const std::vector<PictureSpec>& all, const PictureSpec& spec,
                       std::vector<std::string>& problems);

// Ogg Vorbis at 44.1 kHz with a fixed stream serial; returns false on failure.
bool write_ogg(const Sound& s, const std::string& path, float quality);

}  // namespace assetgen
