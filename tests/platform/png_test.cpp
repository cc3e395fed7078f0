// PNG decoding of the kinds of file a picture may be, made here with libpng.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <csetjmp>
#include <thread>

#include "helpers.h"
#include "platform/driver.h"
#include "platform/platform.h"
#include "tests/common/sanitizers.h"

namespace {

// Writes a 5 x 4 PNG whose pixel (x, y) has the colour colour_at(x, y) (0xRRGGBB),
// in the given colour type, bit depth and interlacing.
uint32_t colour_at(int x, int y) {
  const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x336699};
  return colours[(x + 2 * y) % 6];
}
uint8_t grey_at(int x, int y) { return static_cast<uint8_t>((x * 50 + y * 10) & 0xFF); }

constexpr int kW = 5, kH = 4;

void append(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
void no_flush(png_structp) {}

std::vector<uint8_t> make_png(int colour_type, int depth, bool interlaced) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "could not write the test PNG";
    return {};
  }
  png_set_write_fn(png, &out, append, no_flush);
  png_set_IHDR(png, info, kW, kH, depth, colour_type,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color palette[6];
  if (colour_type == PNG_COLOR_TYPE_PALETTE) {
    for (int i = 0; i < 6; ++i) {
      uint32_t c = colour_at(i % 6, 0);
      // colour_at(i, 0) walks the six colours in order
      palette[i] = {static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8),
                    static_cast<png_byte>(c)};
    }
    png_set_PLTE(png, info, palette, 6);
  }
  png_write_info(png, info);
  const int channels = colour_type == PNG_COLOR_TYPE_RGB          ? 3
                       : colour_type == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                       : colour_type == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                  : 1;
  const int bytes_per_sample = depth == 16 ? 2 : 1;
  std::vector<std::vector<uint8_t>> rows(kH, std::vector<uint8_t>(kW * channels * bytes_per_sample + 8));
  for (int y = 0; y < kH; ++y) {
    std::vector<uint8_t>& row = rows[y];
    for (int x = 0; x < kW; ++x) {
      uint32_t c = colour_at(x, y);
      uint8_t samples[4] = {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                            static_cast<uint8_t>(c), 0x10};   // alpha: almost transparent
      if (colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
        samples[0] = grey_at(x, y);
        samples[1] = 0x10;
      }
      if (colour_type == PNG_COLOR_TYPE_PALETTE) {
        row[x] = static_cast<uint8_t>((x + 2 * y) % 6);
        continue;
      }
      for (int ch = 0; ch < channels; ++ch) {
        if (depth == 16) {
          row[(x * channels + ch) * 2] = samples[ch];
          row[(x * channels + ch) * 2 + 1] = 0x7F;   // low byte, dropped by the reduction
        } else {
          row[x * channels + ch] = samples[ch];
        }
      }
    }
  }
  std::vector<png_bytep> pointers;
  for (auto& r : rows) pointers.push_back(r.data());
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

struct PngCase {
  const char* name;
  int colour_type, depth;
  bool interlaced;
  bool grey;
};

TEST(DecodePng, KindsOfImage) {
  const PngCase cases[] = {
      {"RGB 8", PNG_COLOR_TYPE_RGB, 8, false, false},
      {"RGB 16", PNG_COLOR_TYPE_RGB, 16, false, false},
      {"RGB interlaced", PNG_COLOR_TYPE_RGB, 8, true, false},
      {"RGBA: alpha ignored", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
      {"RGBA 16 interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 16, true, false},
      {"palette", PNG_COLOR_TYPE_PALETTE, 8, false, false},
      {"palette interlaced", PNG_COLOR_TYPE_PALETTE, 8, true, false},
      {"grey 8", PNG_COLOR_TYPE_GRAY, 8, false, true},
      {"grey 16", PNG_COLOR_TYPE_GRAY, 16, false, true},
      {"grey with alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, true, true},
  };
  for (const PngCase& c : cases) {
    std::vector<uint8_t> bytes = make_png(c.colour_type, c.depth, c.interlaced);
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    ASSERT_TRUE(plat::decode_png(bytes, w, h, px)) << c.name;
    ASSERT_EQ(w, kW) << c.name;
    ASSERT_EQ(h, kH) << c.name;
    int probed_w = 0, probed_h = 0;
    EXPECT_TRUE(plat::probe_png(bytes, probed_w, probed_h)) << c.name;
    EXPECT_EQ(probed_w, kW) << c.name;
    EXPECT_EQ(probed_h, kH) << c.name;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        uint32_t g = grey_at(x, y);
        uint32_t want = c.grey ? (g << 16 | g << 8 | g) : colour_at(x, y);
        EXPECT_EQ(px[y * kW + x], want) << c.name << " at " << x << "," << y;
      }
    }
  }
}

TEST(DecodePng, LowBitDepthGreyExpands) {
  // 1-bit grey: 0 is black, 1 is white.
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  ASSERT_EQ(setjmp(png_jmpbuf(png)), 0);
  png_set_write_fn(png, &out, append, no_flush);
  png_set_IHDR(png, info, 8, 1, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_byte row[1] = {0xA0};   // 1010 0000
  png_write_row(png, row);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  ASSERT_TRUE(plat::decode_png(out, w, h, px));
  EXPECT_EQ(px, (std::vector<uint32_t>{0xFFFFFF, 0, 0xFFFFFF, 0, 0, 0, 0, 0}));
}

// A chunk of the given type and body, with its checksum, put right after the header.
std::vector<uint8_t> with_chunk(const std::vector<uint8_t>& png, const std::string& type,
                                const std::vector<uint8_t>& body) {
  std::vector<uint8_t> chunk;
  auto put32 = [&](uint32_t v) {
    for (int shift : {24, 16, 8, 0}) chunk.push_back(static_cast<uint8_t>(v >> shift));
  };
  put32(static_cast<uint32_t>(body.size()));
  chunk.insert(chunk.end(), type.begin(), type.end());
  chunk.insert(chunk.end(), body.begin(), body.end());
  put32(static_cast<uint32_t>(crc32(0, chunk.data() + 4, static_cast<unsigned>(body.size() + 4))));
  std::vector<uint8_t> out = png;
  out.insert(out.begin() + 33, chunk.begin(), chunk.end());   // after the signature and IHDR
  return out;
}

struct DamagedCase {
  const char* name;
  std::vector<uint8_t> bytes;
};

std::vector<DamagedCase> damaged_files() {
  const std::vector<uint8_t> good = make_png(PNG_COLOR_TYPE_RGB, 8, false);
  std::vector<uint8_t> flipped = good;
  flipped[flipped.size() / 2] ^= 0xFF;   // breaks the image data's checksum
  return {
      {"empty", {}},
      {"signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8)},
      {"truncated in the header", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
      {"truncated in the data", std::vector<uint8_t>(good.begin(), good.end() - 30)},
      {"damaged data", flipped},
      {"not a PNG", std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0}},
      {"a critical chunk of no known kind", with_chunk(good, "ABCD", {1, 2, 3})},
  };
}

TEST(DecodePng, DamagedFilesLoadNothing) {
  for (const DamagedCase& c : damaged_files()) {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    EXPECT_FALSE(plat::decode_png(c.bytes, w, h, px)) << c.name;
    EXPECT_FALSE(plat::probe_png(c.bytes, w, h)) << c.name;
  }
}

TEST(ProbePng, PassesAnAncillaryChunkOfNoKnownKind) {
  const std::vector<uint8_t> png = with_chunk(make_png(PNG_COLOR_TYPE_RGB, 8, false), "abCd", {7});
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  EXPECT_TRUE(plat::decode_png(png, w, h, px));
  EXPECT_TRUE(plat::probe_png(png, w, h));
  EXPECT_EQ(w, kW);
}

// Loads outside a run decode at once; loads on a run's main thread are checked and
// decode when first drawn. Both answer alike.
test::TempDir* load_dir = nullptr;
void check_loads() {
  test::TempDir& dir = *load_dir;
  ASSERT_EQ(load_sprite_file(120, dir.file("good.png"), 0), 1);
  EXPECT_EQ(sprite_loaded(120), 1);
  EXPECT_EQ(sprite_pixel_width(120), kW);
  EXPECT_EQ(sprite_pixel_height(120), kH);
  fill_screen(0);
  blit_sprite(120, 10, 20);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) EXPECT_EQ(plat::back_buffer()[(20 + y) * 800 + 10 + x], colour_at(x, y));
  // A failed load under a number in use frees the old picture.
  EXPECT_EQ(load_sprite_file(120, dir.file("bad.png"), 0), 0);
  EXPECT_EQ(sprite_loaded(120), 0);
  EXPECT_EQ(sprite_pixel_width(120), 0);
  EXPECT_EQ(load_sprite_file(121, dir.file("missing.png"), 1), 0);
  EXPECT_EQ(load_sprite_file(122, dir.str(), 0), 0);
  EXPECT_EQ(make_alpha_sprite(121), 0);
  for (const DamagedCase& c : damaged_files()) {
    dir.write("damaged.png", c.bytes);
    EXPECT_EQ(load_sprite_file(123, dir.file("damaged.png"), 0), 0) << c.name;
    EXPECT_EQ(sprite_loaded(123), 0) << c.name;
  }
}

// Whole chunks with good checksums around image data that does not inflate: the check
// at load passes it, and its pixels are black.
std::vector<uint8_t> undecodable_png() {
  const std::vector<uint8_t> good = make_png(PNG_COLOR_TYPE_RGB, 8, false);
  std::vector<uint8_t> header(good.begin(), good.begin() + 33);
  std::vector<uint8_t> end(good.end() - 12, good.end());   // IEND
  std::vector<uint8_t> png = with_chunk(header, "IDAT", {0xDE, 0xAD, 0xBE, 0xEF, 0x00});
  png.insert(png.end(), end.begin(), end.end());
  return png;
}

void draw_undecodable() {
  ASSERT_EQ(load_sprite_file(124, load_dir->file("undecodable.png"), 0), 1);
  fill_screen(pack_rgb(255, 255, 255));
  blit_sprite(124, 0, 0);
  EXPECT_EQ(plat::back_buffer()[0], 0u);
  EXPECT_EQ(plat::back_buffer()[(kH - 1) * 800 + kW - 1], 0u);
  EXPECT_EQ(plat::back_buffer()[kW], 0xFFFFFFu);
}

TEST(LoadSpriteFile, DataThatPassesTheCheckButDoesNotDecodeIsBlack) {
  test::TempDir dir;
  load_dir = &dir;
  dir.write("undecodable.png", undecodable_png());
  // Decoded at once outside a run: no picture.
  EXPECT_EQ(load_sprite_file(124, dir.file("undecodable.png"), 0), 0);
  driver::run_scripted({}, draw_undecodable);
}

TEST(LoadSpriteFile, MissingOrDamagedLeavesTheNumberEmpty) {
  test::TempDir dir;
  load_dir = &dir;
  const std::vector<uint8_t> good = make_png(PNG_COLOR_TYPE_RGB, 8, false);
  dir.write("good.png", good);
  dir.write("bad.png", std::vector<uint8_t>(good.begin(), good.begin() + 40));
  check_loads();
  plat::clear_pictures();
  driver::run_scripted({}, check_loads);
}

// A worker's pictures are decoded by finish_loading_sprites, on its own thread or run
// inline by the scripted driver, or else when the worker ends (seen here inline, where
// start_worker_thread returns after that); the start-up's wait.
constexpr int kWorkerPictures = 12;
bool finish_in_worker = true;
void loading_worker(int) {
  for (int k = 0; k < kWorkerPictures; ++k) load_sprite_file(200 + k, load_dir->file("good.png"), 0);
  if (finish_in_worker) finish_loading_sprites();
}
std::atomic<bool> worker_done{false};
void worker_then_check() {
  worker_done = false;
  load_sprite_file(300, load_dir->file("good.png"), 0);
  start_worker_thread([](int argument) {
    loading_worker(argument);
    worker_done.store(true, std::memory_order_release);
  }, 0);
  while (!worker_done.load(std::memory_order_acquire)) present_frame();
  for (int k = 0; k < kWorkerPictures; ++k) {
    const plat::PicturePtr p = plat::find_picture(200 + k);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->unpacked.load()) << k;
    EXPECT_EQ(p->pixels()[kW + 1], colour_at(1, 1)) << k;
  }
  EXPECT_FALSE(plat::find_picture(300)->unpacked.load());   // not a worker's: decoded when drawn
}

TEST(LoadSpriteFile, AWorkersPicturesAreDecodedWhenItFinishes) {
  test::TempDir dir;
  load_dir = &dir;
  dir.write("good.png", make_png(PNG_COLOR_TYPE_RGB, 8, false));
  for (bool real : {false, true})
    for (bool finish : {true, false}) {
      if (real && !finish) continue;
      finish_in_worker = finish;
      driver::ScriptedConfig config;
      config.real_threads = real;
      driver::run_scripted(config, worker_then_check);
    }
}

// Pictures decoded ahead (the credits' cards) are decoded without a draw, on a helper,
// to the same pixels; numbers outside the table and empty ones are passed over.
void decode_ahead_then_check() {
  for (int k = 0; k < 3; ++k) load_sprite_file(400 + k, load_dir->file("good.png"), 0);
  load_sprite_file(404, load_dir->file("good.png"), 0);   // outside the range asked for
  decode_sprites_ahead(-3, 403);
  for (int k = 0; k < 3; ++k) {
    const plat::PicturePtr p = plat::find_picture(400 + k);
    ASSERT_TRUE(p);
    for (int wait = 0; wait < 5000 && !p->unpacked.load(); ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(p->unpacked.load()) << k;
    EXPECT_EQ(p->pixels()[kW + 1], colour_at(1, 1)) << k;
  }
  EXPECT_FALSE(plat::find_picture(404)->unpacked.load());
}

TEST(LoadSpriteFile, PicturesDecodedAheadNeedNoDraw) {
  test::TempDir dir;
  load_dir = &dir;
  dir.write("good.png", make_png(PNG_COLOR_TYPE_RGB, 8, false));
  driver::run_scripted({}, decode_ahead_then_check);
}

// A start-up picture decoded after a loader's pictures (a loading frame drawn while a
// level loads) goes into no block of theirs, where it would keep their memory after
// they are released.
void blocks_then_check() {
  load_sprite_file(30, load_dir->file("good.png"), 0);
  start_worker_thread([](int) {   // run inline, its pictures decoded as it ends
    for (int k = 0; k < kWorkerPictures; ++k) load_sprite_file(200 + k, load_dir->file("good.png"), 0);
  }, 0);
  constexpr uintptr_t kBlock = uintptr_t{2} << 20;
  const auto block = [](int n) {
    return reinterpret_cast<uintptr_t>(plat::find_picture(n)->pixels()) & ~(kBlock - 1);
  };
  const uintptr_t stays = block(30);
  for (int k = 0; k < kWorkerPictures; ++k) EXPECT_NE(block(200 + k), stays) << k;
}

TEST(PixelMemory, PicturesThatStayShareNoBlockWithALevelsPictures) {
  if (test_build::under_sanitizers) GTEST_SKIP() << "the sanitizer build keeps pictures on the heap";
  test::TempDir dir;
  load_dir = &dir;
  dir.write("good.png", make_png(PNG_COLOR_TYPE_RGB, 8, false));
  driver::run_scripted({}, blocks_then_check);
}

// A start-up picture lets go of its pixels and decodes them again, the same, at its next
// draw or decode ahead; a draw of it still waiting is made first. A decode ahead asked
// for before it let go is left out. A loader's picture keeps its pixels.
void expect_drawn_at_origin(int n) {
  fill_screen(0);
  blit_sprite(n, 0, 0);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) EXPECT_EQ(plat::back_buffer()[y * 800 + x], colour_at(x, y)) << x << "," << y;
}

void release_then_check() {
  load_sprite_file(40, load_dir->file("good.png"), 0);
  start_worker_thread([](int) { load_sprite_file(201, load_dir->file("good.png"), 0); }, 0);
  const plat::PicturePtr card = plat::find_picture(40), level = plat::find_picture(201);
  ASSERT_TRUE(card && level);
  fill_screen(0);
  blit_sprite(40, 0, 0);   // waits, pointing at the pixels
  release_sprite_pixels(40);
  EXPECT_FALSE(card->unpacked.load());
  EXPECT_EQ(card->px.capacity(), 0u);
  EXPECT_EQ(plat::back_buffer()[800 + 1], colour_at(1, 1));
  expect_drawn_at_origin(40);

  release_sprite_pixels(40);
  decode_sprites_ahead(40, 40);
  for (int wait = 0; wait < 5000 && !card->unpacked.load(); ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(card->unpacked.load());
  expect_drawn_at_origin(40);

  release_sprite_pixels(40);
  const uint32_t releases = card->releases.load();
  release_sprite_pixels(40);
  card->decode_unless_released_since(releases);
  EXPECT_FALSE(card->unpacked.load());

  release_sprite_pixels(201);
  EXPECT_TRUE(level->unpacked.load());
  expect_drawn_at_origin(201);
}

TEST(LoadSpriteFile, AStartUpPictureLetsGoOfItsPixelsAndDecodesThemAgain) {
  test::TempDir dir;
  load_dir = &dir;
  dir.write("good.png", make_png(PNG_COLOR_TYPE_RGB, 8, false));
  driver::run_scripted({}, release_then_check);
}

}  // namespace
