// Lever pulls in the play loop: the timeline, the stand matches, the gate, the effects
// and the save levers.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/doors.h"
#include "engine/hazards.h"
#include "engine/levers.h"
#include "world_fixture.h"

namespace {

using wfx::history;
using wfx::vars;

// Checks lever pulls in the play loop: a Return release starting a pull, the 24-frame timeline of
// player and lever pictures, how the stand position and facing choose the lever, the states that
// block a pull, effects and the lever sound applied at the end, cancelling by death, a pause
// holding the pull, and save levers writing the save file. Each test builds LeverEntry tables with
// LeverEffect lists, feeds Return through tap_return, runs wfx::run and reads the wfx::history
// snapshots. Their sounds lists record sound operations as strings such as "start 104 once", which
// has_sound and count_sound search. R fixes the release frame, so history[R + k] is timeline frame
// k.
bool has_sound(const wfx::Snapshot& s, const std::string& op) {
  return std::find(s.sounds.begin(), s.sounds.end(), op) != s.sounds.end();
}

// Counts frames that contain the operation, not occurrences, so a frame holding it twice adds one.
int count_sound(const std::string& op) {
  int n = 0;
  for (const wfx::Snapshot& s : history) n += static_cast<int>(has_sound(s, op));
  return n;
}

// Return held from frame r - 2 and let go in each frame of `releases`.
std::function<bool(int64_t)> tap_return(std::vector<int64_t> releases) {
  // The release list is captured by value, so the returned callback outlives its argument; on
  // every frame it checks each listed release, pressing two frames before.
  return [releases](int64_t n) {
    for (int64_t r : releases) {
      if (n == r - 2) wfx::press(KEY_RETURN);
      if (n == r) wfx::release(KEY_RETURN);
    }
    return true;
  };
}

constexpr int64_t R = 6;   // the frame whose release starts the pull (timeline frame 0)

// Shared by most tests: a pull that completes sets value[0] to 1, which shows whether the effects
// ran.
const LeverEffect set_value[] = {LeverEffect::set(&vars.value[0], 1)};

struct TimelineCase {
  const char* name;
  int32_t facing_right;
  int32_t start_x;
  int32_t first, last;       // pull pictures
  int32_t stand;             // standing picture
  int32_t pulled;            // lever picture pulled
};

class LeverTimeline : public ::testing::TestWithParam<TimelineCase> {};

TEST_P(LeverTimeline, PicturesEffectsAndSoundFrameByFrame) {
  const TimelineCase& c = GetParam();
  // Lever 7 at (800, 1575) with sound 104. Its right stand is x 800 and its left stand x 850, as
  // the LeverStand cases show.
  const LeverEntry levers[] = {{7, 800, 1575, 104, set_value}};
  wfx::Setup setup;
  setup.levers = levers;
  setup.start_x = c.start_x;
  setup.start_facing_right = c.facing_right;
  setup.on_frame = tap_return({R});
  setup.max_frames = R + 40;
  wfx::run(setup);

  // history[k] is what frame k left, so what frame k + 1 draws.
  auto player_picture_set_in = [&](int64_t k) { return history[R + k].player.player_sprite; };
  // Lever ids count from 1, so lever 7's picture is entry 6.
  auto lever_picture_set_in = [&](int64_t k) { return history[R + k].lever_sprite[6]; };
  for (int64_t k = 0; k <= 24; ++k) {
    SCOPED_TRACE("timeline frame " + std::to_string(k));
    // The player picture advances every five frames from k + 1: k 0..3 show first, 4..8 first + 1,
    // up to 19..23 with first + 4 = last; frame 24 shows the standing picture.
    const int32_t expected_player = k < 24 ? c.first + static_cast<int32_t>((k + 1) / 5) : c.stand;
    EXPECT_EQ(player_picture_set_in(k), expected_player);
    // The lever shows its pulled picture only in timeline frames 14..23 and 403 otherwise.
    EXPECT_EQ(lever_picture_set_in(k), k >= 14 && k <= 23 ? c.pulled : 403);
    EXPECT_EQ(history[R + k].player.lever_anim_active, k < 24 ? 1 : 0);
    EXPECT_EQ(history[R + k].player.lever_anim_id, k < 24 ? 7 : 0);
    EXPECT_EQ(history[R + k].player.lever_anim_done, 0);
    // The effects, the lever sound, and clearing lever_anim_active and lever_anim_id all happen in
    // timeline frame 24; lever_anim_done stays 0 throughout.
    EXPECT_EQ(history[R + k].vars.value[0], k < 24 ? 0 : 1);
    EXPECT_EQ(has_sound(history[R + k], "start 104 once"), k == 24);
  }
  EXPECT_EQ(player_picture_set_in(23), c.last);
  EXPECT_EQ(count_sound("start 104 once"), 1);
  // Nothing moved the player.
  EXPECT_EQ(history.back().player.scroll_x, c.start_x);
}

INSTANTIATE_TEST_SUITE_P(Facings, LeverTimeline,
                         ::testing::Values(TimelineCase{"right", 1, 800, 511, 515, 421, 206},
                                           TimelineCase{"left", 0, 850, 516, 520, 439, 207}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SaveLeverTimeline, SaveLeverPicturesAndSound) {
  const LeverEffect save[] = {LeverEffect::request_save()};
  // Save lever id 103 uses save_lever_sprite[103 - 101]; it shows 197 when pulled and 199 at rest.
  const LeverEntry levers[] = {{103, 800, 1575, 105, save}};
  wfx::Setup setup;
  setup.levers = levers;
  setup.on_frame = tap_return({R});
  setup.max_frames = R + 30;
  wfx::run(setup);
  for (int64_t k = 0; k <= 24; ++k)
    EXPECT_EQ(history[R + k].save_lever_sprite[2], k >= 14 && k <= 23 ? 197 : 199) << k;
  EXPECT_TRUE(has_sound(history[R + 24], "start 105 once"));
  // Pulling a save lever leaves every ordinary lever picture at 403.
  for (int32_t sprite : history[R + 20].lever_sprite) EXPECT_EQ(sprite, 403);
}

struct StandCase {
  const char* name;
  int32_t x;
  int32_t facing_right;
  int32_t pulled;   // lever id, 0 = none
};

class LeverStand : public ::testing::TestWithParam<StandCase> {};

TEST_P(LeverStand, PositionAndFacingChooseTheLever) {
  const StandCase& c = GetParam();
  // Lever 1's left stand (850) is lever 2's right stand.
  const LeverEntry levers[] = {{1, 800, 1575, 104, set_value}, {2, 850, 1575, 104, set_value}};
  wfx::Setup setup;
  setup.levers = levers;
  setup.start_x = c.x;
  setup.start_facing_right = c.facing_right;
  setup.on_frame = tap_return({R});
  setup.max_frames = R + 30;
  wfx::run(setup);
  // The lever is chosen in timeline frame 0, the frame of the release.
  EXPECT_EQ(history[R].player.lever_anim_id, c.pulled);
  EXPECT_EQ(history[R].player.lever_anim_active, c.pulled ? 1 : 0);
  if (c.pulled) {
    // Entry c.pulled - 1 holds lever c.pulled's picture: 206 when pulled facing right, 207 facing
    // left.
    EXPECT_EQ(history[R + 14].lever_sprite[c.pulled - 1], c.facing_right ? 206 : 207);
  }
  EXPECT_EQ(history.back().vars.value[0], c.pulled ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Matches, LeverStand,
                         ::testing::Values(StandCase{"first_right", 800, 1, 1},
                                           StandCase{"first_left", 850, 0, 1},
                                           StandCase{"second_right", 850, 1, 2},
                                           StandCase{"second_left", 900, 0, 2},
                                           StandCase{"facing_away", 800, 0, 0},
                                           StandCase{"one_pixel_off", 801, 1, 0},
                                           StandCase{"left_stand_facing_right", 900, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct GateCase {
  const char* name;
  std::function<void()> at_release;
};

class LeverGate : public ::testing::TestWithParam<GateCase> {};

// File-scope, so the captureless GateCase lambdas can set it; the fixture reads it through the
// movement_lock hook, and each run resets it to 0.
int32_t lock = 0;

TEST_P(LeverGate, NoPullStarts) {
  const GateCase& c = GetParam();
  const LeverEntry levers[] = {{1, 800, 1575, 104, set_value}, {2, 802, 1575, 104, set_value}};
  wfx::Setup setup;
  setup.levers = levers;
  lock = 0;
  setup.hooks.movement_lock = &lock;
  // The blocking state is set in frame R, the frame of the Return release.
  setup.on_frame = [&c](int64_t n) {
    tap_return({R})(n);
    if (n == R) c.at_release();
    return true;
  };
  setup.max_frames = R + 40;
  wfx::run(setup);
  for (const wfx::Snapshot& s : history) ASSERT_EQ(s.player.lever_anim_active, 0);
  EXPECT_EQ(history.back().vars.value[0], 0);
  EXPECT_EQ(count_sound("start 104 once"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Gate, LeverGate,
    ::testing::Values(GateCase{"walking", [] { player.walking_right = 1; }},
                      GateCase{"crouched", [] { player.crouch_state = 1; }},
                      GateCase{"crouching", [] { player.crouch_state = 2; }},
                      GateCase{"dying", [] { player.death_state = 1; }},
                      GateCase{"movement_lock", [] { lock = 1; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LeverPull, ReleaseDuringAPullIsUsedUp) {
  int32_t* const group[] = {&vars.group[0]};
  // A group whose key is its only member: each pull flips group[0], so one pull leaves 1 and two
  // would leave 0.
  const LeverEffect flip[] = {LeverEffect::flip_group(&vars.group[0], group)};
  const LeverEntry levers[] = {{1, 800, 1575, 104, flip}};
  wfx::Setup setup;
  setup.levers = levers;
  // A second release in timeline frame 10, and one in the frame the pull ends.
  setup.on_frame = tap_return({R, R + 10, R + 24});
  setup.max_frames = R + 80;
  wfx::run(setup);
  EXPECT_EQ(history[R + 24].player.lever_anim_active, 0);
  for (size_t k = R + 24; k < history.size(); ++k)
    ASSERT_EQ(history[k].player.lever_anim_active, 0) << k;
  EXPECT_EQ(history.back().vars.group[0], 1);   // flipped once
  EXPECT_EQ(count_sound("start 104 once"), 1);
}

TEST(LeverPull, RepeatedPullsApplyAgain) {
  int32_t* const group[] = {&vars.group[0], &vars.group[1], &vars.group[2]};
  // Under set_if_zero this list runs only while guard is 0, and it sets guard to 1 itself.
  const LeverEffect once[] = {LeverEffect::set(&vars.value[0], 7), LeverEffect::set(&vars.guard, 1)};
  const LeverEffect effects[] = {
      LeverEffect::set_if_zero(&vars.guard, once),
      LeverEffect::flip_group(&vars.group[1], group),
      LeverEffect::start_sound_loop(103),
      LeverEffect::set(&vars.value[1], 5),
  };
  const LeverEntry levers[] = {{1, 800, 1575, 104, effects}};
  wfx::Setup setup;
  setup.levers = levers;
  // Members start mixed; the key (group[1]) decides.
  setup.start_values = [] { vars.group[0] = 1; };
  constexpr int64_t second = R + 40;
  setup.on_frame = [](int64_t n) {
    tap_return({R, second})(n);
    // Clearing value[0] between the pulls shows whether the guarded list runs again, which would
    // put 7 back.
    if (n == R + 30) vars.value[0] = 0;   // shows whether the guarded group runs again
    return true;
  };
  setup.max_frames = second + 30;
  wfx::run(setup);

  const wfx::Snapshot& first_end = history[R + 24];
  EXPECT_EQ(first_end.vars.value[0], 7);
  EXPECT_EQ(first_end.vars.guard, 1);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(first_end.vars.group[k], 1) << k;
  EXPECT_EQ(first_end.vars.value[1], 5);
  // Lever sound first, then the effects.
  const auto& ops = first_end.sounds;
  const auto lever = std::find(ops.begin(), ops.end(), "start 104 once");
  const auto loop = std::find(ops.begin(), ops.end(), "start 103 loop");
  ASSERT_NE(lever, ops.end());
  ASSERT_NE(loop, ops.end());
  // The lever's own sound comes before the sound started by the effects in the same frame.
  EXPECT_LT(lever - ops.begin(), loop - ops.begin());

  const wfx::Snapshot& second_end = history[second + 24];
  EXPECT_EQ(second_end.vars.value[0], 0);   // the guarded group did not run again
  for (int k = 0; k < 3; ++k) EXPECT_EQ(second_end.vars.group[k], 0) << k;
  EXPECT_TRUE(has_sound(second_end, "start 103 loop"));
  EXPECT_EQ(count_sound("start 104 once"), 2);
}

TEST(LeverPull, DeathCancelsThePullWithoutEffects) {
  const LeverEntry levers[] = {{1, 800, 1575, 104, set_value}};
  wfx::Setup setup;
  setup.levers = levers;
  setup.on_frame = [](int64_t n) {
    tap_return({R})(n);
    // Timeline frame 16, after the lever picture changed in 14.
    if (n == R + 16) start_dying();   // after the lever went down
    return true;
  };
  setup.max_frames = R + 60;
  wfx::run(setup);
  // The pull is already cleared at the end of the frame in which dying started, and neither
  // effects nor the lever sound follow.
  EXPECT_EQ(history[R + 16].player.lever_anim_active, 0);
  EXPECT_EQ(history.back().vars.value[0], 0);
  EXPECT_EQ(count_sound("start 104 once"), 0);
  // The lever stays drawn pulled until the death reset.
  EXPECT_EQ(history.back().lever_sprite[0], 206);
}

TEST(LeverPull, PauseHoldsThePull) {
  const LeverEntry levers[] = {{1, 800, 1575, 104, set_value}};
  wfx::Setup setup;
  setup.levers = levers;
  setup.on_frame = [](int64_t n) {
    tap_return({R})(n);
    // The pause turns on with the release at R + 10 and off with the release at R + 60, so
    // timeline frames 10..59, 50 frames, are held and the end moves from 24 to 74.
    if (n == R + 8 || n == R + 58) wfx::press(KEY_P);
    if (n == R + 10 || n == R + 60) wfx::release(KEY_P);
    return true;
  };
  setup.max_frames = R + 120;
  wfx::run(setup);
  // Paused from timeline frame 10 to 59: the pull ends 50 frames later than usual.
  EXPECT_EQ(history[R + 30].player.player_sprite, history[R + 59].player.player_sprite);
  EXPECT_EQ(history[R + 73].player.lever_anim_active, 1);
  EXPECT_EQ(history[R + 74].player.lever_anim_active, 0);
  EXPECT_EQ(history[R + 74].vars.value[0], 1);
}

struct SaveCase {
  const char* name;
  int32_t facing_right;
  int32_t start_x;
  bool pause_in_end_frame;
};

class SaveLever : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveLever, WritesInTheFrameThePullEndsWithTheStandingPicture) {
  const SaveCase& c = GetParam();
  const LeverEffect save[] = {LeverEffect::request_save()};
  const LeverEntry levers[] = {{101, 800, 1575, 105, save}};
  wfx::Setup setup;
  setup.levers = levers;
  setup.start_x = c.start_x;
  setup.start_facing_right = c.facing_right;
  // One value per frame from frame 0, so index n is the save field as frame n's callback saw it.
  std::vector<int32_t> saved_sprite_seen;   // at the start of each frame
  setup.on_frame = [&](int64_t n) {
    tap_return({R})(n);
    if (c.pause_in_end_frame) {
      // The pause turns on with the release in R + 24, the pull's end frame; the save is still
      // written in that frame.
      if (n == R + 22) wfx::press(KEY_P);
      if (n == R + 24) wfx::release(KEY_P);
    }
    saved_sprite_seen.push_back(wfx::saved_field(6));
    return true;
  };
  setup.max_frames = R + 40;
  wfx::run(setup);
  // saved_sprite_seen[n] is the file at the start of frame n.
  EXPECT_EQ(saved_sprite_seen[R + 24], -1);
  EXPECT_EQ(saved_sprite_seen[R + 25], c.facing_right ? 421 : 439);
  EXPECT_EQ(wfx::saved_field(3), c.start_x);
  EXPECT_EQ(wfx::saved_field(5), c.facing_right);
  // The save request is already cleared at the end of the frame it was written in.
  EXPECT_EQ(history[R + 24].save_requested, 0);
  if (c.pause_in_end_frame) {
    EXPECT_EQ(history[R + 24].paused, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Saves, SaveLever,
                         ::testing::Values(SaveCase{"right", 1, 800, false},
                                           SaveCase{"left", 0, 850, false},
                                           SaveCase{"paused_in_that_frame", 1, 800, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FlipGroup, KeyDecidesForEveryMember) {
  struct Case {
    int32_t key, other, expected;
  };
  // The key alone decides: key 0 sets every member to 1 and key 1 sets every member to 0, whatever
  // the other member held.
  const Case cases[] = {{0, 0, 1}, {0, 1, 1}, {1, 0, 0}, {1, 1, 0}};
  for (const Case& c : cases) {
    int32_t key = c.key, other = c.other;
    // The key is itself a member, listed after the other one.
    int32_t* const members[] = {&other, &key};
    flip_group(&key, members);
    EXPECT_EQ(key, c.expected);
    EXPECT_EQ(other, c.expected);
  }
}

}  // namespace
