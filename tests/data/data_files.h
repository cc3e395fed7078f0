// Reading the shipped pictures and sounds for the data tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Image {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;  // 8-bit RGB rows
  bool ok = false;
  int r(int x, int y) const { return rgb[(size_t(y) * w + x) * 3]; }
  int g(int x, int y) const { return rgb[(size_t(y) * w + x) * 3 + 1]; }
  int b(int x, int y) const { return rgb[(size_t(y) * w + x) * 3 + 2]; }
  bool is(int x, int y, int R, int G, int B) const { return r(x, y) == R && g(x, y) == G && b(x, y) == B; }
};

// One more than the largest 16-bit sample: the samples below are fractions of it.
constexpr float kFullScale = 32768.0f;

struct Pcm {
  int rate = 0, channels = 0;
  std::vector<float> samples;  // interleaved, -1 .. 32767/32768
  bool ok = false;
  double seconds() const { return channels && rate ? double(samples.size()) / channels / rate : 0; }
};

std::string picture_path(const std::string& data_dir, int n);
std::string sound_path(const std::string& data_dir, int n);
Image read_png(const std::string& path);  // grey and palette pictures expanded to RGB
// Decoded as the game decodes it (16-bit samples, here as fractions of full scale).
Pcm read_ogg(const std::string& path);
std::vector<uint8_t> read_bytes(const std::string& path);
