// One scripted-driver frame of a busy level: 1850 scenery draws of 100 x 100 pictures
// over a 7000 x 3000 world (most of them off-screen), 280 additive light draws, two
// 20-character ticker texts with background and 17 overlap tests.
#include "repeated.h"

#include <memory>
#include <random>
#include <vector>

#include "platform/driver.h"
#include "platform/internal.h"
#include "platform/platform.h"

namespace {

// One scenery draw: a picture number from 100 to 119, its place in the world, and whether it is
// drawn with the key colour left out.
struct Item {
  int picture, x, y;
  bool keyed;
};

// Set by each benchmark function only around its run_scripted call, because the entry functions
// loop on it and take no arguments.
benchmark::State* running = nullptr;

// The fixed seed makes the pixels the same in every run; OR-ing 0x010101 lifts every channel to at
// least 1, so only the chosen quarter of the pixels are black.
void put_picture(int n, int w, int h, uint32_t seed, bool texture) {
  auto p = std::make_shared<plat::Picture>();
  p->w = w;
  p->h = h;
  p->px.resize(static_cast<size_t>(w) * h);
  std::mt19937 rng(seed);
  // About a quarter of the pixels are the key colour black.
  for (uint32_t& v : p->px) v = rng() % 4 == 0 ? 0 : (rng() & 0xFFFFFF) | 0x010101;
  p->texture = texture;
  p->alpha_w = w;
  p->alpha_h = h;
  plat::store_picture(n, std::move(p));
}

void frame_entry() {
  for (int n = 100; n < 120; ++n) put_picture(n, 100, 100, n, false);
  put_picture(376, 24, 24, 376, true);
  make_alpha_sprite(376);
  put_picture(210, 100, 200, 210, false);   // the player
  put_picture(110, 50, 50, 110, false);     // a ball
  load_font_face(10, "Courier New", 8, 0, 0);

  // Seed 42 gives the same 1850 items and 280 lights every run; every second item (even i) is
  // keyed.
  std::mt19937 rng(42);
  std::vector<Item> scenery;
  for (int i = 0; i < 1850; ++i)
    scenery.push_back({100 + static_cast<int>(rng() % 20), static_cast<int>(rng() % 7000),
                       static_cast<int>(rng() % 3000), i % 2 == 0});
  std::vector<std::pair<int, int>> lights;
  for (int i = 0; i < 280; ++i) lights.push_back({static_cast<int>(rng() % 800), static_cast<int>(rng() % 600)});
  const Text ticker = "Vorsicht: Stromsperre im n\xE4" "chsten Gang! Achtung! ";
  // Items are drawn at their world place minus the scroll, so an item at (3500, 1300) lands at
  // (400, 100), and one at (200, 2900) lands at (-2900, 1700).
  const int scroll_x = 3100, scroll_y = 1200;
  int pos = 0, hits = 0;

  // Each benchmark iteration is one whole frame, from the present of the last one through the
  // overlap tests.
  for (auto _ : *running) {
    present_frame();
    fill_screen(0);
    for (const Item& it : scenery) {
      if (it.keyed) blit_sprite_keyed(it.picture, it.x - scroll_x, it.y - scroll_y);
      else blit_sprite(it.picture, it.x - scroll_x, it.y - scroll_y);
    }
    begin_alpha_pass();
    set_alpha_blend_factors(blend_source_alpha, blend_one);
    for (const auto& [x, y] : lights) draw_sprite_alpha(376, x + random_upto(15), y, 255);
    end_alpha_pass();
    begin_text_drawing();
    use_font(10);
    draw_text_with_background(100, 40, text_slice(ticker, pos, 20), pack_rgb(255, 200, 0), 0);
    draw_text_with_background(500, 40, text_slice(ticker, 1, 20), pack_rgb(0, 255, 0), 0);
    end_text_drawing();
    // Steps the ticker start as 0, 1, 2, ..., 20, 1, ..., because 20 % 20 + 1 is 1.
    pos = pos % 20 + 1;
    // The ball moves 7 right and 5 down per test, from (300, 200) to (412, 280). The answers are
    // summed into hits, which DoNotOptimize keeps, so the tests are not dropped.
    for (int t = 0; t < 17; ++t)
      hits += sprites_overlap_pixels(210, 325, 175, 110, 300 + t * 7, 200 + t * 5);
    blit_sprite_keyed(210, 325, 175);
  }
  benchmark::DoNotOptimize(hits);
}

void BM_ScriptedFrame(benchmark::State& state) {
  running = &state;
  driver::run_scripted({}, frame_entry);
  running = nullptr;
}
BENCHMARK(BM_ScriptedFrame)->Unit(benchmark::kMillisecond)->Apply(repeated);

// The lighting of a dark level: a full-screen near-black overlay at opacity 150 with
// normal blending, then 280 additive light cones of 56 x 190 (key black outside the
// cone) at opacities 0..100, some of them cut by the screen's edges.
void put_cone(int n) {
  auto p = std::make_shared<plat::Picture>();
  p->w = 56;
  p->h = 190;
  p->px.assign(56 * 190, 0);
  std::mt19937 rng(static_cast<uint32_t>(n));
  for (int y = 0; y < 190; ++y) {
    // The cone widens from 6 each side of column 28 at the top to 6 + 189 * 22 / 190 = 27 at the
    // bottom, so it covers columns 1 to 54 of 56.
    const int half = 6 + y * 22 / 190;
    for (int x = 28 - half; x < 28 + half; ++x)
      p->px[static_cast<size_t>(y) * 56 + x] = 0x303020 + (rng() & 0x3F3F3F);
  }
  p->texture = true;
  p->alpha_w = 56;
  p->alpha_h = 190;
  plat::store_picture(n, std::move(p));
  make_alpha_sprite(n);
}

void lighting_entry() {
  auto overlay = std::make_shared<plat::Picture>();
  overlay->w = 800;
  overlay->h = 600;
  overlay->px.assign(800 * 600, 0x010101);
  overlay->texture = true;
  overlay->alpha_w = 800;
  overlay->alpha_h = 600;
  plat::store_picture(34, std::move(overlay));
  make_alpha_sprite(34);
  put_cone(376);
  std::mt19937 rng(7);
  std::vector<std::pair<int, int>> cones;
  // x runs from -30 to 829 and y from -150 to 549, so some cones cross the screen's edges.
  for (int i = 0; i < 280; ++i)
    cones.push_back({static_cast<int>(rng() % 860) - 30, static_cast<int>(rng() % 700) - 150});
  for (auto _ : *running) {
    present_frame();
    fill_screen(pack_rgb(60, 70, 80));
    begin_alpha_pass();
    draw_sprite_alpha(34, 0, 0, 150);
    end_alpha_pass();
    begin_alpha_pass();
    set_alpha_blend_factors(blend_source_alpha, blend_one);
    // Each draw adds a small random offset and a random opacity from random_upto, so the blended
    // work changes from frame to frame.
    for (const auto& [x, y] : cones)
      draw_sprite_alpha(376, x + random_upto(2), y + random_upto(5), random_upto(100));
    end_alpha_pass();
  }
}

// Same pattern as BM_ScriptedFrame: running must be set before run_scripted calls lighting_entry.
void BM_DarkLevelLighting(benchmark::State& state) {
  running = &state;
  driver::run_scripted({}, lighting_entry);
  running = nullptr;
}
BENCHMARK(BM_DarkLevelLighting)->Unit(benchmark::kMillisecond)->Apply(repeated);

}  // namespace

BENCHMARK_MAIN();
