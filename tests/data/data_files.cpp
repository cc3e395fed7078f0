/*
 * Reads the shipped pictures and sounds into plain buffers for the data tests. Paths are built
 * from the data folder and a picture or sound number. PNG files are decoded with libpng into 8-bit
 * RGB rows, and Ogg files are decoded by the platform's own decoder and scaled to fractions of
 * full scale. A read that fails returns its value with ok false.
 */
#include "data_files.h"

#include <png.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/internal.h"

std::string picture_path(const std::string& data_dir, int n) {
  return data_dir + "/Grafiken/" + std::to_string(n) + ".png";
}
std::string sound_path(const std::string& data_dir, int n) {
  return data_dir + "/Sounds/" + std::to_string(n) + ".ogg";
}

Image read_png(const std::string& path) {
  Image img;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return img;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // On a decoding error libpng jumps back here, so the read structs and the file are released and
  // ok is false.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    img.ok = false;
    return img;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  // These transforms turn palette, grey, 16-bit and alpha pictures into three 8-bit channels,
  // which the check below expects.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  png_read_update_info(png, info);
  img.w = int(png_get_image_width(png, info));
  img.h = int(png_get_image_height(png, info));
  // On this return w and h are already set, but ok stays false and rgb stays empty.
  if (png_get_channels(png, info) != 3) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return img;
  }
  img.rgb.resize(size_t(img.w) * img.h * 3);
  std::vector<png_bytep> rows(size_t(img.h));
  // Each row pointer aims into rgb, so libpng decodes straight into it; in a 640-wide picture, row
  // 2 starts at byte 3840.
  for (int y = 0; y < img.h; ++y) rows[size_t(y)] = img.rgb.data() + size_t(y) * img.w * 3;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  img.ok = true;
  return img;
}

Pcm read_ogg(const std::string& path) {
  Pcm pcm;
  plat::Pcm decoded;
  if (!plat::decode_ogg(read_bytes(path), decoded)) return pcm;
  pcm.rate = decoded.rate;
  pcm.channels = decoded.channels;
  pcm.samples.reserve(decoded.samples.size());
  // For example, -32768 becomes -1.0 and 16384 becomes 0.5.
  for (int16_t s : decoded.samples) pcm.samples.push_back(float(s) / kFullScale);
  pcm.ok = true;
  return pcm;
}

std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty vector.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
