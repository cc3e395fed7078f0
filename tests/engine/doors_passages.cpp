// Doors and lifts in the play loop: the door test on a release of Up and the passage.
#include <gtest/gtest.h>

#include "engine/doors.h"
#include "world_fixture.h"

namespace {

using wfx::history;
using wfx::vars;

// Holds Up from frame `down` and lets it go in frame `up`.
std::function<bool(int64_t)> tap_up(int64_t down, int64_t up) {
  return [=](int64_t n) {
    if (n == down) wfx::press(KEY_UP);
    if (n == up) wfx::release(KEY_UP);
    return true;
  };
}

// Frames k whose state after the frame was `state` (k in history order).
std::vector<int64_t> frames_in_state(int32_t state) {
  std::vector<int64_t> out;
  for (size_t k = 0; k < history.size(); ++k)
    if (history[k].player.passage_state == state) out.push_back(static_cast<int64_t>(k));
  return out;
}

constexpr int64_t up_down = 2, up_release = 5;

struct PassageCase {
  const char* name;
  DoorEntry door;
  int32_t start_x, start_y, facing_right;
  int32_t end_x, end_y;
  int64_t frames;   // counting the frame of the release as the first
  int64_t hidden;   // frames in state 3
};

class DoorPassage : public ::testing::TestWithParam<PassageCase> {};

TEST_P(DoorPassage, RunsItsStatesMovesAndClosesTheLiftDoors) {
  const PassageCase& c = GetParam();
  const DoorEntry doors[] = {c.door};
  int32_t* const closed[] = {&vars.flag[1], &vars.flag[2]};
  wfx::Setup setup;
  setup.doors = doors;
  setup.closed_after_passage = closed;
  setup.start_x = c.start_x;
  setup.start_y = c.start_y;
  setup.start_facing_right = c.facing_right;
  setup.start_values = [] { vars.flag[0] = vars.flag[1] = vars.flag[2] = 1; };
  setup.on_frame = tap_up(up_down, up_release);
  setup.max_frames = up_release + c.frames + 20;
  wfx::run(setup);

  // The passage starts in the frame of the release and ends in frame `frames`.
  ASSERT_EQ(history[up_release - 1].player.passage_state, 0);
  EXPECT_EQ(history[up_release].player.passage_state, 1);
  const int64_t last = up_release + c.frames - 1;
  EXPECT_NE(history[last - 1].player.passage_state, 0);
  EXPECT_EQ(history[last].player.passage_state, 0);
  EXPECT_EQ(frames_in_state(3).size(), static_cast<size_t>(c.hidden));

  // The state sequence never goes back.
  int32_t previous = 0;
  for (int64_t k = up_release; k < last; ++k) {
    const int32_t s = history[k].player.passage_state;
    EXPECT_TRUE(s == previous || s == previous + 1) << "frame " << k;
    previous = s;
  }

  const PlayerState& end = history[last].player;
  EXPECT_EQ(end.scroll_x, c.end_x);
  EXPECT_EQ(end.scroll_y, c.end_y);
  EXPECT_EQ(end.facing_right, c.facing_right);
  EXPECT_EQ(end.player_sprite, c.facing_right ? 421 : 439);
  EXPECT_EQ(end.passage_target_x, 0);
  EXPECT_EQ(end.passage_target_y, 0);
  EXPECT_EQ(end.passage_direction, 0);
  // Flags of closed_after_passage hold until the passage ends, then are 0.
  EXPECT_EQ(history[last - 1].vars.flag[1], 1);
  EXPECT_EQ(end.passage_state, 0);
  EXPECT_EQ(history[last].vars.flag[1], 0);
  EXPECT_EQ(history[last].vars.flag[2], 0);
  EXPECT_EQ(history[last].vars.flag[0], 1);   // the door's own flag is not in the list
  // It stays where it ended.
  EXPECT_EQ(history.back().player.scroll_x, c.end_x);
  EXPECT_EQ(history.back().player.scroll_y, c.end_y);
}

INSTANTIATE_TEST_SUITE_P(
    Passages, DoorPassage,
    ::testing::Values(
        PassageCase{"door_right", {800, 1575, {&vars.flag[0]}, DoorAction::horizontal, 1050},
                    800, 1575, 1, 1050, 1575, 137, 50},
        PassageCase{"door_left_facing_left",
                    {1050, 1575, {&vars.flag[0]}, DoorAction::horizontal, 800}, 1050, 1575, 0,
                    800, 1575, 137, 50},
        PassageCase{"lift_up", {800, 2175, {}, DoorAction::vertical, 1555}, 800, 2175, 1, 800,
                    1575, 87 + 120, 120},
        PassageCase{"lift_down", {800, 1575, {&vars.flag[0]}, DoorAction::vertical, 2155}, 800,
                    1575, 1, 800, 2175, 87 + 120, 120}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DoorPassage, PlayerIsHiddenExactlyWhileMoving) {
  const DoorEntry doors[] = {{800, 1575, {}, DoorAction::horizontal, 1050}};
  wfx::Setup setup;
  setup.doors = doors;
  std::vector<int64_t> hidden_frames;
  std::vector<int64_t> shown_frames;
  setup.on_frame = [&](int64_t n) {
    tap_up(up_down, up_release)(n);
    // The back buffer holds what frame n - 1 drew; the player's body is at x 350..399.
    if (n > 0) {
      if (driver::scripted_pixel(375, 300) == wfx::player_colour) shown_frames.push_back(n - 1);
      else hidden_frames.push_back(n - 1);
    }
    return true;
  };
  setup.max_frames = 160;
  wfx::run(setup);
  ASSERT_EQ(hidden_frames.size(), 50u);
  // One block: drawn hidden from the frame after the move started.
  const std::vector<int64_t> moving = frames_in_state(3);
  ASSERT_EQ(moving.size(), 50u);
  EXPECT_EQ(hidden_frames.front(), moving.front() + 1);
  EXPECT_EQ(hidden_frames.back(), moving.back() + 1);
  EXPECT_EQ(hidden_frames.back() - hidden_frames.front(), 49);
}

struct NoPassageCase {
  const char* name;
  int32_t start_x;
  int32_t flag;                         // the door's flag
  std::function<void(int64_t)> extra;   // more input or state per frame
  bool release_up;
};

class NoPassage : public ::testing::TestWithParam<NoPassageCase> {};

TEST_P(NoPassage, StartsNothing) {
  const NoPassageCase& c = GetParam();
  const DoorEntry doors[] = {{800, 1575, {&vars.flag[0]}, DoorAction::horizontal, 1050},
                             {802, 1575, {&vars.flag[0]}, DoorAction::horizontal, 1050}};
  wfx::Setup setup;
  setup.doors = doors;
  setup.start_x = c.start_x;
  setup.start_values = [&c] { vars.flag[0] = c.flag; };
  setup.on_frame = [&c](int64_t n) {
    if (n == up_down) wfx::press(KEY_UP);
    if (n == up_release && c.release_up) wfx::release(KEY_UP);
    if (c.extra) c.extra(n);
    return true;
  };
  setup.max_frames = 200;
  wfx::run(setup);
  for (const wfx::Snapshot& s : history) ASSERT_EQ(s.player.passage_state, 0);
  EXPECT_EQ(history.back().vars.flag[0], c.flag);
}

INSTANTIATE_TEST_SUITE_P(
    Gate, NoPassage,
    ::testing::Values(
        NoPassageCase{"holding_up", 800, 1, nullptr, false},
        NoPassageCase{"one_pixel_off", 801, 1, nullptr, true},
        NoPassageCase{"door_closed", 800, 0, nullptr, true},
        // Walking: the walk's first step carries the player onto the second door's
        // stand position in the frame of the release.
        NoPassageCase{"walking", 800, 1,
                      [](int64_t n) {
                        if (n == up_release) player.walking_right = 1;
                      },
                      true},
        NoPassageCase{"crouched", 800, 1,
                      [](int64_t n) {
                        if (n == up_release) player.crouch_state = 1;
                      },
                      true},
        NoPassageCase{"dying", 800, 1,
                      [](int64_t n) {
                        if (n == up_release) player.death_state = 1;
                      },
                      true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DoorPassage, WalkingCaseReachesTheSecondStandInTheReleaseFrame) {
  // Guards the "walking" case above: without the gate, that frame would match.
  wfx::Setup setup;
  setup.on_frame = [](int64_t n) {
    if (n == up_release) player.walking_right = 1;
    return true;
  };
  setup.max_frames = up_release + 3;
  wfx::run(setup);
  EXPECT_EQ(history[up_release].player.scroll_x, 802);
  EXPECT_EQ(history[up_release].player.walking_right, 1);
}

TEST(DoorPassage, EmptyFlagListOpensAtEveryRelease) {
  const DoorEntry doors[] = {{800, 1575, {}, DoorAction::horizontal, 900},
                             {900, 1575, {}, DoorAction::horizontal, 800}};
  wfx::Setup setup;
  setup.doors = doors;
  // Up released twice: the second release comes after the first passage ended.
  setup.on_frame = [](int64_t n) {
    if (n == 2 || n == 200) wfx::press(KEY_UP);
    if (n == 4 || n == 202) wfx::release(KEY_UP);
    return true;
  };
  setup.max_frames = 400;
  wfx::run(setup);
  EXPECT_EQ(history[150].player.scroll_x, 900);
  EXPECT_EQ(history[150].player.passage_state, 0);
  EXPECT_EQ(history[202].player.passage_state, 1);
  EXPECT_EQ(history.back().player.scroll_x, 800);
}

TEST(DoorPassage, FirstMatchingRowInTableOrderAndAllFlagsNeeded) {
  // Two rows at one stand (not a level's data, but it shows the order): the first
  // needs two flags, one of them 0, so the second row is used.
  const DoorEntry doors[] = {
      {800, 1575, {&vars.flag[0], &vars.flag[3]}, DoorAction::horizontal, 600},
      {800, 1575, {&vars.flag[0]}, DoorAction::horizontal, 1000}};
  wfx::Setup setup;
  setup.doors = doors;
  setup.start_values = [] { vars.flag[0] = 1; };
  setup.on_frame = tap_up(up_down, up_release);
  setup.max_frames = 200;
  wfx::run(setup);
  EXPECT_EQ(history.back().player.scroll_x, 1000);
}

TEST(DoorPassage, PauseHoldsThePassage) {
  const DoorEntry doors[] = {{800, 1575, {}, DoorAction::horizontal, 1050}};
  wfx::Setup setup;
  setup.doors = doors;
  setup.on_frame = [](int64_t n) {
    tap_up(up_down, up_release)(n);
    if (n == 60 || n == 160) wfx::press(KEY_P);
    if (n == 61 || n == 161) wfx::release(KEY_P);
    return true;
  };
  setup.max_frames = 300;
  wfx::run(setup);
  // Paused in frames 61..160 (P released in 61, again in 161).
  EXPECT_EQ(history[62].player.scroll_x, history[160].player.scroll_x);
  EXPECT_EQ(history[62].player.player_sprite, history[160].player.player_sprite);
  int64_t end = -1;
  for (size_t k = up_release; k < history.size(); ++k)
    if (history[k].player.passage_state == 0) {
      end = static_cast<int64_t>(k);
      break;
    }
  EXPECT_EQ(end, up_release + 136 + 100);
}

TEST(ExitDoor, EndsTheLevelAfterStatesOneAndTwo) {
  const DoorEntry doors[] = {{800, 1575, {&vars.flag[0]}, DoorAction::exit, 0}};
  wfx::Setup setup;
  setup.doors = doors;
  setup.start_values = [] { vars.flag[0] = 1; };
  setup.on_frame = tap_up(up_down, up_release);
  setup.max_frames = 300;
  const driver::RunResult result = wfx::run(setup);
  EXPECT_TRUE(result.ended_by_program);
  // States 1 and 2 take 43 frames; the 44th (in state 3) ends the level.
  ASSERT_EQ(wfx::exit_frame, up_release + 43);
  EXPECT_EQ(history[up_release].player.passage_state, 1);
  EXPECT_EQ(history[up_release].exit_requested, 1);
  EXPECT_EQ(history[wfx::exit_frame - 1].player.passage_state, 2);
  EXPECT_EQ(history[wfx::exit_frame - 1].player.player_sprite, 593);
  EXPECT_EQ(history[wfx::exit_frame - 1].player.scroll_y, 1575 - 20);
  EXPECT_EQ(history[wfx::exit_frame - 1].player.scroll_x, 800);
}

}  // namespace
