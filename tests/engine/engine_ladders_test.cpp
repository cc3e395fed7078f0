// Ladders on the fixture level: the ladder at column 18 joins storey B (foot) to
// storey A (top); the shaft at column 8 joins B to C.
#include <gtest/gtest.h>

#include "engine/ladders.h"
#include "engine/movement.h"
#include "fixture_level.h"

using fixture::hold;
using fixture::PlayRun;

namespace {
void at_ladder_foot() {
  player.scroll_x = fixture::ladder_x;
  player.scroll_y = fixture::storey_b_y;
}
void at_ladder_top() {
  player.scroll_x = fixture::ladder_x;
  player.scroll_y = fixture::storey_a_y;
}
}  // namespace

TEST(Ladders, TheFootSetsStateOneAndRefusesJumpAndCrouch) {
  PlayRun run;
  run.frames = 30;
  run.prepare = at_ladder_foot;
  run.input = [](int64_t n) {
    if (n >= 2) hold(KEY_SPACE);
    if (n == 2) hold(KEY_LCTRL);
  };
  fixture::run_fixture(run);
  for (const PlayerState& p : run.players) {
    EXPECT_EQ(p.ladder_state, 1);
    EXPECT_EQ(p.player_sprite, picture::stand_right);
    EXPECT_EQ(p.jump_counter, 0);
    EXPECT_EQ(p.crouch_state, 0);
    EXPECT_EQ(p.scroll_y, fixture::storey_b_y);
  }
}

TEST(Ladders, HoldingUpGrabsInEightFramesAndClimbsAStoreyInSixty) {
  PlayRun run;
  run.frames = 90;
  run.prepare = at_ladder_foot;
  run.input = [](int64_t) { hold(KEY_UP); };
  fixture::run_fixture(run);
  for (int n = 0; n < 7; ++n) {
    EXPECT_EQ(run.players[n].ladder_state, 2) << n;
    EXPECT_EQ(run.players[n].player_sprite, picture::grab_right_first + 1 + n);
    EXPECT_EQ(run.players[n].scroll_y, fixture::storey_b_y);
  }
  EXPECT_EQ(run.players[7].ladder_state, 3);
  EXPECT_EQ(run.players[7].scroll_y, fixture::storey_b_y);
  for (int n = 8; n <= 67; ++n) {
    EXPECT_EQ(run.players[n].scroll_y, fixture::storey_b_y - 5 * (n - 7)) << n;
    // Set by the upper test before the frame's step: 0 while between the floors.
    EXPECT_EQ(run.players[n].at_floor_level, n == 8 ? 1 : 0) << n;
  }
  // At the top Up does nothing more.
  for (int n = 68; n < 90; ++n) {
    EXPECT_EQ(run.players[n].scroll_y, fixture::storey_a_y);
    EXPECT_EQ(run.players[n].at_floor_level, 1);
    EXPECT_EQ(run.players[n].death_state, 0);
  }
}

TEST(Ladders, ReleasingUpInMidStepFinishesTheStepThenHangs) {
  PlayRun run;
  run.frames = 60;
  run.prepare = at_ladder_foot;
  run.input = [](int64_t n) {
    if (n <= 10) hold(KEY_UP);   // three frames into the first step
    if (n >= 30) hold(KEY_RIGHT);
  };
  fixture::run_fixture(run);
  EXPECT_EQ(run.players[17].scroll_y, fixture::storey_b_y - 50);
  EXPECT_EQ(run.players[17].climb_up_step, 0);
  for (int n = 18; n < 60; ++n) {
    EXPECT_EQ(run.players[n].scroll_y, fixture::storey_b_y - 50) << n;
    EXPECT_EQ(run.players[n].at_floor_level, 0);
    EXPECT_EQ(run.players[n].scroll_x, fixture::ladder_x);   // cannot walk off
    EXPECT_EQ(run.players[n].fall_time, 0);
  }
}

TEST(Ladders, DownAtTheTopGrabsAndClimbsDownToTheFloor) {
  PlayRun run;
  run.frames = 90;
  run.prepare = at_ladder_top;
  run.input = [](int64_t n) {
    if (n >= 2) hold(KEY_DOWN);
  };
  fixture::run_fixture(run);
  EXPECT_EQ(run.players[0].ladder_state, 1);
  EXPECT_EQ(run.players[0].scroll_y, fixture::storey_a_y);   // held by the hang test
  EXPECT_EQ(run.players[2].ladder_state, 2);
  EXPECT_EQ(run.players[9].ladder_state, 3);
  EXPECT_EQ(run.players[69].scroll_y, fixture::storey_b_y);
  EXPECT_EQ(run.players[89].scroll_y, fixture::storey_b_y);
  EXPECT_EQ(run.players[89].death_state, 0);
}

struct WalkOffCase {
  const char* name;
  void (*place)();
  int grab_key;
  int grab_frames;
  int walk_key;
};

class LadderWalkOff : public ::testing::TestWithParam<WalkOffCase> {};

// From state 3 at either floor position the player walks off, and the ladder state
// drops to 0 once the feet leave the ladder column.
TEST_P(LadderWalkOff, WalksOffFromStateThree) {
  const WalkOffCase& c = GetParam();
  PlayRun run;
  run.frames = 60;
  run.prepare = c.place;
  run.input = [&](int64_t n) {
    if (n < c.grab_frames) hold(c.grab_key);
    if (n >= 20) hold(c.walk_key);
  };
  fixture::run_fixture(run);
  EXPECT_EQ(run.players[19].ladder_state, 3);
  EXPECT_EQ(run.players[19].scroll_x, fixture::ladder_x);
  const int32_t step = c.walk_key == KEY_RIGHT ? 2 : -2;
  EXPECT_EQ(run.players[20].scroll_x, fixture::ladder_x + step);
  EXPECT_EQ(run.players[20].ladder_state, 0);
  EXPECT_EQ(run.players[44].scroll_x, fixture::ladder_x + 25 * step);
  EXPECT_EQ(run.players[44].scroll_y, run.players[19].scroll_y);
}

INSTANTIATE_TEST_SUITE_P(
    FloorPositions, LadderWalkOff,
    ::testing::Values(WalkOffCase{"foot", at_ladder_foot, KEY_UP, 8, KEY_LEFT},
                      WalkOffCase{"top", at_ladder_top, KEY_DOWN, 8, KEY_RIGHT}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Ladders, UpWhileWalkingPastTheFootDoesNothing) {
  PlayRun run;
  run.frames = 60;
  run.prepare = [] {
    player.scroll_x = fixture::ladder_x + 50;
    player.facing_right = 0;
  };
  run.input = [](int64_t) {
    hold(KEY_LEFT);
    hold(KEY_UP);
  };
  fixture::run_fixture(run);
  for (const PlayerState& p : run.players) {
    EXPECT_LT(p.ladder_state, 2);
    EXPECT_EQ(p.scroll_y, fixture::storey_b_y);
  }
  EXPECT_EQ(run.players.back().scroll_x, fixture::ladder_x - 50 - 20);
}

TEST(Ladders, AFallerIsCaughtBeforeTheDeadlyFallAndSinksThroughAfterIt) {
  // Caught: just started falling above the shaft; hangs at its top.
  PlayRun caught;
  caught.frames = 30;
  caught.prepare = [] {
    player.scroll_x = fixture::shaft_x;
    player.scroll_y = 1525;
    player.fall_time = 1;
  };
  fixture::run_fixture(caught);
  EXPECT_EQ(caught.players.back().scroll_y, fixture::storey_b_y);
  EXPECT_EQ(caught.players.back().ladder_state, 1);
  EXPECT_EQ(caught.players.back().deadly_fall, 0);
  EXPECT_EQ(caught.players.back().death_state, 0);

  // Too late: a fall from storey A through the hole above the shaft has set
  // deadly_fall before the ladder; the ladders no longer hold, but reset fall_time, so
  // the landing on storey C is survived.
  PlayRun late;
  late.frames = 60;
  late.prepare = [] {
    player.scroll_x = fixture::shaft_x;
    player.scroll_y = fixture::storey_a_y;
  };
  fixture::run_fixture(late);
  int max_sink = 0;
  for (size_t n = 1; n < late.players.size(); ++n)
    max_sink = std::max(max_sink, late.players[n].scroll_y - late.players[n - 1].scroll_y);
  EXPECT_EQ(max_sink, 50);   // gravity and the slide together
  EXPECT_EQ(late.players.back().scroll_y, fixture::storey_c_y);
  EXPECT_EQ(late.players.back().deadly_fall, 1);
  EXPECT_EQ(late.players.back().death_state, 0);
}
