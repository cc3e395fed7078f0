// The save guard of level 4 on the real game, in the frames around the countdown's end.
//
// A save lever's pull ends (its sound, its effect) in the lever phase, the countdown
// steps later in the same frame, and the save is written after both. A pull that ends
// in the very frame the clocks reach 0:00 must not save: the countdown has shut door 2,
// the only way to the finish, for good. Each case pulls save lever 101 so that its pull
// ends a few frames before, in, or after that frame; the save is written or refused,
// the lever moves and sounds either way, and after a death the reload brings back a
// level whose doors 2 and 3 are open.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "autopilot.h"
#include "engine/level_definition.h"
#include "engine/play_state.h"
#include "game_folder.h"
#include "levels/level4/level4.h"
#include "platform/driver.h"
#include "shell/handover.h"
#include "shell/save_file.h"
#include "shell/screens.h"

namespace {

constexpr int32_t standing_left = 439;
constexpr int32_t save_lever_rest = 199;
constexpr int save_lever_101 = 0;  // its entry in the save-lever pictures
constexpr int32_t start_seconds = 4;  // on the clocks when the alarm lever is pulled

// From the alarm lever (the player at its left-hand stand) up to save lever 101, whose
// pull starts `wait` frames after the clocks have shown 0:01; then down again and into
// barrier 8, and back after the death.
std::string steps(int wait) {
  return "play 4\nlever 1\n"
         "run right 3050\nclimb up 2775\nwalk left 2950\n"
         "until countdown_seconds " + std::to_string(digit_zero + 1) + "\n"
         "wait " + std::to_string(wait) + "\n"
         "lever 101\n"
         "run right 3050\nclimb down 3075\ntimers 2 0 40\nrun left 2700 dies\ndie\n";
}

void continue_level_4() {
  continue_requested = 1;
  run_screens(level_start_screen(level_4.level_number));
}

// Level 4 from its start values, the player at the alarm lever's left-hand stand.
void arrange_start_of_case() {
  player.scroll_x = 2900;
  player.scroll_y = 3075;
  player.facing_right = 0;
  player.player_sprite = standing_left;
  level4.countdown_minutes = digit_zero;
  level4.countdown_seconds = digit_zero + start_seconds;
}

// What one run saw.
struct Seen {
  int64_t pull_end = -1;    // the frame in which save lever 101's pull ended
  int64_t zero = -1;        // the frame in which the clocks reached 0:00
  int sounds = 0;           // sound 105 started
  int pulled_frames = 0;    // frames that drew save lever 101 pulled
  bool done = false;
  std::string message;
  std::string save_before, save_after;  // the save file before the pull and at the end
  int32_t door_2 = -1, door_3 = -1, minutes = -1, seconds = -1, x = -1, y = -1;  // at the end
};

std::unique_ptr<scenario::Autopilot> pilot;
Seen* seen = nullptr;
const scenario::GameFolder* folder = nullptr;

// At the start of frame n + 1: what frame n did.
bool on_frame(int64_t n) {
  const bool more = pilot->frame(n);
  Seen& s = *seen;
  const bool playing = scenario::current_screen() == "play";
  if (playing && s.zero < 0 && level4.countdown_minutes == digit_zero &&
      level4.countdown_seconds == digit_zero)
    s.zero = n - 1;
  const std::vector<std::string>& sounds = driver::scripted_sound_log();
  if (std::count(sounds.begin(), sounds.end(), "start 105 once") > 0) {
    ++s.sounds;
    s.pull_end = n - 1;
  }
  if (playing && session.save_lever_sprite[save_lever_101] != save_lever_rest) ++s.pulled_frames;
  if (player.lever_anim_id == 101 && s.save_before.empty()) s.save_before = folder->saved();
  return more;
}

Seen play_case(int wait) {
  scenario::GameFolder game("save-guard", 20000);
  game.write_level_save(level_4, arrange_start_of_case);

  Seen s;
  pilot = std::make_unique<scenario::Autopilot>(steps(wait));
  seen = &s;
  folder = &game;
  driver::ScriptedConfig c = game.config;
  c.on_frame = on_frame;
  driver::run_scripted(c, continue_level_4);
  s.done = pilot->done();
  s.message = pilot->message();
  s.save_after = game.saved();
  s.door_2 = level4.door_usable[finish_passage_door];
  s.door_3 = level4.door_usable[finish_passage_back];
  s.minutes = level4.countdown_minutes;
  s.seconds = level4.countdown_seconds;
  s.x = player.scroll_x;
  s.y = player.scroll_y;
  pilot.reset();
  seen = nullptr;
  folder = nullptr;
  return s;
}

int32_t field(const std::string& line, int k) {
  return static_cast<int32_t>(std::stoll(line.substr((k - 1) * 10, 10)));
}

TEST(Level4SaveGuard, NoSaveFromThePullThatEndsAsTheClocksReachZeroOrLater) {
  // The first run finds where its pull ends against the 0:00 step; the others move the
  // pull by the frames needed to end it 2 and 1 frames before, in, and 1 and 2 frames
  // after the frame of the step.
  const int first_wait = 34;
  const Seen first = play_case(first_wait);
  ASSERT_TRUE(first.done) << first.message;
  ASSERT_GE(first.pull_end, 0);
  ASSERT_GE(first.zero, 0);
  const int64_t first_offset = first.pull_end - first.zero;

  for (int offset = -2; offset <= 2; ++offset) {
    SCOPED_TRACE("the pull ends " + std::to_string(offset) + " frames after the 0:00 step");
    const int wait = first_wait + static_cast<int>(offset - first_offset);
    ASSERT_GE(wait, 0);
    const Seen s = wait == first_wait ? first : play_case(wait);
    ASSERT_TRUE(s.done) << s.message;
    ASSERT_EQ(s.pull_end - s.zero, offset);

    // What the player sees and hears is the same whether the save is written or not.
    EXPECT_EQ(s.sounds, 1);
    EXPECT_EQ(s.pulled_frames, 10);

    ASSERT_FALSE(s.save_before.empty());
    if (offset < 0) {
      // Written with the clocks at 0:01: the doors open, the player at the lever.
      ASSERT_NE(s.save_after, s.save_before);
      EXPECT_EQ(field(s.save_after, 3), 2950);
      EXPECT_EQ(field(s.save_after, 4), 2775);
      EXPECT_EQ(field(s.save_after, 16 + finish_passage_door), 1);
      EXPECT_EQ(field(s.save_after, 16 + finish_passage_back), 1);
      EXPECT_EQ(field(s.save_after, 39), digit_zero);
      EXPECT_EQ(field(s.save_after, 40), digit_zero + 1);
    } else {
      EXPECT_EQ(s.save_after, s.save_before);
    }
    // After the death the reload brings back the last save: the way to the finish open.
    EXPECT_EQ(s.door_2, 1);
    EXPECT_EQ(s.door_3, 1);
    EXPECT_FALSE(s.minutes == digit_zero && s.seconds == digit_zero);
    EXPECT_EQ(s.x, offset < 0 ? 2950 : 2900);
    EXPECT_EQ(s.y, offset < 0 ? 2775 : 3075);
  }
}

}  // namespace
