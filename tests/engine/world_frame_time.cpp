// Measures a full play frame of a level-sized world in the scripted driver: 1854
// scenery items, 28 lamps, two tickers, five balls and three barriers. Reports the
// median; it asserts nothing about the time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "world_fixture.h"

namespace {

using wfx::vars;

TEST(FrameTime, LevelSizedWorld) {
  wfx::Setup setup;
  // Backdrop tiles over the whole building, then keyed pieces, as a level lists them.
  for (int y = 900; y < 3000; y += 100)
    for (int x = 0; x < 7500; x += 100) {
      // The backdrop loops give 21 rows (y 900..2900) by 75 columns (x 0..7400), which is 1575
      // tiles.
      SceneryItem item;
      item.picture = wfx::tile_a;
      item.x = x;
      item.y = y;
      setup.scenery.push_back(item);
    }
  // Tops the list up from 1575 to exactly 1854 items, so 279 keyed pieces, every seventh one a
  // door picture. The positions wrap; for example, k = 22 gives x = 7700 % 7400 = 300 and y = 1000
  // + 6600 % 1800 = 2200.
  for (int k = 0; setup.scenery.size() < 1854; ++k) {
    SceneryItem item;
    item.picture = k % 7 == 0 ? wfx::door_open : wfx::tile_b;
    item.mode = DrawMode::keyed;
    item.x = (k * 350) % 7400;
    item.y = 1000 + (k * 300) % 1800;
    setup.scenery.push_back(item);
  }
  LampRow rows[4];
  for (int r = 0; r < 4; ++r) {
    // The rows sit at y 1300, 1600, 1900 and 2200, each with seven lamps at x 900..1800 spaced 150
    // apart, which makes the 28 lamps.
    rows[r].y = 1600 + 300 * (r - 1);
    for (int k = 0; k < 7; ++k) rows[r].lamps.push_back(900 + 150 * k);
  }
  wfx::ticker_text[0] = std::string(1484, 'x');
  wfx::ticker_text[1] = std::string(110, 'y');
  setup.lighting = {rows[0], rows[1], rows[2], rows[3], wfx::ticker(0, 1000, 1650, pack_rgb(255, 160, 0)),
                    wfx::ticker(1, 1300, 1650, pack_rgb(255, 0, 0))};
  const BallLeg legs_d[] = {{&vars.offset[0], BallAxis::x, 5, 2600}};
  const BallLeg legs_e[] = {{&vars.offset[1], BallAxis::y, 5, 200}, {&vars.offset[2], BallAxis::x, 6, 702}};
  const HazardBall balls[] = {
      HazardBall::swinging(0, 1100, 250, 1750, 100),
      HazardBall::released(600, 1650, &vars.release[0], legs_d, RestRule::rest_mark_offset),
      HazardBall::released(1100, 1600, &vars.release[1], legs_e, RestRule::rest_mark_offset),
      HazardBall::swinging(1, 1300, 200, 1700, -100),
      HazardBall::swinging(2, 1450, 150, 1650, 0)};
  // The setup keeps spans over balls, legs and barriers, which live on this test's stack until run
  // returns.
  setup.balls = balls;
  setup.angle_steps[0] = 0.05f;
  setup.angle_steps[1] = 0.04f;
  setup.angle_steps[2] = 0.07f;
  setup.angle_step_count = 3;
  const Barrier barriers[] = {{1300, 1700, &vars.barrier_on[1]},
                              {1400, 1700, &vars.barrier_on[2]},
                              {1500, 1700, &vars.barrier_on[3]}};
  setup.barriers = barriers;
  setup.start_values = [] { vars.barrier_on[1] = vars.barrier_on[2] = vars.barrier_on[3] = 1; };
  setup.start_x = 500;   // clear of the hazards

  using clock = std::chrono::steady_clock;
  std::vector<double> frame_us;
  clock::time_point last{};
  // Times the gap between successive on_frame calls. Only gaps from frame 10 to 11 onward are
  // kept, so the first frames are left out.
  setup.on_frame = [&](int64_t n) {
    const clock::time_point now = clock::now();
    if (n > 10) frame_us.push_back(std::chrono::duration<double, std::micro>(now - last).count());
    last = now;
    return true;
  };
  setup.max_frames = 400;
  wfx::run(setup);
  ASSERT_FALSE(frame_us.empty());
  std::sort(frame_us.begin(), frame_us.end());
  // With an even count this takes the upper middle value; for example, 389 samples give index 194.
  const double median = frame_us[frame_us.size() / 2];
  std::printf("scenery items: %zu, median play frame: %.0f us (min %.0f, max %.0f)\n",
              setup.scenery.size(), median, frame_us.front(), frame_us.back());
  RecordProperty("median_frame_us", static_cast<int>(median));
  // Checks only that the last recorded frame left death_state at 0.
  EXPECT_EQ(wfx::history.back().player.death_state, 0);
}

}  // namespace
