// The world drawing in the play loop: scenery order, door and lever items, the lamp
// flicker's random numbers, tickers, and the tension music.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/tension_music.h"
#include "engine/world_draw.h"
#include "world_fixture.h"

namespace {

using wfx::history;
using wfx::vars;

// Checks how the play loop draws the world: scenery order and keyed drawing, door items choosing
// their picture from flags, lever items showing the session's lever picture entries, the lamp
// flicker compared pixel for pixel with a hand-written reference program on the same seed, ticker
// timing and drawing, the tension music crossfade, and lighting entries handed to drawing hooks.
// The helpers build SceneryItem values, and pixel_drawn_by runs a setup until one frame has drawn
// and reads one pixel from the scripted driver's screen. A pixel read in frame n's callback shows
// what frame n - 1 drew, so reads are taken one frame later.
SceneryItem fixed(int32_t picture, int32_t x, int32_t y, DrawMode mode = DrawMode::opaque) {
  SceneryItem item;
  item.kind = SceneryKind::fixed;
  item.picture = picture;
  item.x = x;
  item.y = y;
  item.mode = mode;
  return item;
}

// A door draws keyed, with door_open as its picture and door_closed as its closed picture; the
// flags are stored in order, each one counted in flag_count.
SceneryItem door(std::initializer_list<const int32_t*> flags, int32_t x, int32_t y) {
  SceneryItem item;
  item.kind = SceneryKind::door;
  item.picture = wfx::door_open;
  item.closed_picture = wfx::door_closed;
  for (const int32_t* f : flags) item.flags[item.flag_count++] = f;
  item.x = x;
  item.y = y;
  item.mode = DrawMode::keyed;
  return item;
}

// A lever item stores the lever id in picture; the drawing then shows that lever's entry in the
// session picture table, as LeverItemsShowTheLeverPicture checks.
SceneryItem lever(int32_t id, int32_t x, int32_t y) {
  SceneryItem item;
  item.kind = SceneryKind::lever;
  item.picture = id;
  item.x = x;
  item.y = y;
  item.mode = DrawMode::keyed;
  return item;
}

// The pixel at screen (x, y) as frame `frame` drew it.
uint32_t pixel_drawn_by(wfx::Setup& setup, int64_t frame, int x, int y) {
  // This replaces any on_frame the setup had. Returning false in frame + 1, after the read, ends
  // the run.
  uint32_t out = 0;
  setup.on_frame = [&, frame, x, y](int64_t n) {
    if (n == frame + 1) {
      out = driver::scripted_pixel(x, y);
      return false;
    }
    return true;
  };
  wfx::run(setup);
  return out;
}

// The scroll is (800, 1575): world (1000, 1600) is screen (200, 25).
constexpr int32_t wx = 1000, wy = 1600;
// World (1050, 1650) lies 50 pixels inside a 100 x 100 tile drawn at (1000, 1600), which covers
// screen x 200..299 and y 25..124.
constexpr int sx = 250, sy = 75;   // inside both 100 x 100 tiles

TEST(Scenery, LaterItemsCoverEarlierOnes) {
  struct Case {
    std::vector<SceneryItem> items;
    uint32_t seen;
  };
  // A keyed tile_a at wx + 60 starts at screen x 260 and misses x 250, so tile_b shows; at wx + 40
  // it covers x 240..339 and its pixel there hides tile_b.
  const Case cases[] = {
      {{fixed(wfx::tile_a, wx, wy), fixed(wfx::tile_b, wx, wy)}, wfx::tile_b_colour},
      {{fixed(wfx::tile_b, wx, wy), fixed(wfx::tile_a, wx, wy)}, wfx::tile_a_colour},
      {{fixed(wfx::tile_b, wx, wy), fixed(wfx::tile_a, wx + 60, wy, DrawMode::keyed)},
       wfx::tile_b_colour},
      {{fixed(wfx::tile_b, wx, wy), fixed(wfx::tile_a, wx + 40, wy, DrawMode::keyed)},
       wfx::tile_a_colour},
  };
  for (const Case& c : cases) {
    wfx::Setup setup;
    setup.scenery = c.items;
    // The darkness (RGB 1,1,1 at 150) dims the scenery a little.
    const uint32_t p = pixel_drawn_by(setup, 0, sx, sy);
    const auto channel = [](uint32_t v, int shift) { return static_cast<int>((v >> shift) & 0xFF); };
    // Each channel is expected at 105/255 of the item's colour, within 2. Example: a channel of
    // 200 gives 200 * 105 / 255 = 82.
    for (int shift : {0, 8, 16})
      EXPECT_NEAR(channel(p, shift), channel(c.seen, shift) * 105 / 255, 2) << std::hex << p;
  }
}

TEST(Scenery, DoorItemsShowOpenOnlyWhenEveryFlagIsOne) {
  struct Case {
    int32_t a, b;
    bool open;
  };
  // {2, 1} shows that a flag must be exactly 1; any other value draws the closed picture.
  const Case cases[] = {{1, 1, true}, {1, 0, false}, {0, 1, false}, {0, 0, false}, {2, 1, false}};
  for (const Case& c : cases) {
    wfx::Setup setup;
    setup.scenery = {door({&vars.flag[0], &vars.flag[1]}, wx, wy)};
    setup.start_values = [&c] {
      vars.flag[0] = c.a;
      vars.flag[1] = c.b;
    };
    // Each result is compared with a plain fixed item of the expected picture drawn through the
    // same loop, so the darkness affects both equally.
    const uint32_t open_seen = pixel_drawn_by(setup, 0, sx, sy);
    wfx::Setup reference_open;
    reference_open.scenery = {fixed(wfx::door_open, wx, wy)};
    wfx::Setup reference_closed;
    reference_closed.scenery = {fixed(wfx::door_closed, wx, wy)};
    const uint32_t expected = pixel_drawn_by(c.open ? reference_open : reference_closed, 0, sx, sy);
    EXPECT_EQ(open_seen, expected) << c.a << c.b;
  }
}

TEST(Scenery, DoorShowsAFlagChangeFromTheNextFrame) {
  wfx::Setup setup;
  setup.scenery = {door({&vars.flag[0]}, wx, wy)};
  std::vector<uint32_t> seen;
  setup.on_frame = [&](int64_t n) {
    if (n > 0) seen.push_back(driver::scripted_pixel(sx, sy));
    // seen[k] is what frame k drew. The flag is written in frame 5's callback, before frame 5
    // draws, so seen[5] is the first open picture.
    if (n == 5) vars.flag[0] = 1;   // before frame 5 draws
    return n < 8;
  };
  wfx::run(setup);
  EXPECT_EQ(seen[3], seen[0]);
  EXPECT_NE(seen[5], seen[3]);   // frame 5 drew it open
  EXPECT_EQ(seen[6], seen[5]);
}

TEST(Scenery, LeverItemsShowTheLeverPicture) {
  struct Case {
    int32_t id;
    int32_t picture;   // set in the lever's picture entry
    uint32_t colour;
  };
  const Case cases[] = {{3, 403, wfx::lever_rest_colour},   {3, 206, wfx::lever_right_colour},
                        {3, 207, wfx::lever_left_colour},   {102, 199, wfx::save_rest_colour},
                        {102, 197, wfx::save_right_colour}, {102, 198, wfx::save_left_colour}};
  for (const Case& c : cases) {
    wfx::Setup setup;
    setup.scenery = {lever(c.id, wx, wy)};
    setup.before_play = [&c] {
      // Ids up to 20 index lever_sprite from 1; higher ids index save_lever_sprite from 101.
      if (c.id <= 20) session.lever_sprite[c.id - 1] = c.picture;
      else session.save_lever_sprite[c.id - 101] = c.picture;
    };
    wfx::Setup reference;
    reference.scenery = {fixed(c.picture, wx, wy)};
    // Screen (220, 50) lies inside an item drawn at world (1000, 1600), which appears at screen
    // (200, 25).
    EXPECT_EQ(pixel_drawn_by(setup, 0, 220, 50), pixel_drawn_by(reference, 0, 220, 50)) << c.id;
  }
}

// Draws the darkness and one lamp row exactly as the lighting pass is described, from
// the same seeded random numbers, for comparison with the play loop.
const LampRow reference_row{1700, {900, 1000, 1480}};
// A global, because reference_entry and the config callback capture nothing.
std::vector<uint32_t> reference_pixels;

// Each frame draws the darkness picture at alpha 150 over the screen, then the cones added with
// source-alpha and one blending.
void reference_entry() {
  open_fullscreen(800, 600, 32, "reference");
  load_sprite_file(34, "Grafiken\\34.png", 1);
  make_alpha_sprite(34);
  load_sprite_file(376, "Grafiken\\376.png", 1);
  make_alpha_sprite(376);
  for (int frame = 0; frame < 4; ++frame) {
    present_frame();
    fill_screen(0);
    begin_alpha_pass();
    draw_sprite_alpha(34, 0, 0, 150);
    end_alpha_pass();
    begin_alpha_pass();
    set_alpha_blend_factors(blend_source_alpha, blend_one);
    // Random numbers are drawn in a fixed order: for each of 5 passes, each lamp and both cones (x
    // - 2 and x + 15), first the alpha, then dy, then dx. Any extra or reordered random_upto call
    // in the engine would shift every later value and break the pixel match.
    for (int pass = 1; pass <= 5; ++pass)
      for (int32_t x : reference_row.lamps)
        for (int32_t cone_x : {x - 2, x + 15}) {
          const int alpha = random_upto(100);
          const int dy = random_upto(5);
          const int dx = random_upto(2);
          // World positions become screen positions by subtracting the scroll (800, 1575).
          draw_sprite_alpha(376, cone_x + dx - 800, reference_row.y - 10 + dy - 1575, alpha);
        }
    end_alpha_pass();
  }
}

std::vector<uint32_t> region(int x0, int y0, int x1, int y1) {
  std::vector<uint32_t> out;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) out.push_back(driver::scripted_pixel(x, y));
  return out;
}

TEST(Lighting, LampFlickerTakesItsRandomNumbersInOrder) {
  // The cones lie left of the player (x 325..424) and right of it; compare the left.
  driver::ScriptedConfig config;
  config.data_dir = wfx::data_dir();
  config.seed = 77;
  config.on_frame = [](int64_t n) {
    // Both runs read the same region in frame 3's callback, so the same frames of flicker have
    // drawn.
    if (n == 3) reference_pixels = region(60, 100, 320, 320);
    return n < 3;
  };
  driver::run_scripted(config, reference_entry);
  ASSERT_FALSE(reference_pixels.empty());

  wfx::Setup setup;
  setup.seed = 77;
  setup.lighting = {reference_row};
  std::vector<uint32_t> played;
  int32_t glow_after = 0;
  setup.on_frame = [&](int64_t n) {
    if (n == 3) {
      played = region(60, 100, 320, 320);
      glow_after = session.glow_pass;
      return false;
    }
    return true;
  };
  wfx::run(setup);
  EXPECT_TRUE(played == reference_pixels);
  // The engine's glow pass counter is expected to read 6 at that point.
  EXPECT_EQ(glow_after, 6);
  // The cones are really there: lit pixels in the region.
  EXPECT_GT(std::count_if(played.begin(), played.end(), [](uint32_t p) { return (p >> 16) > 40; }), 100);
}

TEST(Lighting, TickerWindowsAdvanceEveryFrameAlsoWhilePaused) {
  // With a 20-character window the last start is the length minus 20: 12 for this text and 5 for
  // the second.
  wfx::ticker_text[0] = "   ABCDEFGHIJKLMNOPQRSTUVWXYZ   ";   // length 32: last window 12
  wfx::ticker_text[1] = std::string(25, '*');                  // length 25: last window 5
  const Ticker first = wfx::ticker(0, 900, 1600, pack_rgb(255, 200, 0));
  const Ticker second = wfx::ticker(1, 900, 1650, pack_rgb(255, 200, 0));
  wfx::Setup setup;
  setup.lighting = {first, LampRow{1700, {1400}}, second};
  setup.on_frame = [](int64_t n) {
    if (n == 100) wfx::press(KEY_P);
    // This release turns the pause on for the rest of the run, so the periodicity checks below
    // also cover paused frames.
    if (n == 102) wfx::release(KEY_P);
    return true;
  };
  setup.max_frames = 400;
  wfx::run(setup);

  // How long each window start stands, in order, for the first ticker.
  std::vector<std::pair<int32_t, int>> runs;
  for (const wfx::Snapshot& s : history) {
    const int32_t pos = s.vars.ticker_pos[0];
    if (!runs.empty() && runs.back().first == pos) ++runs.back().second;
    else runs.push_back({pos, 1});
  }
  ASSERT_GT(runs.size(), 30u);
  // The start 0 stands 5 frames in the first cycle and 6 afterwards, each other start stands 6,
  // and the last start stands one frame; a cycle is 6 * 12 + 1 = 73 frames.
  EXPECT_EQ(runs[0], std::make_pair(0, 5));    // the first cycle's start
  EXPECT_EQ(runs[1], std::make_pair(1, 6));
  EXPECT_EQ(runs[11], std::make_pair(11, 6));
  EXPECT_EQ(runs[12], std::make_pair(12, 1));  // the last window, one frame
  EXPECT_EQ(runs[13], std::make_pair(0, 6));
  EXPECT_EQ(runs[14], std::make_pair(1, 6));
  const int cycle = 6 * (32 - 20) + 1;
  for (size_t k = 5; k + cycle < history.size(); ++k)
    ASSERT_EQ(history[k].vars.ticker_pos[0], history[k + cycle].vars.ticker_pos[0]) << k;
  // The second ticker of the same list advances too (with its own text length).
  const int cycle_b = 6 * (25 - 20) + 1;
  for (size_t k = 5; k + cycle_b < history.size(); ++k)
    ASSERT_EQ(history[k].vars.ticker_pos[1], history[k + cycle_b].vars.ticker_pos[1]) << k;
  // Positions 0 and 1 show the same 20 characters.
  EXPECT_EQ(text_slice(wfx::ticker_text[0], 0, 20), text_slice(wfx::ticker_text[0], 1, 20));
}

TEST(Lighting, TickerDrawsItsWindowOverABlackBackground) {
  wfx::ticker_text[0] = std::string(40, 'M');
  const Ticker t = wfx::ticker(0, 900, 1600, pack_rgb(255, 200, 0));
  wfx::Setup setup;
  setup.scenery = {fixed(wfx::tile_b, 900, 1600)};
  setup.lighting = {t};
  std::vector<uint32_t> area;
  setup.on_frame = [&](int64_t n) {
    if (n == 2) {
      // The ticker at world (900, 1600) appears at screen (100, 25), so this band covers its first
      // text row.
      area = region(100, 25, 160, 35);
      return false;
    }
    return true;
  };
  wfx::run(setup);
  // Lit pixels have a strong red and a weak blue channel, as the ticker colour (255, 200, 0) has;
  // black pixels are exactly 0.
  const auto lit = std::count_if(area.begin(), area.end(), [](uint32_t p) {
    return ((p >> 16) & 0xFF) > 128 && (p & 0xFF) < 64;
  });
  const auto black = std::count(area.begin(), area.end(), 0u);
  EXPECT_GT(lit, 10);
  EXPECT_GT(black, 10);   // the cells' background covers the green tile
}

TEST(TensionMusic, CrossfadesInAHundredFramesEachWay) {
  wfx::Setup setup;
  setup.hooks.after_falls = update_tension_music;
  constexpr int64_t F = 10, G = 150;
  setup.on_frame = [](int64_t n) {
    // In frame F: start loop 103 at volume 0, set 102 to 99 and 103 to 1, move to state 2. Each
    // later frame raises the volume by one until 100 at F + 99, where 102 goes to 0; after that no
    // sound operations follow.
    if (n == F) tension_music.music_state = 1;
    // State 3 lowers the volume by one per frame: 99 in G, 0 in G + 99; in G + 100 it halts 103
    // and returns to state 0.
    if (n == G) tension_music.music_state = 3;
    if (n == G + 130) tension_music.music_state = 3;   // with the volume at 0
    return true;
  };
  setup.max_frames = G + 140;
  wfx::run(setup);

  const std::vector<std::string> start = {"start 103 loop", "volume 103 0", "volume 102 99",
                                          "volume 103 1"};
  EXPECT_EQ(history[F].sounds, start);
  EXPECT_EQ(history[F].music_state, 2);
  EXPECT_EQ(history[F].tension_volume, 1);
  EXPECT_EQ(history[F + 98].tension_volume, 99);
  EXPECT_EQ(history[F + 99].tension_volume, 100);
  EXPECT_EQ(history[F + 99].sounds, (std::vector<std::string>{"volume 102 0", "volume 103 100"}));
  EXPECT_TRUE(history[F + 100].sounds.empty());
  EXPECT_EQ(history[F + 100].music_state, 2);

  EXPECT_EQ(history[G].tension_volume, 99);
  EXPECT_EQ(history[G].sounds, (std::vector<std::string>{"volume 102 1", "volume 103 99"}));
  EXPECT_EQ(history[G + 98].tension_volume, 1);
  EXPECT_EQ(history[G + 99].tension_volume, 0);
  EXPECT_EQ(history[G + 99].music_state, 3);
  EXPECT_EQ(history[G + 100].music_state, 0);
  EXPECT_EQ(history[G + 100].sounds, (std::vector<std::string>{"halt 103"}));
  // State 3 at volume 0: halted and back to 0 in one frame.
  EXPECT_EQ(history[G + 130].music_state, 0);
  EXPECT_EQ(history[G + 130].sounds, (std::vector<std::string>{"halt 103"}));
}

TEST(TensionMusic, PauseHoldsTheCrossfadeAndADeathFadesItBack) {
  wfx::Setup setup;
  setup.hooks.after_falls = update_tension_music;
  const Barrier barrier[] = {{1150, 1750, &vars.barrier_on[1]}};
  setup.barriers = barrier;
  setup.on_frame = [](int64_t n) {
    if (n == 5) tension_music.music_state = 1;
    // The pause turns on with the release in 30 and off with the release in 80. The volume rises
    // from 1 in frame 5 to 26 in frame 30, holds there through 80, and reaches 27 in 81.
    if (n == 28) wfx::press(KEY_P);
    if (n == 30 || n == 80) wfx::release(KEY_P);
    if (n == 78) wfx::press(KEY_P);
    // Turning on the barrier at world (1150, 1750) kills the player.
    if (n == 100) vars.barrier_on[1] = 1;   // a death
    return true;
  };
  setup.max_frames = 240;
  wfx::run(setup);
  EXPECT_EQ(history[30].tension_volume, 26);
  EXPECT_EQ(history[79].tension_volume, 26);
  EXPECT_EQ(history[81].tension_volume, 27);
  // Hit in frame 100; the fade-back starts with the death sound in frame 101.
  EXPECT_EQ(history[101].music_state, 3);
  const int32_t at_death = history[100].tension_volume;
  // From state 3 in 101 the volume drops by one per frame from its value in 100, V: V - 1 in 101
  // and 0 in 101 + V - 1. Example: V = 60 gives 0 in frame 160 and state 0 in 161.
  EXPECT_EQ(history[101 + at_death - 1].tension_volume, 0);
  EXPECT_EQ(history[101 + at_death].music_state, 0);
}

TEST(Screenshots, FixtureWithLampsTickerBallAndBarrier) {
  const std::filesystem::path dir = std::filesystem::path(MORVASK_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(dir);
  wfx::ticker_text[0] = "      Achtung: Hochspannung!      ";
  // The screen shows world x 800..1599, y 1575..2174.
  const Ticker t = wfx::ticker(0, 1305, 1655, pack_rgb(255, 160, 0));
  const HazardBall balls[] = {HazardBall::swinging(0, 1400, 150, 1800, 40)};
  const Barrier barriers[] = {{1250, 1725, &vars.barrier_on[1]}};
  wfx::Setup setup;
  setup.balls = balls;
  setup.barriers = barriers;
  setup.angle_steps[0] = 0.05f;
  setup.angle_step_count = 1;
  // tile_a fills world y 1575..1949 across the screen width; a row of tile_b lies at y 1950.
  for (int x = 800; x < 1600; x += 100)
    for (int y = 1575; y < 1950; y += 100) setup.scenery.push_back(fixed(wfx::tile_a, x, y));
  for (int x = 800; x < 1600; x += 100) setup.scenery.push_back(fixed(wfx::tile_b, x, 1950));
  setup.scenery.push_back(door({&vars.flag[0]}, 900, 1750));
  setup.scenery.push_back(lever(1, 1050, 1850));
  setup.scenery.push_back(fixed(209, 1300, 1650, DrawMode::keyed));
  for (int x : {950, 1200, 1450}) setup.scenery.push_back(fixed(375, x, 1600, DrawMode::keyed));
  setup.lighting = {LampRow{1600, {950, 1200, 1450}}, t};
  setup.start_values = [] { vars.barrier_on[1] = 1; };
  const std::string shot = (dir / "world_fixture.png").string();
  // The screenshot is taken in frame 20, and max_frames 21 lets that frame run.
  setup.shots = {{20, shot}};
  setup.max_frames = 21;
  wfx::run(setup);
  EXPECT_TRUE(std::filesystem::exists(shot));
}

}  // namespace

namespace {

std::vector<std::string> lighting_calls;

// Besides recording the call, it blits tile_b at the light's screen position, so the test can tell
// whether the drawer runs after the darkness.
void record_status_light(const StatusLight& light) {
  lighting_calls.push_back("status " + std::to_string(light.x));
  blit_sprite(wfx::tile_b, light.x - player.scroll_x, light.y - player.scroll_y);
}
void record_alarm_lamps(const AlarmLamps& lamps) {
  lighting_calls.push_back("alarm " + std::to_string(lamps.y));
}

TEST(Lighting, LevelKindsAreDrawnByTheirDrawersInListOrderAlsoWhilePaused) {
  lighting_calls.clear();
  StatusLight light;
  light.x = 1000;
  light.y = 1600;
  // The flag needs a bound variable; its value is not checked here.
  light.flag = VarRef{"ticker_0_pos"};   // any bound variable
  wfx::Setup setup;
  setup.hooks.draw_status_light = record_status_light;
  setup.hooks.draw_alarm_lamps = record_alarm_lamps;
  setup.lighting = {AlarmLamps{1700, {1000}}, light, AlarmLamps{1800, {1000}}};
  std::vector<size_t> calls_before;
  uint32_t drawn = 0;
  setup.on_frame = [&](int64_t n) {
    calls_before.push_back(lighting_calls.size());
    if (n == 2) wfx::press(KEY_P);
    if (n == 4) wfx::release(KEY_P);
    if (n == 2) drawn = driver::scripted_pixel(250, 75);   // before the pause overlay
    return n < 8;
  };
  wfx::run(setup);
  // Three entries in every one of the 8 frames, including the paused frames from 4 on, in the
  // order of the lighting list.
  ASSERT_EQ(lighting_calls.size(), 3u * 8);
  for (size_t k = 0; k < lighting_calls.size(); k += 3) {
    EXPECT_EQ(lighting_calls[k], "alarm 1700");
    EXPECT_EQ(lighting_calls[k + 1], "status 1000");
    EXPECT_EQ(lighting_calls[k + 2], "alarm 1800");
  }
  // Drawn after the darkness: at full brightness.
  EXPECT_EQ(drawn, wfx::tile_b_colour);
}

}  // namespace
