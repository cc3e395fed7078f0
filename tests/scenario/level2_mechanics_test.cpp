// Level 2's own rules on the real game, each from a save placed where it matters: the
// barrier timer across a pause and a death, a save while the timed group is off, the
// patrol ball's circuit and its saved place, the balls of the hall, the doors and the
// levers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/hazards.h"
#include "engine/level_definition.h"
#include "level2_play.h"
#include "levels/level2/level2.h"
#include "platform/driver.h"
#include "shell/save_file.h"
#include "tests/common/sanitizers.h"
#include "trials.h"

namespace {

using scenario::Played;
using scenario::SaveFolder;

constexpr int timed_members[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // barrier_on[..]

// Every member of the timed group and the spare flag agree; returns their state.
int32_t timed_group_state() {
  const int32_t key = level2.barrier_on[1];
  for (int k : timed_members) EXPECT_EQ(level2.barrier_on[k], key) << "barrier_on " << k;
  return key;
}

// Taps a key: down in frame at, up in the next.
void tap(int key, int64_t frame, int64_t at) {
  if (frame == at) driver::scripted_key(key, true);
  if (frame == at + 1) driver::scripted_key(key, false);
}

// ---- The barrier timer ---------------------------------------------------------------

struct PauseCase {
  const char* name;
  int64_t pause_at;  // frame of the P press (-1: no pause)
  int64_t length;    // frames between the two releases of P
};

TEST(Level2BarrierTimer, SwitchesEvery101UnpausedFrames) {
  // Under the sanitizers one case: the pause shifts every later switch.
  const std::vector<PauseCase> all = {
      {"unpaused", -1, 0}, {"paused while on", 50, 30}, {"paused while off", 150, 7}};
  const std::vector<PauseCase> cases =
      test_build::under_sanitizers ? std::vector<PauseCase>{all[1]} : all;
  SaveFolder folder;
  scenario::write_level_2_save(folder);
  // Per case, the frames (counted from the trial's first frame, as from a level start)
  // whose collision test first sees the group's new state.
  static std::vector<std::vector<int64_t>> switches;
  switches.assign(cases.size(), {});
  static int32_t last = 1;
  std::vector<scenario::Trial> trials;
  for (size_t i = 0; i < cases.size(); ++i) {
    const PauseCase c = cases[i];
    scenario::Trial t;
    t.at_start = scenario::from_start_values([] { last = 1; });
    t.after = [c, i](int64_t f) {
      if (c.pause_at >= 0) {
        tap(KEY_P, f, c.pause_at);
        tap(KEY_P, f, c.pause_at + c.length);
      }
      const int32_t state = timed_group_state();
      EXPECT_EQ(level2.barrier_on[13], 1);  // barrier 12 is lever 2's alone
      if (state != last) switches[i].push_back(f + 1);
      last = state;
      return f < 450;
    };
    trials.push_back(t);
  }
  scenario::run_trials(folder, trials);
  for (size_t i = 0; i < cases.size(); ++i) {
    const PauseCase& c = cases[i];
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(trials[i].passed) << trials[i].message;
    // On in frames 1..101, off in 102..202, on from 203; a pause before a switch delays
    // it by the paused frames.
    std::vector<int64_t> expected;
    for (int64_t at : {102, 203, 304, 405})
      expected.push_back(at + (c.pause_at >= 0 && at > c.pause_at ? c.length : 0));
    while (!expected.empty() && expected.back() > 451) expected.pop_back();
    EXPECT_EQ(switches[i], expected);
  }
}

// Drawn while on, gone while off; deadly from the first frame the group is on again: a
// save with the group off and the player standing in barrier 2's column.
TEST(Level2BarrierTimer, LitAndDeadlyOnlyWhileOn) {
  SaveFolder folder;
  scenario::write_level_2_save(folder, [] {
    for (int k : timed_members) level2.barrier_on[k] = 0;
    player.scroll_x = 1600;  // the body column at x 1950
    player.scroll_y = 2175;
  });
  static int lit_off = -1, lit_on = -1;
  static int64_t hit_at = -1;
  hit_at = -1;
  static const std::filesystem::path dir = std::filesystem::path(MORVASK_BINARY_DIR) / "screens";
  std::filesystem::create_directories(dir);
  // Pixels brighter than the dark scenery (every channel above 180) over barriers 3..7.
  auto lit = [] {
    int n = 0;
    for (int y = 130; y < 340; ++y)
      for (int x = 410; x < 620; ++x) {
        const uint32_t p = driver::scripted_pixel(x, y);
        n += ((p >> 16) & 255) > 180 && ((p >> 8) & 255) > 180 && (p & 255) > 180;
      }
    return n;
  };
  const Played played = scenario::play_level_2(folder, "", [&lit](int64_t f) {
    if (f == 90) {
      lit_off = lit();
      driver::write_screenshot((dir / "level2_barriers_off.png").string());
    }
    if (f == 160) {
      lit_on = lit();
      driver::write_screenshot((dir / "level2_barriers_on.png").string());
    }
    if (hit_at < 0 && player.death_state != 0) hit_at = f;
    return f < 170;
  });
  ASSERT_TRUE(played.done) << played.message;
  EXPECT_LT(lit_off, 200);
  EXPECT_GT(lit_on, 2000);
  // The watch sees frame f's outcome at the start of frame f + 1: the hit comes in frame
  // 102, the first with the group on.
  EXPECT_EQ(hit_at, 102);
}

// ---- A save while the group is off, and a death after it ------------------------------

TEST(Level2Save, WhileTheGroupIsOffAndTheReloadAfterADeath) {
  SaveFolder folder;
  scenario::write_level_2_save(folder, [] {
    player.scroll_x = 2700;  // save lever 103, facing right
    player.scroll_y = 2175;
  });
  static std::string line;
  static int32_t saved_x = -1, saved_y = -1, saved_phase = -1;
  static std::vector<int32_t> after_reload;  // the group's state in the frames after the reload
  static int32_t reload_x = -1, reload_y = -1, reload_phase = -1;
  static float reload_angle = -1;
  static int64_t reload_at = -1;
  static std::vector<std::string> music_starts;
  line.clear();
  after_reload.clear();
  reload_at = -1;
  music_starts.clear();
  static BallSlots before;  // the ball slots as the frame before this one left them
  static int32_t phase_before = 0;
  const Played played = scenario::play_level_2(
      folder, "until barrier_on[1] 0\nlever 103\n", [&folder](int64_t f) {
        for (const std::string& op : driver::scripted_sound_log())
          if (op.rfind("start 107", 0) == 0) music_starts.push_back(op);
        if (f == 0) {
          // The pull ended in the frame before, which wrote the save before the balls
          // moved.
          line = folder.saved();
          saved_x = before.ball_offset_x;
          saved_y = before.ball_offset_y;
          saved_phase = phase_before;
          start_dying();
        }
        before = ball_slots;
        phase_before = level2.patrol_phase;
        if (f <= 0) return true;
        if (reload_at < 0 && player.death_state == 0) {
          reload_at = f;
          reload_x = ball_slots.ball_offset_x;
          reload_y = ball_slots.ball_offset_y;
          reload_phase = level2.patrol_phase;
          reload_angle = session.ball_angle[0];
        }
        if (reload_at >= 0) after_reload.push_back(timed_group_state());
        return after_reload.size() < 110;
      });
  ASSERT_TRUE(played.done) << played.message;
  ASSERT_EQ(line.size(), 370u);
  EXPECT_EQ(save_field_value(line, 2), 2);
  EXPECT_EQ(save_field_value(line, 3), 2700);
  EXPECT_EQ(save_field_value(line, 4), 2175);
  for (int k = 25; k <= 36; ++k) EXPECT_EQ(save_field_value(line, k), 0) << "field " << k;
  EXPECT_EQ(save_field_value(line, 37), 1);  // barrier 12, lever 2's
  EXPECT_EQ(save_field_value(line, 10), saved_x);
  EXPECT_EQ(save_field_value(line, 11), saved_y);
  EXPECT_EQ(save_field_value(line, 12), saved_phase);

  // The reload brings the group back off for 101 frames (the frame of the reload is the
  // first), the patrol ball from where the save found it (it moved on while the lever was
  // pulled and the player died; the frame of the reload takes one step) and the swinging
  // balls from their centres.
  ASSERT_GE(reload_at, 0) << "no reload";
  ASSERT_EQ(after_reload.size(), 110u);
  EXPECT_EQ(std::count(after_reload.begin(), after_reload.begin() + 100, 0), 100);
  EXPECT_EQ(after_reload[100], 1);
  EXPECT_NE(saved_x + saved_y, 0);
  EXPECT_EQ(std::abs(reload_x - saved_x) + std::abs(reload_y - saved_y), 10);
  EXPECT_EQ(reload_phase, save_field_value(line, 12));
  EXPECT_EQ(reload_angle, 0.05f);
  // The level music started once, when the play began; the death does not restart it.
  EXPECT_EQ(music_starts, std::vector<std::string>{"start 107 loop"});
}

// ---- The balls ----------------------------------------------------------------------

struct BallPlace {
  int32_t x, y;  // world position of the picture
};
BallPlace world_of(int ball) {
  const ScreenPoint at = ball_screen_position(level_2.balls[ball - 1]);
  return {at.x + player.scroll_x, at.y + player.scroll_y};
}

TEST(Level2Balls, PatrolCircuitAndTheHallBalls) {
  SaveFolder folder;
  scenario::write_level_2_save(folder);
  static std::vector<BallPlace> patrol;
  static std::vector<int32_t> phases;
  static int level_with = 0, centred_together = 0, one_centred = 0;
  patrol.clear();
  phases.clear();
  level_with = centred_together = one_centred = 0;
  const Played played = scenario::play_level_2(folder, "", [](int64_t f) {
    if (f < 0) return true;
    patrol.push_back({ball_slots.ball_offset_x, ball_slots.ball_offset_y});
    phases.push_back(level2.patrol_phase);
    const BallPlace b1 = world_of(1), b2 = world_of(2), b3 = world_of(3);
    level_with += b1.y == b2.y;
    const bool hall_centred = b1.y == 2175, low_centred = b3.x == 4600;
    centred_together += hall_centred && low_centred;
    one_centred += hall_centred != low_centred;
    return f < 299;
  });
  ASSERT_TRUE(played.done) << played.message;
  ASSERT_EQ(patrol.size(), 300u);
  EXPECT_EQ(level_with, 300);
  EXPECT_GT(centred_together, 0);
  EXPECT_EQ(one_centred, 0);

  // From (0, 0) in phase 1: one circuit of the rectangle (400 x 300) in 142 frames, 10
  // pixels per frame along its edges, standing still for one frame at the two corners
  // where the phase turns.
  EXPECT_EQ(patrol[0].x, 0);
  EXPECT_EQ(patrol[0].y, 0);
  EXPECT_EQ(phases[0], 1);
  int still = 0;
  for (size_t t = 1; t < patrol.size(); ++t) {
    SCOPED_TRACE(t);
    const int dx = std::abs(patrol[t].x - patrol[t - 1].x), dy = std::abs(patrol[t].y - patrol[t - 1].y);
    EXPECT_TRUE((dx == 10 && dy == 0) || (dx == 0 && dy == 10) || (dx == 0 && dy == 0));
    const bool on_edge = patrol[t].x == 0 || patrol[t].x == 400 || patrol[t].y == 0 || patrol[t].y == 300;
    EXPECT_TRUE(on_edge);
    if (dx == 0 && dy == 0) {
      ++still;
      const bool far_corner = patrol[t].x == 400 && patrol[t].y == 300;
      const bool home = patrol[t].x == 0 && patrol[t].y == 0;
      EXPECT_TRUE(far_corner || home);
      EXPECT_NE(phases[t], phases[t - 1]);  // the frame in which the phase turns
    }
    if (t >= 142) {
      EXPECT_EQ(patrol[t].x, patrol[t - 142].x);
      EXPECT_EQ(patrol[t].y, patrol[t - 142].y);
    }
  }
  EXPECT_EQ(still, 4);  // two circuits' worth of corners in 300 frames
  // Outward along the top first, then down the right side.
  EXPECT_EQ(patrol[40].x, 400);
  EXPECT_EQ(patrol[40].y, 0);
  EXPECT_EQ(patrol[70].y, 300);
}

// ---- Doors ----------------------------------------------------------------------------

struct DoorCase {
  const char* name;
  int32_t x, y;          // the stand
  int32_t flag;          // door_usable[flag] set to open before (0: none)
  bool opens;
  int32_t end_x, end_y;  // where the passage ends
  float angle = 0.0f;    // ball_angle[0] at the start
};

TEST(Level2Doors, UpAtEachStand) {
  const DoorCase all[] = {
      {"the start door has no row", 800, 1575, 0, false, 0, 0},
      {"lift door 2 down", 2350, 1575, 0, true, 2350, 2475},
      {"lift door 5 up", 2350, 2475, 0, true, 2350, 1575},
      {"lift door 3 down", 2600, 1575, 0, true, 2600, 2175},
      {"lift door 4 up", 2600, 2175, 0, true, 2600, 1575},
      {"door 6", 3600, 2475, 0, true, 4600, 2475, 3.14f},  // arriving as ball 3 swings away
      {"door 7", 4600, 2475, 0, true, 3600, 2475},
      {"door 8", 1600, 2775, 0, true, 2350, 2775},
      {"door 9", 2350, 2775, 0, true, 1600, 2775},
      {"door 10 shut at the start", 3200, 2775, 0, false, 0, 0},
      {"door 10 after lever 1", 3200, 2775, 10, true, 3600, 2775},
      {"door 11 open from the start", 3600, 2775, 0, true, 3200, 2775},
      {"the exit shut at the start", level_2_exit_x, level_2_exit_y, 0, false, 0, 0},
  };
  // Under the sanitizers a lift, a door, a shut door and the start door.
  std::vector<DoorCase> cases(std::begin(all), std::end(all));
  if (test_build::under_sanitizers) cases = {all[0], all[1], all[7], all[9]};
  SaveFolder folder;
  scenario::write_level_2_save(folder);
  std::vector<scenario::Trial> trials;
  for (const DoorCase& c : cases) {
    const std::string at = std::to_string(c.end_x) + " " + std::to_string(c.end_y);
    scenario::Trial t;
    t.at_start = scenario::from_start_values([c] {
      player.scroll_x = c.x;
      player.scroll_y = c.y;
      if (c.flag) level2.door_usable[c.flag] = 1;
      session.ball_angle[0] = c.angle;
    });
    t.steps = "wait 2\ndoor " + at + "\n";
    trials.push_back(t);
  }
  scenario::run_trials(folder, trials);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    if (cases[i].opens) {
      EXPECT_TRUE(trials[i].passed) << trials[i].message;
    } else {
      EXPECT_NE(trials[i].message.find("no door opens here"), std::string::npos) << trials[i].message;
    }
  }
}

// The sound operations of a run, in order, and how many of level 2's pictures are still
// loaded once the run has left the level (but those the level started next loads too).
std::vector<std::string> sound_ops;
int32_t pictures_after = -1, pictures_of_its_own = 0;
bool collect(int64_t f, bool left) {
  for (const std::string& op : driver::scripted_sound_log()) sound_ops.push_back(op);
  if (!left) return true;
  const LevelDefinition* next = current_level != &level_2 ? current_level : nullptr;
  pictures_after = pictures_of_its_own = 0;
  for (const NumberRange& range : level_2.assets.pictures)
    for (int32_t n = range.first; n <= range.last; ++n) {
      bool shared = false;
      for (const NumberRange& r : next ? next->assets.pictures : std::span<const NumberRange>{})
        shared = shared || (n >= r.first && n <= r.last);
      if (shared) continue;
      ++pictures_of_its_own;
      pictures_after += sprite_loaded(n) ? 1 : 0;
    }
  return false;
}

TEST(Level2Leaving, TheExitAfterLever3StartsLevel3AndReleasesTheLevel) {
  SaveFolder folder;
  scenario::write_level_2_save(folder, [] {
    player.scroll_x = level_2_exit_x;
    player.scroll_y = level_2_exit_y;
    level2.door_usable[1] = 1;
  });
  sound_ops.clear();
  const Played played = scenario::play_level_2(folder, "exit 3\n", [](int64_t f) { return collect(f, f >= 0); });
  ASSERT_TRUE(played.done) << played.message;
  EXPECT_NE(std::find(sound_ops.begin(), sound_ops.end(), "halt 107"), sound_ops.end());
  EXPECT_GT(pictures_of_its_own, 0);
  EXPECT_EQ(pictures_after, 0);
}

TEST(Level2Leaving, EscapeHaltsTheLevelsSoundsAndKeepsItsPictures) {
  SaveFolder folder;
  scenario::write_level_2_save(folder);
  sound_ops.clear();
  const Played played = scenario::play_level_2(folder, "wait 10\nescape play\n", [](int64_t f) { return collect(f, f >= 0); });
  ASSERT_TRUE(played.done) << played.message;
  // What the play halts, once its music started.
  auto op = std::find(sound_ops.begin(), sound_ops.end(), "start 107 loop");
  ASSERT_NE(op, sound_ops.end());
  std::vector<std::string> halts;
  for (; op != sound_ops.end(); ++op)
    if (op->rfind("halt ", 0) == 0) halts.push_back(*op);
  EXPECT_EQ(halts, (std::vector<std::string>{"halt 101", "halt 104", "halt 105", "halt 107"}));
  EXPECT_EQ(pictures_after, 283);
}

// ---- Levers ---------------------------------------------------------------------------

struct LeverCase {
  int32_t id;
  int32_t x, y;    // the stand facing right
  int door;        // the door_usable the pull opens (0: none)
  int barrier;     // the barrier_on the pull switches off (0: none)
  int item;        // the door item that shows the opened door (0: none)
};

TEST(Level2Levers, EachPullChangesItsOwnFlagFacingEitherWay) {
  const LeverCase cases[] = {
      {3, 4600, 1575, 1, 0, 1461},  // the exit
      {1, 2300, 2175, 10, 0, 560},  // door 10
      {2, 3000, 2775, 0, 13, 0},    // barrier 12
      {101, 3250, 2475, 0, 0, 0},   {102, 3700, 2775, 0, 0, 0}, {103, 2700, 2175, 0, 0, 0},
  };
  struct Seen {
    Level2Variables after;
    int32_t item_picture = 0;
    std::string line_before, line_after;
  };
  static std::vector<Seen> seen;
  seen.assign(2 * std::size(cases), {});
  SaveFolder folder;
  scenario::write_level_2_save(folder);
  static const SaveFolder* file = nullptr;
  file = &folder;
  std::vector<scenario::Trial> trials;
  for (size_t i = 0; i < 2 * std::size(cases); ++i) {
    const LeverCase c = cases[i / 2];
    const bool right = i % 2 == 0;
    scenario::Trial t;
    t.at_start = scenario::from_start_values([c, right, i] {
      // The timed group off: lever 1 stands among barriers 8..11.
      for (int k : timed_members) level2.barrier_on[k] = 0;
      player.scroll_x = right ? c.x : c.x + 50;
      player.scroll_y = c.y;
      player.facing_right = right ? 1 : 0;
      player.player_sprite = right ? 421 : 439;
      seen[i].line_before = file->saved();
    });
    t.steps = "lever " + std::to_string(c.id) + "\nwait 1\n";
    t.after = [c, i](int64_t) {
      seen[i].after = level2;
      if (c.item) seen[i].item_picture = level_scenery.at(c.item - 1).current_picture();
      seen[i].line_after = file->saved();
      return false;
    };
    trials.push_back(t);
  }
  scenario::run_trials(folder, trials);
  for (size_t i = 0; i < trials.size(); ++i) {
    const LeverCase& c = cases[i / 2];
    const bool right = i % 2 == 0;
    SCOPED_TRACE(std::to_string(c.id) + (right ? " facing right" : " facing left"));
    ASSERT_TRUE(trials[i].passed) << trials[i].message;
    const Seen& s = seen[i];
    // The door flags at their start values and barrier 12 on, but for the lever's own flag.
    for (int k = 1; k <= 11; ++k)
      EXPECT_EQ(s.after.door_usable[k], k == c.door || (k != 1 && k != 10) ? 1 : 0) << "door " << k;
    EXPECT_EQ(s.after.barrier_on[13], c.barrier == 13 ? 0 : 1);
    if (c.item) {
      EXPECT_EQ(s.item_picture, 130);
    }
    // Only a save lever writes the file, with the player at its stand.
    if (c.door || c.barrier) {
      EXPECT_EQ(s.line_after, s.line_before);
    } else {
      ASSERT_EQ(s.line_after.size(), 370u);
      EXPECT_EQ(save_field_value(s.line_after, 3), right ? c.x : c.x + 50);
      EXPECT_EQ(save_field_value(s.line_after, 4), c.y);
      EXPECT_EQ(save_field_value(s.line_after, 5), right ? 1 : 0);
    }
  }
}

}  // namespace
