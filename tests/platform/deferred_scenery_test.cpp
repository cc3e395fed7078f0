// Opaque and keyed draws after fill_screen wait in a list, and a full-screen overlay of
// one colour is folded into them. Each case draws a sequence of operations and compares
// the back buffer with the same operations made one pixel at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "helpers.h"
#include "platform/platform.h"

namespace {

// Divides by 255 through shifts, e.g. 255 * 255 = 65025 gives (65025 + 1 + 254) >> 8 = 255, and
// 254 gives 0.
uint32_t div255(uint32_t v) { return (v + 1 + (v >> 8)) >> 8; }

// The reference screen and the operations on it.
struct Model {
  // The reference screen: 800 by 600 pixels, row by row (index y * 800 + x), all zero at the
  // start.
  std::vector<uint32_t> px = std::vector<uint32_t>(800 * 600, 0);
  void fill(uint32_t v) { std::fill(px.begin(), px.end(), v); }
  // Copies every picture pixel that lands on the screen; with keyed, pixels equal to key are
  // skipped.
  void blit(const plat::Picture& p, int x, int y, bool keyed, uint32_t key) {
    for (int j = 0; j < p.h; ++j)
      for (int i = 0; i < p.w; ++i) {
        const int sx = x + i, sy = y + j;
        const uint32_t v = p.px[static_cast<size_t>(j) * p.w + i];
        if (sx < 0 || sy < 0 || sx >= 800 || sy >= 600 || (keyed && v == key)) continue;
        px[static_cast<size_t>(sy) * 800 + sx] = v;
      }
  }
  // Normal or additive blending at opacity a, key pixels skipped.
  void alpha(const plat::Picture& p, int x, int y, uint32_t a, bool additive, uint32_t key) {
    // Unlike blit, key pixels are skipped here whether or not the draw is keyed.
    for (int j = 0; j < p.h; ++j)
      for (int i = 0; i < p.w; ++i) {
        const int sx = x + i, sy = y + j;
        const uint32_t s = p.px[static_cast<size_t>(j) * p.w + i];
        if (sx < 0 || sy < 0 || sx >= 800 || sy >= 600 || s == key) continue;
        uint32_t& d = px[static_cast<size_t>(sy) * 800 + sx];
        uint32_t out = 0;
        for (int shift : {16, 8, 0}) {
          const uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
          // E.g. additive, d = 250, s = 100, a = 150: div255(15000) = 58, and 250 + 58 = 308 is
          // clamped to 255.
          const uint32_t v = additive ? std::min<uint32_t>(255, dc + div255(sc * a))
                                      : div255(sc * a + dc * (255 - a));
          out |= v << shift;
        }
        d = out;
      }
  }
};

// The one colour of the full-screen overlay picture 34.
constexpr uint32_t kDark = 0x010101;

// Makes each operation on the platform and on the model in the same order, so the back buffer and
// model.px can be compared pixel by pixel.
struct Scene {
  Model model;
  std::shared_ptr<plat::Picture> picture(int n) const { return plat::find_picture(n); }
  void fill(uint32_t v) {
    fill_screen(pack_rgb(v >> 16, (v >> 8) & 0xFF, v & 0xFF));
    model.fill(v);
  }
  void blit(int n, int x, int y, bool keyed) {
    if (keyed) blit_sprite_keyed(n, x, y);
    else blit_sprite(n, x, y);
    // The key is read as it is at this draw, so a key changed later does not alter what the model
    // drew before.
    model.blit(*picture(n), x, y, keyed, picture(n)->key.load());
  }
  void alpha(int n, int x, int y, int a, bool additive) {
    begin_alpha_pass();
    if (additive) set_alpha_blend_factors(5, 2);
    draw_sprite_alpha(n, x, y, a);
    end_alpha_pass();
    // The model takes the opacity unclamped; the cases only pass values from 0 to 255.
    model.alpha(*picture(n), x, y, static_cast<uint32_t>(a), additive, picture(n)->key.load());
  }
  // Opaque and keyed pictures over the whole screen, cut by every edge.
  void scenery() {
    // Pictures 30 to 33 in turn, odd k keyed; x runs over -60..839 and y over -60..639, so draws
    // cross every edge, e.g. k = 1 puts picture 31 keyed at (37, -7).
    for (int k = 0; k < 40; ++k) {
      const int n = 30 + k % 4;
      blit(n, (k * 97) % 900 - 60, (k * 53) % 700 - 60, k % 2 == 1);
    }
  }
};

void random_picture(int n, int w, int h, uint32_t seed, bool texture = false) {
  // A fixed seed gives the same picture in every case.
  std::mt19937 rng(seed);
  std::vector<std::string> rows(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '.'));
  for (std::string& r : rows)
    for (char& c : r) c = ".rgbwmx"[rng() % 7];
  test::put_picture(n, rows, texture);
}

struct Case {
  const char* name;
  std::function<void(Scene&)> draw;
};

// The most common frame: scenery over a fill, then one overlay of picture n at x.
std::function<void(Scene&)> overlaid(int n, int x, int a, bool additive, uint32_t fill = 0) {
  // Fill, then scenery, then the overlay at row 0, the order a frame draws in.
  return [=](Scene& s) {
    s.fill(fill);
    s.scenery();
    s.alpha(n, x, 0, a, additive);
  };
}

TEST(DeferredScenery, GivesThePixelsOfDrawsMadeAtOnce) {
  const Case cases[] = {
      {"the darkness over opaque and keyed scenery", overlaid(34, 0, 150, false)},
      {"a coloured fill and a fully opaque darkness", overlaid(34, 0, 255, false, 0x203040)},
      {"two frames at two opacities, then the first again",
       [](Scene& s) {
         // The third frame repeats the first opacity after a different one in between.
         for (int a : {150, 90, 150}) overlaid(34, 0, a, false)(s);
       }},
      {"twenty frames of one darkness: the copies made over them, then drawn from",
       [](Scene& s) {
         for (int frame = 0; frame < 20; ++frame) overlaid(34, 0, 150, false)(s);
       }},
      {"an overlay one pixel short of the screen", overlaid(34, 1, 150, false)},
      {"an overlay of two colours", overlaid(35, 0, 150, false)},
      {"an overlay of the key colour draws nothing", overlaid(36, 0, 150, false)},
      {"an additive overlay", overlaid(34, 0, 150, true)},
      {"draws after the overlay and a second overlay",
       [](Scene& s) {
         overlaid(34, 0, 150, false)(s);
         s.blit(31, 100, 100, true);
         s.alpha(20, 300, 200, 90, true);
         s.alpha(34, 0, 0, 60, false);
       }},
      {"a key colour changed after a keyed draw",
       [](Scene& s) {
         s.fill(0);
         s.blit(31, 10, 10, true);
         set_sprite_key_color(31, pack_rgb(255, 0, 0));
         s.blit(31, 200, 10, true);
         s.alpha(34, 0, 0, 150, false);
         set_sprite_key_color(31, 0);
       }},
      {"a picture replaced after its draw",
       [](Scene& s) {
         s.fill(0);
         s.blit(40, 50, 50, false);
         test::put_solid(40, 30, 30, 0x00FF00);
         s.blit(40, 400, 50, false);
         s.alpha(34, 0, 0, 150, false);
       }},
      {"a fill with nothing drawn over it",
       [](Scene& s) {
         s.fill(0x102030);
         s.alpha(34, 0, 0, 150, false);
       }},
      {"a later fill covers what was drawn",
       [](Scene& s) {
         s.fill(0);
         s.scenery();
         s.fill(0x405060);
         s.blit(32, 0, 0, false);
       }},
  };
  // Each case runs with the processor's row width and again with narrow rows; the setting is put
  // back at the end.
  const bool wide = plat::wide_rows;
  for (bool use_wide : {wide, false})
  for (const Case& c : cases) {
    plat::wide_rows = use_wide;
    // All pictures are made again before each case, since cases replace picture 40 and change the
    // key of 31; e.g. n = 30 gives a 230 by 120 picture.
    for (int n = 30; n < 34; ++n) random_picture(n, 20 + n * 7, 30 + n * 3, static_cast<uint32_t>(n));
    random_picture(20, 57, 33, 20, true);
    make_alpha_sprite(20);
    // Pictures 34 to 36 are full-screen and made into alpha sprites, as the overlays need.
    test::put_solid(34, 800, 600, kDark, true);
    make_alpha_sprite(34);
    random_picture(35, 800, 600, 35, true);
    make_alpha_sprite(35);
    test::put_solid(36, 800, 600, 0, true);
    make_alpha_sprite(36);
    test::put_solid(40, 30, 30, 0xFF0000);
    Scene s;
    c.draw(s);
    const uint32_t* got = plat::back_buffer();
    size_t wrong = 0, first = 0;
    // Counts the differing pixels and keeps the index of the first one for the message.
    for (size_t i = 0; i < s.model.px.size(); ++i)
      if (got[i] != s.model.px[i] && wrong++ == 0) first = i;
    EXPECT_EQ(wrong, 0u) << c.name << (use_wide ? ", wide rows" : ", narrow rows") << ": first at ("
                         << first % 800 << ", " << first / 800 << ")";
  }
  plat::wide_rows = wide;
  // The pictures stored by the cases are removed so they do not remain for other tests.
  plat::clear_pictures();
}

}  // namespace
