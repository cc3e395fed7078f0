// PNG decoding (libpng, read from memory) and the screenshot writer.
#include <png.h>
#include <zlib.h>

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/internal.h"

namespace plat {

namespace {
struct MemoryReader {
  const std::vector<uint8_t>* bytes;
  size_t pos;
};

void read_from_memory(png_structp png, png_bytep out, png_size_t count) {
  auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (r->bytes->size() - r->pos < count) png_error(png, "truncated");
  std::memcpy(out, r->bytes->data() + r->pos, count);
  r->pos += count;
}

void on_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void on_warning(png_structp, png_const_charp) {}

constexpr png_uint_32 kMaxSide = 16384;
}  // namespace

namespace {
template <class PixelVector>
bool decode(const std::vector<uint8_t>& bytes, int& w_out, int& h_out, PixelVector& px_out) {
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  MemoryReader reader{&bytes, 0};
  // Everything libpng may jump out of keeps its storage outside this frame's locals
  // that change after setjmp, so the jump leaves nothing undefined behind.
  const auto rows_holder = std::make_unique<std::vector<png_bytep>>();
  auto& rows = *rows_holder;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &reader, read_from_memory);
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_read_info(png, info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, colour_type = 0, interlace = 0;
  png_get_IHDR(png, info, &w, &h, &depth, &colour_type, &interlace, nullptr, nullptr);
  if (colour_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
    if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
  }
  if (depth == 16) png_set_strip_16(png);
  // The image's own alpha (and tRNS) is not used: every pixel is opaque, and the
  // picture's key colour decides transparency.
  if ((colour_type & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS))
    png_set_strip_alpha(png);
  // Blue, green, red and a zero byte: on a little-endian machine each pixel lands in
  // memory as 0x00RRGGBB, so the rows are decoded straight into the picture.
  static_assert(std::endian::native == std::endian::little);
  png_set_bgr(png);
  png_set_filler(png, 0x00, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) png_error(png, "layout");
  px_out.resize(static_cast<size_t>(w) * h);
  rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y)
    rows[y] = reinterpret_cast<png_bytep>(px_out.data() + static_cast<size_t>(y) * w);
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);

  w_out = static_cast<int>(w);
  h_out = static_cast<int>(h);
  return true;
}
}  // namespace

bool decode_png(const std::vector<uint8_t>& bytes, int& w, int& h, std::vector<uint32_t>& px) {
  return decode(bytes, w, h, px);
}

bool decode_png(const std::vector<uint8_t>& bytes, int& w, int& h, Pixels& px) {
  return decode(bytes, w, h, px);
}

namespace {
uint32_t big_endian(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// The bit depths each colour type allows, as bits of a mask (1, 2, 4, 8, 16).
uint32_t depths_of(int colour_type) {
  switch (colour_type) {
    case 0: return 1u << 1 | 1u << 2 | 1u << 4 | 1u << 8 | 1u << 16;   // grey
    case 3: return 1u << 1 | 1u << 2 | 1u << 4 | 1u << 8;              // palette
    case 2: case 4: case 6: return 1u << 8 | 1u << 16;                 // RGB, grey + alpha, RGBA
    default: return 0;
  }
}
}  // namespace

bool probe_png(const std::vector<uint8_t>& bytes, int& w, int& h) {
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return false;
  size_t at = 8;
  bool header = false, palette = false, data = false;
  int colour_type = -1;
  for (;;) {
    if (bytes.size() - at < 12) return false;   // cut off before IEND
    const uint8_t* chunk = bytes.data() + at;
    const uint32_t length = big_endian(chunk);
    if (length > bytes.size() - at - 12) return false;
    const uint32_t crc = static_cast<uint32_t>(::crc32(::crc32(0, nullptr, 0), chunk + 4, length + 4));
    if (crc != big_endian(chunk + 8 + length)) return false;
    const std::string type(reinterpret_cast<const char*>(chunk + 4), 4);
    const uint8_t* body = chunk + 8;
    if (!header) {
      // IHDR first: size, a bit depth the colour type allows, the one compression and
      // filter method, no or Adam7 interlacing.
      if (type != "IHDR" || length != 13) return false;
      const uint32_t pw = big_endian(body), ph = big_endian(body + 4);
      colour_type = body[9];
      if (pw == 0 || ph == 0 || pw > kMaxSide || ph > kMaxSide) return false;
      if (body[8] > 16 || !(depths_of(colour_type) >> body[8] & 1)) return false;
      if (body[10] != 0 || body[11] != 0 || body[12] > 1) return false;
      w = static_cast<int>(pw);
      h = static_cast<int>(ph);
      header = true;
    } else if (type == "PLTE") {
      palette = length > 0 && length % 3 == 0 && length <= 768;
      if (!palette) return false;
    } else if (type == "IDAT") {
      data = true;
    } else if (type == "IEND") {
      return data && (colour_type != 3 || palette);
    } else if (!(type[0] & 0x20)) {
      return false;   // a critical chunk we do not know
    }
    at += 12 + length;
  }
}

bool encode_png(const std::string& path, int w, int h, const uint32_t* px) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, nullptr);
    std::fclose(f);
    return false;
  }
  std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t v = px[static_cast<size_t>(y) * w + x];
      row[x * 3] = (v >> 16) & 0xFF;
      row[x * 3 + 1] = (v >> 8) & 0xFF;
      row[x * 3 + 2] = v & 0xFF;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

}  // namespace plat
