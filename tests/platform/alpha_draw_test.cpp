// Alpha draws against a plain per-pixel reference: both blend modes, every opacity
// class, pictures cut by each screen edge, drawn at other sizes, a key colour that is not
// black, widths that are no multiple of four, and a key colour changed between draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "helpers.h"
#include "platform/driver.h"
#include "platform/platform.h"

namespace {

uint32_t div255(uint32_t v) { return (v + 1 + (v >> 8)) >> 8; }

uint32_t channel(uint32_t v, int shift) { return (v >> shift) & 0xFF; }

// The reference: every screen pixel of the drawn rectangle, one at a time.
void reference_draw(std::vector<uint32_t>& screen, const plat::Picture& p, int w, int h, int x,
                    int y, int opacity, bool additive, uint32_t key) {
  const uint32_t a = static_cast<uint32_t>(std::clamp(opacity, 0, 255));
  if (a == 0) return;
  for (int64_t ty = 0; ty < h; ++ty) {
    for (int64_t tx = 0; tx < w; ++tx) {
      const int64_t sx = x + tx, sy = y + ty;
      if (sx < 0 || sy < 0 || sx >= 800 || sy >= 600) continue;
      const int64_t px = tx * ((int64_t{p.w} << 16) / w) >> 16;
      const int64_t py = ty * ((int64_t{p.h} << 16) / h) >> 16;
      const uint32_t s = p.px[static_cast<size_t>(py * p.w + px)];
      if (s == key) continue;
      uint32_t& d = screen[static_cast<size_t>(sy * 800 + sx)];
      uint32_t out = 0;
      for (int shift : {16, 8, 0}) {
        uint32_t v;
        if (additive) v = std::min<uint32_t>(255, channel(d, shift) + div255(channel(s, shift) * a));
        else if (a == 255) v = channel(s, shift);
        else v = div255(channel(s, shift) * a + channel(d, shift) * (255 - a));
        out |= v << shift;
      }
      d = out;
    }
  }
}

struct Draw {
  int picture, w, h, x, y, opacity;
  bool additive;
};

std::vector<uint32_t> expected;
std::vector<uint32_t> got;
std::vector<Draw> draws;

std::shared_ptr<plat::Picture> random_picture(int n, int w, int h, uint32_t key, uint32_t seed) {
  auto p = std::make_shared<plat::Picture>();
  p->w = w;
  p->h = h;
  std::mt19937 rng(seed);
  for (int i = 0; i < w * h; ++i) p->px.push_back(rng() % 3 == 0 ? key : rng() & 0xFFFFFF);
  // Whole rows of key pixels, and rows keyed only at their ends.
  for (int x = 0; x < w; ++x) p->px[static_cast<size_t>(x)] = key;
  if (h > 2) {
    p->px[static_cast<size_t>(w)] = key;
    p->px[static_cast<size_t>(2 * w - 1)] = key;
  }
  p->texture = true;
  p->alpha_w = w;
  p->alpha_h = h;
  plat::store_picture(n, p);
  make_alpha_sprite(n);
  return p;
}

void alpha_entry() {
  const uint32_t magenta = 0xFF64FF;
  auto cone = random_picture(20, 57, 33, 0, 1);
  auto odd = random_picture(21, 13, 7, magenta, 2);
  set_sprite_key_color(21, pack_rgb(255, 100, 255));
  auto full = random_picture(22, 800, 600, 0, 3);
  present_frame();

  std::mt19937 rng(99);
  std::vector<uint32_t> screen(800 * 600);
  for (uint32_t& v : screen) v = rng() & 0xFFFFFF;
  uint32_t* back = plat::back_buffer();
  std::copy(screen.begin(), screen.end(), back);

  const int opacities[] = {0, 1, 77, 128, 150, 254, 255, 300, -5};
  const int positions[][2] = {{100, 100}, {-20, 50}, {780, 300}, {400, -10}, {300, 590},
                              {-40, -20}, {790, 595}, {3, 4}};
  for (bool additive : {true, false}) {
    for (int op : opacities) {
      for (const auto& pos : positions) {
        draws.push_back({20, 57, 33, pos[0], pos[1], op, additive});
        draws.push_back({21, 13, 7, pos[0] + 5, pos[1] + 3, op, additive});
        draws.push_back({20, 90, 21, pos[0], pos[1], op, additive});   // drawn larger and flatter
        draws.push_back({21, 6, 15, pos[0], pos[1], op, additive});    // narrower and taller
      }
    }
    draws.push_back({22, 800, 600, 0, 0, 150, additive});
  }
  for (const Draw& d : draws) {
    if (d.additive) {
      begin_alpha_pass();
      set_alpha_blend_factors(blend_source_alpha, blend_one);
    } else {
      begin_alpha_pass();
    }
    const plat::Picture& p = d.picture == 20 ? *cone : d.picture == 21 ? *odd : *full;
    resize_alpha_sprite(d.picture, d.w, d.h);
    draw_sprite_alpha(d.picture, d.x, d.y, d.opacity);
    reference_draw(screen, p, d.w, d.h, d.x, d.y, d.opacity, d.additive, p.key.load());
    end_alpha_pass();
  }
  // A new key colour after draws with the old one.
  set_sprite_key_color(20, pack_rgb(0, 0, 0) + 1);
  resize_alpha_sprite(20, 57, 33);
  begin_alpha_pass();
  draw_sprite_alpha(20, 200, 200, 99);
  reference_draw(screen, *cone, 57, 33, 200, 200, 99, false, cone->key.load());
  end_alpha_pass();

  expected = screen;
  got.assign(back, back + 800 * 600);
}

TEST(AlphaDrawing, MatchesAPlainPerPixelReference) {
  // With the eight-pixel rows where the processor has them, and with the four-pixel ones.
  const bool wide = plat::wide_rows;
  for (bool use_wide : {wide, false}) {
    plat::wide_rows = use_wide;
    draws.clear();
    driver::run_scripted({}, alpha_entry);
    ASSERT_EQ(got.size(), expected.size());
    size_t wrong = 0, first = 0;
    for (size_t i = 0; i < got.size(); ++i)
      if (got[i] != expected[i] && wrong++ == 0) first = i;
    EXPECT_EQ(wrong, 0u) << (use_wide ? "wide rows" : "narrow rows") << ": first at x " << first % 800
                         << " y " << first / 800 << ": got " << std::hex << got[first] << " expected "
                         << expected[first];
  }
  plat::wide_rows = wide;
}

}  // namespace
