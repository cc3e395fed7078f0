// Level 3's own mechanisms on the real game: the locked lift and its four locks, the
// blink of the status lights, the barrier switches, the dropping balls and the save
// guard of the drop order. Each case starts from a save placed where the case begins.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/level_definition.h"
#include "engine/play_state.h"
#include "autopilot.h"
#include "level3_play.h"
#include "levels/level3/level3.h"
#include "platform/driver.h"
#include "shell/handover.h"

namespace fs = std::filesystem;

namespace {

using level3_play::Entry;
using level3_play::Level3Game;
using level3_play::Played;

constexpr int32_t standing_right = 421, standing_left = 439;
constexpr int32_t door_open = 130, door_closed = 131;
constexpr size_t locked_lift_item = 1348;  // the lift's door item in the scenery list
constexpr int32_t save_lever_rest = 199;
constexpr int32_t at_rest = 2, full_drop = 300;

struct Stand {
  int32_t x = 0, y = 0;
  bool right = true;
};

void stand_at(const Stand& s) {
  player.scroll_x = s.x;
  player.scroll_y = s.y;
  player.facing_right = s.right ? 1 : 0;
  player.player_sprite = s.right ? standing_right : standing_left;
}

// The patrol ball on the top of its circuit going back: clear of storey 675's floor for
// some 170 frames.
void patrol_ball_away() {
  ball_slots.ball_offset_x = 900;
  ball_slots.ball_offset_y = 0;
  level3.patrol_phase = 2;
}

// The release state and drop of balls 2, 3 and 4.
std::array<int32_t*, 3> releases() {
  return {&ball_slots.ball_release_1, &ball_slots.ball_release_2, &level3.ball_release_3};
}
std::array<int32_t*, 3> drops() {
  return {&level3.drop_offset_1, &level3.drop_offset_2, &level3.drop_offset_3};
}
void set_drops(const std::array<int32_t, 3>& state) {
  for (int k = 0; k < 3; ++k) {
    *releases()[k] = state[k];
    *drops()[k] = state[k] == at_rest ? full_drop : 0;
  }
}

int32_t lift_picture() { return level_scenery.at(locked_lift_item - 1).current_picture(); }

bool sound_started(int32_t n) {
  const std::string op = "start " + std::to_string(n) + " once";
  for (const std::string& s : driver::scripted_sound_log())
    if (s == op) return true;
  return false;
}

class Level3Mechanisms : public Level3Game {
 protected:
  Played play_here(const std::string& steps, const std::function<void(int64_t)>& watch = nullptr) {
    return play("play 3\n" + steps, watch, Entry::level_start);
  }
};

// ---- The locked lift and its locks ------------------------------------------------------

TEST_F(Level3Mechanisms, LockedLiftOpensOnlyWithAllFourLocks) {
  // Each lock missing in turn, then all four.
  const std::vector<std::array<int32_t, 4>> cases = {
      {0, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 0, 1}, {1, 1, 1, 0}, {1, 1, 1, 1},
  };
  for (const auto& locks : cases) {
    const bool all = locks == std::array<int32_t, 4>{1, 1, 1, 1};
    SCOPED_TRACE(::testing::PrintToString(locks));
    write_save([&] {
      stand_at({level_3_lift_x, level_3_lift_y, true});
      for (int k = 0; k < 4; ++k) level3.lock_flags[k + 1] = locks[k];
    });
    int32_t shown = 0;
    const Played p = play_here("door 2350 3075\n", [&](int64_t) {
      if (shown == 0) shown = lift_picture();
    });
    EXPECT_EQ(shown, all ? door_open : door_closed);
    EXPECT_EQ(p.done, all) << p.message;
    if (!all) { EXPECT_NE(p.message.find("no door opens here"), std::string::npos) << p.message; }
  }
}

// Each lock lever sets its lock at the end of its pull, with sound 104; a second pull
// leaves it set and plays the sound again. With the other three set, the lift's door
// shows open from the pull on.
TEST_F(Level3Mechanisms, LockLeversSetTheirLock) {
  struct Case {
    int lever, lock;
    Stand stand;
  };
  const Case cases[] = {
      {1, 1, {2300, 675, true}},
      {5, 2, {2900, 375, false}},  // facing right it stands over the void
      {12, 3, {2050, 3075, true}},
      {11, 4, {3950, 1575, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("lever " + std::to_string(c.lever));
    write_save([&] {
      stand_at(c.stand);
      patrol_ball_away();
      for (int k = 1; k <= 4; ++k) level3.lock_flags[k] = k == c.lock ? 0 : 1;
    });
    int sounds = 0;
    int32_t picture_before_set = 0, picture_after_set = 0;
    const std::string lever = "lever " + std::to_string(c.lever) + "\n";
    const Played p = play_here(lever + "wait 2\n" + lever + "wait 2\n", [&](int64_t) {
      sounds += sound_started(104);
      if (level3.lock_flags[c.lock] == 0) picture_before_set = lift_picture();
      else picture_after_set = lift_picture();
    });
    ASSERT_TRUE(p.done) << p.message;
    EXPECT_EQ(level3.lock_flags[c.lock], 1);
    EXPECT_EQ(sounds, 2);
    EXPECT_EQ(picture_before_set, door_closed);
    EXPECT_EQ(picture_after_set, door_open);
  }
}

// The exit leads to the start of level 4 as a newly reached level; the music stops.
TEST_F(Level3Mechanisms, TheExitLeadsToLevel4) {
  write_save([] { stand_at({5500, 3075, true}); });
  bool music_halted = false;
  const Played p = play_here("walk right 5700\nexit 4\n", [&](int64_t) {
    for (const std::string& s : driver::scripted_sound_log()) music_halted |= s == "halt 108";
  });
  ASSERT_TRUE(p.done) << p.message;
  EXPECT_GE(p.level4_start, 0);
  EXPECT_TRUE(music_halted);
}

// ---- The status lights ------------------------------------------------------------------

// Hidden for 51 unpaused frames, shown for 51, from the start on; frozen while paused;
// each frame draws the phase the frame before left. The panel at the lift shows lock 1
// green and the other three red.
TEST_F(Level3Mechanisms, StatusLightsBlink) {
  write_save([] {
    stand_at({level_3_lift_x, level_3_lift_y, true});
    level3.lock_flags[1] = 1;
  });
  struct Light {
    int32_t x, y;
    bool green;
  };
  // The panel's lights on the screen, with the player at the lift: lock 1 and 3 on the
  // left, 2 and 4 on the right.
  const Light panel[] = {{2655, 1425, true}, {2655, 1445, false}, {2775, 1425, false},
                         {2775, 1445, false}};
  constexpr int pause_at = 75, pause_frames = 40, frames = 320;
  // The phase after the start and after every blink step (each step changes the counter).
  std::vector<int32_t> phases;
  int32_t last_phase = 0, last_counter = 0;
  bool last_paused = false;
  bool last_clear = false;  // the frame before drew without fade or pause overlay
  bool paused_still = true, drawn_as_phase = true, colours_right = true;
  int observed = 0;
  const Played p = play_here("wait " + std::to_string(frames) + "\n", [&](int64_t) {
    if (scenario::current_screen() != "play") return;
    ++observed;
    if (observed == pause_at || observed == pause_at + pause_frames) driver::scripted_key(KEY_P, true);
    if (observed == pause_at + 1 || observed == pause_at + pause_frames + 1)
      driver::scripted_key(KEY_P, false);
    // What the frame before drew, by the phase it found.
    for (const Light& light : panel) {
      const uint32_t c = driver::scripted_pixel(light.x + 10 - player.scroll_x,
                                                light.y + 10 - player.scroll_y);
      const int r = (c >> 16) & 255, g = (c >> 8) & 255;
      const bool lit = r > 150 || g > 150;
      if (!last_clear) continue;
      if (lit != (last_phase == 1)) drawn_as_phase = false;
      if (lit && (g > r) != light.green) colours_right = false;
    }
    const bool stepped = level3.status_blink_counter != last_counter;
    if (observed == 1 || stepped) phases.push_back(level3.status_blink_phase);
    if (last_paused && session.paused && stepped) paused_still = false;
    last_clear = observed > 1 && session.fade_alpha == 0 && session.pause_alpha == 0;
    last_paused = session.paused == 1;
    last_phase = level3.status_blink_phase;
    last_counter = level3.status_blink_counter;
  });
  ASSERT_TRUE(p.done) << p.message;
  EXPECT_TRUE(paused_still);
  EXPECT_TRUE(drawn_as_phase);
  EXPECT_TRUE(colours_right);
  // Runs of equal phases over the unpaused frames: 51 each (the last one cut short).
  std::vector<int> runs{1};
  for (size_t k = 1; k < phases.size(); ++k) {
    if (phases[k] == phases[k - 1]) ++runs.back();
    else runs.push_back(1);
  }
  ASSERT_GE(runs.size(), 4u);
  EXPECT_EQ(phases.front(), 0);
  for (size_t k = 0; k + 1 < runs.size(); ++k) EXPECT_EQ(runs[k], 51) << "run " << k;
}

// ---- The barrier switches ---------------------------------------------------------------

using Barriers = std::array<int32_t, 5>;

TEST_F(Level3Mechanisms, BarrierSwitchesFlipTheirGroups) {
  struct Case {
    int lever;
    Stand stand;
    Barriers before, after;
  };
  const Barriers all_on{1, 1, 1, 1, 1}, all_off{0, 0, 0, 0, 0};
  const Case cases[] = {
      {6, {3150, 1575, true}, all_on, {0, 0, 0, 1, 1}},
      {6, {3200, 1575, false}, {0, 0, 0, 1, 1}, all_on},
      {6, {3150, 1575, true}, {0, 0, 1, 0, 1}, {1, 1, 1, 0, 1}},
      {7, {3200, 1575, true}, all_on, {0, 0, 1, 0, 1}},
      {8, {3250, 1575, true}, all_on, {1, 1, 0, 0, 0}},
      {9, {3350, 1575, false}, all_on, {0, 1, 0, 1, 0}},
      {10, {3400, 1575, false}, all_on, {1, 0, 0, 0, 1}},
      // lever 7 then 8, and 8 then 7: all five off; at 3250 the facing picks the lever
      {8, {3250, 1575, true}, {0, 0, 1, 0, 1}, all_off},
      {7, {3250, 1575, false}, {1, 1, 0, 0, 0}, all_off},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("lever " + std::to_string(c.lever) + " from " + ::testing::PrintToString(c.before));
    write_save([&] {
      stand_at(c.stand);
      for (int k = 0; k < 5; ++k) level3.barrier_on[k + 1] = c.before[k];
    });
    const Played p = play_here("lever " + std::to_string(c.lever) + "\n");
    ASSERT_TRUE(p.done) << p.message;
    Barriers now;
    for (int k = 0; k < 5; ++k) now[k] = level3.barrier_on[k + 1];
    EXPECT_EQ(now, c.after);
  }
}

// A barrier that is on kills; with all five off the way to lever 11 is free.
TEST_F(Level3Mechanisms, BarriersBarTheWayToLever11) {
  for (const Barriers& flags : {Barriers{0, 0, 0, 0, 0}, Barriers{0, 0, 0, 0, 1}}) {
    SCOPED_TRACE(::testing::PrintToString(flags));
    write_save([&] {
      stand_at({3400, 1575, true});
      for (int k = 0; k < 5; ++k) level3.barrier_on[k + 1] = flags[k];
    });
    const bool open = flags == Barriers{0, 0, 0, 0, 0};
    const Played p = play_here(open ? "walk right 3900\nlever 11\n" : "walk right 3900 dies\n");
    ASSERT_TRUE(p.done) << p.message;
    EXPECT_EQ(p.deaths, open ? 0 : 1);
  }
}

// ---- The dropping balls -----------------------------------------------------------------

// Each drop lever's ball hangs right above its stand, in both facings: a player who stays
// after the pull is hit by the falling ball. The reload after the death brings back the
// ball hanging and the status lights hidden.
TEST_F(Level3Mechanisms, ADroppedBallFallsOntoThePlayerAtItsLever) {
  struct Case {
    int lever, ball;  // ball 2..4: the lever's ball
    Stand stand;
  };
  const Case cases[] = {
      {2, 2, {3050, 975, true}}, {2, 2, {3100, 975, false}}, {3, 3, {3350, 975, true}},
      {3, 3, {3400, 975, false}}, {4, 4, {3650, 975, true}}, {4, 4, {3700, 975, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("lever " + std::to_string(c.lever) + (c.stand.right ? " right" : " left"));
    write_save([&] { stand_at(c.stand); });
    int32_t drop_at_hit = -1;
    int32_t blink_after_reset = -1;
    bool dying = false;
    const bool reload = &c == &cases[0];  // one case goes on to the reload
    const Played p = play_here("lever " + std::to_string(c.lever) + "\nwait 400 dies\n" +
                                   (reload ? "die\n" : ""),
                               [&](int64_t) {
                                 if (player.death_state == 1 && drop_at_hit < 0)
                                   drop_at_hit = *drops()[c.ball - 2];
                                 // The first frame after the death reset has run one blink step.
                                 if (dying && player.death_state == 0 && blink_after_reset < 0)
                                   blink_after_reset = level3.status_blink_phase * 100 +
                                                       level3.status_blink_counter;
                                 dying = player.death_state != 0;
                               });
    ASSERT_TRUE(p.done) << p.message;
    EXPECT_EQ(p.deaths, 1);
    // Hit on its way down, with time to walk away first.
    EXPECT_GT(drop_at_hit, 100);
    EXPECT_LT(drop_at_hit, full_drop);
    std::printf("lever %d %s: hit after a drop of %d px\n", c.lever,
                c.stand.right ? "right" : "left", drop_at_hit);
    if (!reload) continue;
    // The reload brings back the save, taken before the release, and the lights start
    // hidden again.
    EXPECT_EQ(*releases()[c.ball - 2], 0);
    EXPECT_EQ(blink_after_reset, 1);
  }
}

// A ball at rest stands at body height on storey 975 and nothing passes it, walking or
// jumping, from either side; a ball still hanging bars the crossing of storey 675.
TEST_F(Level3Mechanisms, BallsBarTheWay) {
  struct Case {
    const char* what;
    std::array<int32_t, 3> drops;  // balls 2, 3, 4
    Stand stand;
    const char* steps;
  };
  const Case cases[] = {
      {"ball 2 at rest, walking to lever 3", {at_rest, 0, 0}, {2900, 975, true}, "walk right 3350 dies\n"},
      {"ball 2 at rest, jumping over it", {at_rest, 0, 0}, {2900, 975, true}, "jump right run 2950 3350 dies\n"},
      {"ball 2 at rest, back to the ladder", {at_rest, 0, 0}, {3350, 975, false}, "walk left 2750 dies\n"},
      {"ball 3 at rest, walking to lever 4", {at_rest, at_rest, 0}, {3200, 975, true}, "walk right 3650 dies\n"},
      {"ball 3 hanging, over its pit", {at_rest, 0, at_rest}, {2850, 675, true},
       "jump right run 3000 3200\njump right run 3300 3500 dies\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_save([&] {
      stand_at(c.stand);
      patrol_ball_away();
      set_drops(c.drops);
    });
    const Played p = play_here(c.steps);
    ASSERT_TRUE(p.done) << p.message;
    EXPECT_EQ(p.deaths, 1);
  }
}

// ---- The save guard ---------------------------------------------------------------------

// A save lever writes the save only in the states of the drop order 4, 3, 2: every ball
// released has every ball to its right released too. The middle states of the orders
// 3, 4, 2 and 4, 2, 3, which a player who runs under the falling ball can still finish,
// are refused as well. The lever still animates and plays its sound.
TEST_F(Level3Mechanisms, SaveLeversSaveOnlyInTheStatesOfTheOrder432) {
  struct Case {
    std::array<int32_t, 3> drops;  // balls 2, 3, 4: 0 hanging, 1 dropping, 2 at rest
    bool saves;
  };
  const Case cases[] = {
      {{0, 0, 0}, true},   {{0, 0, 2}, true},   {{0, 2, 2}, true},  {{2, 2, 2}, true},
      {{0, 0, 1}, true},   {{1, 2, 2}, true},   {{2, 0, 0}, false}, {{0, 2, 0}, false},
      {{2, 2, 0}, false},  {{2, 0, 2}, false},  {{1, 0, 0}, false}, {{0, 1, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.drops));
    write_save([&] {
      stand_at({2900, 975, true});
      set_drops(c.drops);
    });
    bool pulled_picture = false, started = false;
    int sounds = 0;
    const Played p = play_here("lever 102\nwait 2\n", [&](int64_t) {
      // Only the pull may write a save from here on.
      if (!started) fs::remove(save_file());
      started = true;
      pulled_picture = pulled_picture || session.save_lever_sprite[1] != save_lever_rest;
      sounds += sound_started(105);
    });
    ASSERT_TRUE(p.done) << p.message;
    EXPECT_TRUE(pulled_picture);
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(fs::exists(save_file()), c.saves);
  }
}

// The wrong order on the real game: ball 2 dropped first, a save attempted, then a death.
// The reload brings back the state of the last save that was written, before the drop.
TEST_F(Level3Mechanisms, AWrongOrderIsNeverSaved) {
  write_save([] { stand_at({2900, 975, true}); });
  const Played p = play_here(
      "walk right 3150\n"
      "walk left 3100\n"
      "lever 2\n"                  // facing left: ball 2 drops first
      "walk left 2950\n"
      "lever 102\n"                // facing left: no save
      "until ball_release_1 2\n"   // ball 2 at rest: levers 3 and 4 are out of reach
      "walk right 3350 dies\n"
      "die\n"
      "expect ball_release_1 0\n"
      "expect scroll_x 2900\n"
      "expect facing_right 1\n");
  ASSERT_TRUE(p.done) << p.message;
  EXPECT_EQ(p.deaths, 1);
}

}  // namespace
