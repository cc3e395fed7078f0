// The edges of the 32-bit range: a saved position outside the grid lets the player fall
// for ever, and the engine's counters go on in wrapping arithmetic there, as the position
// does, so the game keeps running.
#include <gtest/gtest.h>

#include <cstdint>

#include "fixture_level.h"

namespace {

TEST(RangeEdges, AFallOutsideTheGridCountsOnPastTheEdgeOfTheRange) {
  fixture::PlayRun run;
  run.frames = 2;
  run.prepare = [] {
    player.scroll_x = -100000;  // no floor, no ladder: the fall never ends
    player.scroll_y = fixture::storey_b_y;
    player.fall_time = INT32_MAX;
  };
  fixture::run_fixture(run);
  EXPECT_EQ(run.players[0].fall_time, INT32_MIN);
  EXPECT_EQ(run.players[1].fall_time, INT32_MIN + 1);
  EXPECT_EQ(run.players[1].scroll_y, fixture::storey_b_y + 2 * 25);
  EXPECT_EQ(run.players[1].death_state, 0);
}

}  // namespace
