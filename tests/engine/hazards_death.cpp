// Balls, barriers, timers, the hazard test and the death sequence in the play loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/hazards.h"
#include "engine/levers.h"
#include "world_fixture.h"

namespace {

using wfx::history;
using wfx::vars;

// The player at the default start (800, 1575) has its picture at world (1125, 1750)
// and its body at x 1150..1199, y 1750..1949.
constexpr int32_t body_x = 1150;
constexpr int32_t picture_y = 1750;

// A barrier whose tested column (x 10..24 of the picture, jitter 0..15) always lies
// within the player's body.
const Barrier barrier_on_player[] = {{body_x, picture_y, &vars.barrier_on[1]}};

int64_t first_frame_where(const std::function<bool(const wfx::Snapshot&)>& pred, size_t from = 0) {
  for (size_t k = from; k < history.size(); ++k)
    if (pred(history[k])) return static_cast<int64_t>(k);
  return -1;
}

int count_sound(const std::string& op) {
  int n = 0;
  for (const wfx::Snapshot& s : history) n += static_cast<int>(std::count(s.sounds.begin(), s.sounds.end(), op));
  return n;
}

bool dying(const wfx::Snapshot& s) { return s.player.death_state != 0; }

TEST(Death, HitWhileStandingResetsExactly231FramesLater) {
  wfx::Setup setup;
  setup.barriers = barrier_on_player;
  constexpr int64_t H = 20;
  setup.on_frame = [](int64_t n) {
    if (n == H) vars.barrier_on[1] = 1;   // switched on for the frame of the hit
    return true;
  };
  setup.max_frames = H + 260;
  wfx::run(setup);

  ASSERT_EQ(first_frame_where(dying), H);
  EXPECT_EQ(history[H].player.player_sprite, 210);
  // The death sound and the tension fade-back come in the frame after the hit.
  EXPECT_EQ(count_sound("start 101 once"), 1);
  EXPECT_EQ(std::count(history[H + 1].sounds.begin(), history[H + 1].sounds.end(), "start 101 once"), 1);
  EXPECT_EQ(history[H].music_state, 0);
  EXPECT_EQ(history[H + 1].music_state, 3);
  EXPECT_EQ(history[H + 1].player.death_sound_played, 1);
  // One picture every 10 frames: picture 210 + k is set in frame H + 10 k.
  for (int k = 0; k < 18; ++k) {
    EXPECT_EQ(history[H + 10 * k].player.player_sprite, 210 + k) << k;
    if (k > 0) {
      EXPECT_EQ(history[H + 10 * k - 1].player.player_sprite, 209 + k) << k;
    }
  }
  EXPECT_EQ(history[H + 179].player.death_state, 1);
  EXPECT_EQ(history[H + 180].player.death_state, 2);
  EXPECT_EQ(history[H + 180].fade_alpha, 5);
  EXPECT_EQ(history[H + 230].fade_alpha, 255);
  EXPECT_EQ(history[H + 230].player.death_state, 2);
  // The reset: start values, and the fade-in's first step in the same frame.
  const wfx::Snapshot& reset = history[H + 231];
  EXPECT_EQ(reset.player.death_state, 0);
  EXPECT_EQ(reset.player.death_sound_played, 0);
  EXPECT_EQ(reset.player.player_sprite, 421);
  EXPECT_EQ(reset.fade_alpha, 250);
  EXPECT_EQ(reset.vars.barrier_on[1], 0);
  EXPECT_EQ(first_frame_where(dying, H + 231), -1);
}

TEST(Death, HitFacingLeftUsesTheLeftPictures) {
  wfx::Setup setup;
  setup.barriers = barrier_on_player;
  setup.start_facing_right = 0;
  setup.start_values = [] { vars.barrier_on[1] = 1; };
  setup.max_frames = 200;
  wfx::run(setup);
  const int64_t H = first_frame_where(dying);
  ASSERT_GE(H, 0);
  EXPECT_EQ(history[H].player.player_sprite, 228);
  EXPECT_EQ(history[H + 170].player.player_sprite, 245);
  EXPECT_EQ(history[H + 180].player.death_state, 2);
}

TEST(Death, PictureOutsideTheDeathRangeGoesOnFromTheFirstDeathPicture) {
  // A 10-frame fall while dying leaves a falling picture in player_sprite.
  wfx::Setup setup;
  setup.barriers = barrier_on_player;
  constexpr int64_t H = 10;
  setup.on_frame = [](int64_t n) {
    if (n == H) vars.barrier_on[1] = 1;
    if (n == H + 55) {
      player.player_sprite = 560;
      player.anim_ticks = 0;
    }
    return true;
  };
  setup.max_frames = H + 500;
  wfx::run(setup);
  ASSERT_EQ(first_frame_where(dying), H);
  // Ticks counted from 0 again reach 10 in frame H + 64.
  EXPECT_EQ(history[H + 63].player.player_sprite, 560);
  EXPECT_EQ(history[H + 64].player.player_sprite, 210);
  // It still ends in the fade-out and the reset.
  const int64_t reset = first_frame_where([](const wfx::Snapshot& s) { return !dying(s); }, H);
  EXPECT_EQ(reset, H + 64 + 180 + 51);
}

TEST(Death, PauseStopsTheAnimationAndTheFade) {
  wfx::Setup setup;
  setup.barriers = barrier_on_player;
  constexpr int64_t H = 10;
  setup.on_frame = [](int64_t n) {
    if (n == H) vars.barrier_on[1] = 1;
    if (n == H + 40 || n == H + 190) wfx::press(KEY_P);
    if (n == H + 42 || n == H + 192) wfx::release(KEY_P);
    return true;
  };
  setup.max_frames = H + 500;
  wfx::run(setup);
  // P is read after the frame's phases, so frames H + 43 .. H + 192 are paused.
  for (int64_t k = H + 43; k <= H + 192; ++k) {
    ASSERT_EQ(history[k].player.player_sprite, history[H + 42].player.player_sprite) << k;
    ASSERT_EQ(history[k].player.anim_ticks, history[H + 42].player.anim_ticks) << k;
    ASSERT_EQ(history[k].fade_alpha, history[H + 42].fade_alpha) << k;
  }
  EXPECT_NE(history[H + 193].player.anim_ticks, history[H + 42].player.anim_ticks);
  const int64_t reset = first_frame_where([](const wfx::Snapshot& s) { return !dying(s); }, H);
  EXPECT_EQ(reset, H + 231 + 150);
}

struct NoHitCase {
  const char* name;
  std::function<void(int64_t)> each_frame;
};

class NoHit : public ::testing::TestWithParam<NoHitCase> {};

TEST_P(NoHit, GateKeepsThePlayerAlive) {
  const NoHitCase& c = GetParam();
  const DoorEntry doors[] = {{800, 1575, {}, DoorAction::horizontal, 1050}};
  wfx::Setup setup;
  setup.doors = doors;
  setup.barriers = barrier_on_player;
  setup.on_frame = [&c](int64_t n) {
    c.each_frame(n);
    return true;
  };
  setup.max_frames = 150;
  wfx::run(setup);
  for (const wfx::Snapshot& s : history) ASSERT_EQ(s.player.death_state, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Gate, NoHit,
    ::testing::Values(
        NoHitCase{"barrier_off", [](int64_t) {}},
        NoHitCase{"falling",
                  [](int64_t n) {
                    vars.barrier_on[1] = 1;
                    player.fall_time = 1;   // the floor phase clears it after the test
                  }},
        // In a passage that carries the player through the barrier (switched on once
        // the passage runs, off again when it ends far from it).
        NoHitCase{"in_a_passage", [](int64_t n) {
                    if (n == 2) wfx::press(KEY_UP);
                    if (n == 4) wfx::release(KEY_UP);
                    vars.barrier_on[1] = player.passage_state != 0 ? 1 : 0;
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

const LeverEffect no_effect[] = {LeverEffect::set(&vars.value[0], 1)};
const LeverEntry lever_here[] = {{1, 800, 1575, 104, no_effect}};

struct HitCase {
  const char* name;
  int32_t start_x;
  std::function<void(int64_t)> input;
  int64_t barrier_from;
  std::function<bool(const PlayerState&)> while_doing;   // true in the frame before the hit
};

class HitWhile : public ::testing::TestWithParam<HitCase> {};

TEST_P(HitWhile, TheStoredPictureIsTested) {
  const HitCase& c = GetParam();
  wfx::Setup setup;
  setup.levers = lever_here;
  const Barrier barrier[] = {{c.start_x + 350, picture_y, &vars.barrier_on[1]}};
  setup.barriers = barrier;
  setup.start_x = c.start_x;
  setup.on_frame = [&c](int64_t n) {
    c.input(n);
    if (n == c.barrier_from) vars.barrier_on[1] = 1;
    return true;
  };
  setup.max_frames = 100;
  wfx::run(setup);
  const int64_t H = first_frame_where(dying);
  ASSERT_EQ(H, c.barrier_from);
  EXPECT_TRUE(c.while_doing(history[H - 1].player));
  EXPECT_EQ(history[H].player.lever_anim_active, 0);
  EXPECT_EQ(history[H].player.jump_counter, 0);
  EXPECT_EQ(history[H].player.crouch_state, 0);
  EXPECT_EQ(history.back().vars.value[0], 0);   // a cancelled pull applies nothing
}

INSTANTIATE_TEST_SUITE_P(
    Actions, HitWhile,
    ::testing::Values(
        HitCase{"jumping", 800,
                [](int64_t n) {
                  if (n == 2) wfx::press(KEY_SPACE);
                  if (n == 4) wfx::release(KEY_SPACE);
                },
                12, [](const PlayerState& p) { return p.jump_counter != 0 && p.fall_time == 0; }},
        HitCase{"crouching", 800,
                [](int64_t n) {
                  if (n == 2) wfx::press(KEY_LCTRL);
                  if (n == 4) wfx::release(KEY_LCTRL);
                },
                15, [](const PlayerState& p) { return p.crouch_state != 0; }},
        HitCase{"climbing", wfx::ladder_stand_x,
                [](int64_t n) {
                  if (n == 2) wfx::press(KEY_UP);
                },
                30,
                [](const PlayerState& p) {
                  return p.ladder_state == 3 && p.scroll_y < 1575 && p.fall_time == 0;
                }},
        HitCase{"pulling", 800,
                [](int64_t n) {
                  if (n == 2) wfx::press(KEY_RETURN);
                  if (n == 4) wfx::release(KEY_RETURN);
                },
                20, [](const PlayerState& p) { return p.lever_anim_active == 1; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Hazards, BallsKillWaitingMovingAndAtRest) {
  // A released ball that rolls 400 pixels left; its disc (x 1235..1315 at its base)
  // meets the player's body depending on where he stands.
  const BallLeg legs[] = {{&vars.offset[0], BallAxis::x, -10, -400}};
  const HazardBall by_release[] = {
      HazardBall::released(1225, 1800, &vars.release[0], legs, RestRule::rest_mark_release)};
  const HazardBall by_offset[] = {
      HazardBall::released(1225, 1800, &vars.release[0], legs, RestRule::rest_mark_offset)};
  struct Case {
    const char* name;
    std::span<const HazardBall> balls;
    int32_t start_x, release, offset;
  };
  const Case cases[] = {
      {"waiting", by_release, 900, 0, 0},
      {"moving", by_release, 600, 1, 0},
      {"at_rest_release_rule", by_release, 500, 2, -400},
      {"at_rest_offset_rule", by_offset, 500, 1, -400 + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wfx::Setup setup;
    setup.balls = c.balls;
    setup.start_x = c.start_x;
    setup.start_values = [&c] {
      vars.release[0] = c.release;
      vars.offset[0] = c.offset;
    };
    setup.max_frames = 120;
    wfx::run(setup);
    const int64_t H = first_frame_where(dying);
    ASSERT_GE(H, 0);
    EXPECT_EQ(history[H].vars.release[0], c.release);
    if (c.offset != 0) {
      EXPECT_EQ(H, 0);
      EXPECT_EQ(history[H].vars.offset[0], c.offset);   // a ball at rest stays
    }
  }
}

TEST(Hazards, BallsAreDrawnAtTheirScreenPosition) {
  const BallLeg legs[] = {{&vars.offset[0], BallAxis::y, 5, 100}};
  const HazardBall balls[] = {
      HazardBall::swinging(0, 800, 200, 1800, -100),
      HazardBall::patrol(500, 1700, 200, 10, 0, 50, 10, &vars.patrol_phase),
      HazardBall::released(900, 1650, &vars.release[0], legs, RestRule::rest_mark_offset)};
  wfx::Setup setup;
  setup.balls = balls;
  setup.angle_steps[0] = 0.05f;
  setup.angle_step_count = 1;
  setup.start_x = 300;
  setup.start_values = [] {
    vars.patrol_phase = 1;
    vars.release[0] = 1;
  };
  int checked = 0;
  setup.on_frame = [&](int64_t n) {
    // The screen shows frame n - 1, whose balls were drawn before its ball step,
    // so with the state that frame n - 2 left.
    if (n < 2) return true;
    const wfx::Snapshot& s = history[n - 2];
    const double sine = std::sin(static_cast<double>(s.ball_angle[0]));
    const int32_t swing_x = static_cast<int32_t>(std::lround(800 - 300 + 200 * sine));
    const int32_t swing_y = static_cast<int32_t>(std::lround(1800 - 1575 - 100 * sine));
    const ScreenPoint centres[] = {
        {swing_x + 50, swing_y + 50},
        {500 + s.balls.ball_offset_x - 300 + 50, 1700 + s.balls.ball_offset_y - 1575 + 50},
        {900 - 300 + 50, 1650 + s.vars.offset[0] - 1575 + 50}};
    for (const ScreenPoint& c : centres) {
      // The disc's centre and a point 35 pixels out; the key colour stays transparent.
      EXPECT_EQ(driver::scripted_pixel(c.x, c.y), wfx::ball_colour) << "frame " << n;
      EXPECT_EQ(driver::scripted_pixel(c.x + 35, c.y), wfx::ball_colour) << "frame " << n;
      EXPECT_NE(driver::scripted_pixel(c.x + 48, c.y + 48), 0xF8B1F8u) << "frame " << n;
      ++checked;
    }
    return true;
  };
  setup.max_frames = 60;
  wfx::run(setup);
  EXPECT_EQ(checked, 3 * 58);
}

}  // namespace
