// Level 4's alarm, countdown and finish line on the real game: each case starts from a
// save placed just before it (the player comes back there through the engine's reload)
// and is played with the autopilot's steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/level_definition.h"
#include "engine/play_state.h"
#include "level4_game.h"
#include "levels/level4/level4.h"
#include "platform/driver.h"
#include "shell/save_file.h"

using namespace level4_game;

namespace {

constexpr int step_frames = 61;   // unpaused frames between two countdown steps
constexpr int blink_frames = 16;  // unpaused frames between two changes of the lamps
constexpr int start_seconds = 85;

// A save with the player at (x, y) and the clocks at minutes:seconds.
std::string save_at(int32_t x, int32_t y, bool right, int minutes, int seconds,
                    std::map<int, int32_t> more = {}) {
  std::map<int, int32_t> fields = standing_at(x, y, right);
  fields[39] = digit_zero + minutes;
  fields[40] = digit_zero + seconds;
  for (const auto& [k, v] : more) fields[k] = v;
  return save_line(fields);
}
std::string at_alarm_lever(int minutes, int seconds, std::map<int, int32_t> more = {}) {
  return save_at(2900, 3075, false, minutes, seconds, std::move(more));
}

// The state after a frame of a trial, and the sound operations the frame made.
struct Frame {
  int32_t seconds_left, tick, running, alarm, blink, flash, ended, finishing, fade;
  int32_t door_2, door_3, lift, paused, x, y, death, save_lever;
  std::string screen;
  std::vector<std::string> sounds;
};

struct Recorder {
  std::vector<std::vector<Frame>> trials;
  // At the start of frame f + 1: the state after frame f and the sounds it made.
  void see(size_t trial, int64_t frame) {
    if (trials.size() <= trial) trials.resize(trial + 1);
    if (frame == 0) return;
    const Level4Variables& v = level4;
    trials[trial].push_back(
        {(v.countdown_minutes - digit_zero) * seconds_per_minute + v.countdown_seconds - digit_zero,
         v.countdown_tick, v.countdown_running, v.alarm_active, v.alarm_blink_phase,
         v.alarm_flash_alpha, v.countdown_ended, v.finishing, session.fade_alpha,
         v.door_usable[finish_passage_door], v.door_usable[finish_passage_back],
         v.door_usable[alarm_lift_door], session.paused, player.scroll_x, player.scroll_y,
         player.death_state, session.save_lever_sprite[0], scenario::current_screen(),
         driver::scripted_sound_log()});
  }
  std::function<void(size_t, int64_t)> watch() {
    return [this](size_t t, int64_t f) { see(t, f); };
  }
};

bool made(const Frame& f, const std::string& op) {
  return std::find(f.sounds.begin(), f.sounds.end(), op) != f.sounds.end();
}
// The first frame from `from` on that satisfies pred, or -1.
int first(const std::vector<Frame>& frames, int from, const std::function<bool(const Frame&)>& pred) {
  for (size_t i = std::max(from, 0); i < frames.size(); ++i)
    if (pred(frames[i])) return static_cast<int>(i);
  return -1;
}
// The frames in which the clocks stepped.
std::vector<int> countdown_steps(const std::vector<Frame>& frames) {
  std::vector<int> out;
  for (size_t i = 1; i < frames.size(); ++i)
    if (frames[i].seconds_left != frames[i - 1].seconds_left) out.push_back(static_cast<int>(i));
  return out;
}
// Frames from..to (from excluded) in which the game stood paused.
int paused_between(const std::vector<Frame>& frames, int from, int to) {
  int n = 0;
  // Frame i runs the unpaused steps when the frame before it left the game unpaused.
  for (int i = from + 1; i <= to; ++i) n += frames[i - 1].paused;
  return n;
}

Trial trial(const std::string& save, const std::string& steps) {
  Trial t;
  t.save = save;
  t.steps = steps;
  return t;
}

// ---- The alarm and the countdown --------------------------------------------------------

TEST(Level4Alarm, TheClocksStandUntilThePullThenStepEvery61UnpausedFrames) {
  std::vector<Trial> trials = {
      // Long before the pull; the pull; a pause of 37 frames; a second pull later on.
      trial(at_alarm_lever(1, 25), "wait 400\nlever 1\nwait 100\ntap P\nwait 37\ntap P\n"
                                   "wait 200\nlever 1\nwait 200\n"),
  };
  Recorder rec;
  Game game(trials[0].save);
  run_trials(game, trials, rec.watch());
  ASSERT_TRUE(trials[0].passed) << trials[0].message;
  const std::vector<Frame>& f = rec.trials[0];

  const int pull = first(f, 0, [](const Frame& x) { return x.alarm == 1; });
  ASSERT_GT(pull, 400);
  for (int i = 0; i < pull; ++i) {
    ASSERT_EQ(f[i].seconds_left, start_seconds) << i;
    ASSERT_EQ(f[i].blink + f[i].flash + f[i].running, 0) << i;
  }
  // The pull: the lever's sound, then the alarm's; the lift opens; the countdown runs.
  const std::vector<std::string>& ops = f[pull].sounds;
  const auto lever = std::find(ops.begin(), ops.end(), "start 104 once");
  ASSERT_NE(lever, ops.end());
  EXPECT_NE(std::find(lever, ops.end(), "start 106 loop"), ops.end());
  EXPECT_EQ(f[pull].lift, 1);
  EXPECT_EQ(f[pull].running, 1);

  // Steps: the first 0..60 frames after the pull, then every 61 unpaused frames; the
  // pause delays the step it falls in by exactly its frames, and the second pull
  // (sound 106 starts again) leaves the rhythm alone.
  const std::vector<int> steps = countdown_steps(f);
  ASSERT_GE(steps.size(), 8u);
  EXPECT_LE(steps[0] - pull, step_frames - 1);
  int paused_total = 0;
  for (size_t k = 1; k < steps.size(); ++k) {
    const int paused = paused_between(f, steps[k - 1], steps[k]);
    paused_total += paused;
    EXPECT_EQ(steps[k] - steps[k - 1] - paused, step_frames) << "step " << k;
    EXPECT_EQ(f[steps[k]].seconds_left, start_seconds - 1 - static_cast<int>(k));
  }
  EXPECT_GE(paused_total, 37);
  int alarm_starts = 0;
  for (const Frame& x : f) alarm_starts += made(x, "start 106 loop") ? 1 : 0;
  EXPECT_EQ(alarm_starts, 2);

  // The lamps and the flash: lit 16 unpaused frames, dark 16, the first change 15
  // frames after the pull (the first alarm since the level's start).
  std::vector<int> changes;
  for (size_t i = pull + 1; i < f.size(); ++i) {
    EXPECT_EQ(f[i].flash, f[i].blink ? 50 : 0) << i;
    if (f[i].blink != f[i - 1].blink) changes.push_back(static_cast<int>(i));
  }
  ASSERT_GE(changes.size(), 10u);
  EXPECT_EQ(changes[0] - pull, blink_frames - 1);
  for (size_t k = 1; k < changes.size(); ++k)
    EXPECT_EQ(changes[k] - changes[k - 1] - paused_between(f, changes[k - 1], changes[k]),
              blink_frames)
        << "change " << k;
}

TEST(Level4Alarm, AtZeroDoors2And3CloseAndNoSaveLeverSavesUntilADeath) {
  // The clocks at 0:02: the pull, 0:00; a second pull, which changes no digit and ends
  // again; up to save lever 101, which saves nothing now; a death at barrier 8; the
  // save lever again, which saves.
  std::vector<Trial> trials = {trial(
      at_alarm_lever(0, 2),
      "lever 1\nuntil countdown_ended 1\nwait 5\nlever 1\nwait 5\nuntil countdown_running 0\n"
      "run right 3050\nclimb up 2775\nwalk left 2950\nmark\nlever 101\nwait 5\nmark\n"
      "run right 3050\nclimb down 3075\ntimers 2 0 40\nrun left 2700 dies\ndie\n"
      "run right 3050\nclimb up 2775\nwalk left 2950\nlever 101\nwait 5\nmark\n")};
  std::vector<std::string> saved;
  Game game(trials[0].save);
  trials[0].at_mark = [&](size_t) { saved.push_back(game.saved()); };
  Recorder rec;
  run_trials(game, trials, rec.watch());
  ASSERT_TRUE(trials[0].passed) << trials[0].message;
  const std::vector<Frame>& f = rec.trials[0];

  const int end = first(f, 0, [](const Frame& x) { return x.ended == 1; });
  ASSERT_GT(end, 0);
  const Frame& e = f[end];
  EXPECT_EQ(e.seconds_left, 0);
  EXPECT_EQ(e.door_2 + e.door_3 + e.alarm + e.blink + e.flash + e.running, 0);
  EXPECT_TRUE(made(e, "halt 106"));
  // The second pull: the alarm sounds again until the next step, which leaves 0:00 and
  // ends the countdown as before.
  const int again = first(f, end + 1, [](const Frame& x) { return x.alarm == 1; });
  ASSERT_GT(again, end);
  EXPECT_TRUE(made(f[again], "start 106 loop"));
  const int over = first(f, again, [](const Frame& x) { return x.running == 0; });
  ASSERT_GT(over, again);
  EXPECT_LE(over - again, step_frames);
  EXPECT_TRUE(made(f[over], "halt 106"));
  for (int i = end; i < over + 10; ++i) EXPECT_EQ(f[i].seconds_left, 0) << i;
  EXPECT_EQ(f[over].door_2 + f[over].door_3 + f[over].alarm, 0);

  // Save lever 101 after the end: it moves and sounds, the file stays as it was.
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved[0], trials[0].save);
  EXPECT_EQ(saved[1], trials[0].save);
  int pulled = 0, sounded = 0;
  for (const Frame& x : f) {
    pulled += x.save_lever != 199 ? 1 : 0;
    sounded += made(x, "start 105 once") ? 1 : 0;
  }
  EXPECT_GT(pulled, 0);
  EXPECT_EQ(sounded, 2);
  // After the death the save lever saves again.
  EXPECT_NE(saved[2], trials[0].save);
  EXPECT_EQ(save_field_value(saved[2], 3), 2950);
  EXPECT_EQ(save_field_value(saved[2], 4), 2775);
}

TEST(Level4Alarm, ADeathSilencesTheAlarmAndASaveFromTheAlarmComesBackStanding) {
  std::vector<Trial> trials = {
      // The alarm from a quiet save; a death at barrier 8: the alarm is off again.
      trial(at_alarm_lever(1, 25), "lever 1\nwait 100\nrun right 3050\ntimers 2 0 40\n"
                                   "run left 2700 dies\ndie\nwait 200\n"),
      // A save written while the alarm ran (lamps lit, 0:40 on the clocks): the lamps
      // blink, the clocks stand and nothing starts sound 106.
      trial(at_alarm_lever(0, 40, {{27, 1}, {37, 50}, {38, 1}}), "wait 300\n"),
  };
  Recorder rec;
  Game game(trials[0].save);
  run_trials(game, trials, rec.watch());
  ASSERT_TRUE(trials[0].passed) << trials[0].message;
  ASSERT_TRUE(trials[1].passed) << trials[1].message;

  const std::vector<Frame>& f = rec.trials[0];
  const int died = first(f, 0, [](const Frame& x) { return x.death != 0; });
  ASSERT_GT(died, 0);
  const int back = first(f, died, [](const Frame& x) { return x.death == 0; });
  ASSERT_GT(back, died);
  EXPECT_TRUE(made(f[back], "halt 106"));
  for (size_t i = back; i < f.size(); ++i) {
    EXPECT_EQ(f[i].alarm + f[i].blink + f[i].flash + f[i].running, 0) << i;
    EXPECT_EQ(f[i].seconds_left, start_seconds) << i;
  }

  std::set<int> blinks;
  for (const Frame& x : rec.trials[1]) {
    EXPECT_EQ(x.seconds_left, 40);
    EXPECT_EQ(x.alarm, 1);
    EXPECT_EQ(x.running, 0);
    EXPECT_FALSE(made(x, "start 106 loop"));
    blinks.insert(x.blink);
  }
  EXPECT_EQ(blinks.size(), 2u);
}

// ---- The finish line -------------------------------------------------------------------

// A finish ends the play screen, so each has a run of the game of its own.
struct Finish {
  Recorder rec;
  Trial trial;
  std::string saved_after;        // the save file at the last mark
  bool sprites_released = false;  // at the last mark
  void run(Trial t, std::function<void(size_t)> at_mark = nullptr) {
    Game game(t.save);
    t.at_mark = [&, at_mark](size_t k) {
      if (at_mark) at_mark(k);
      saved_after = game.saved();
      sprites_released = !sprite_loaded(251) && !sprite_loaded(421) && !sound_loaded(106);
    };
    std::vector<Trial> trials = {t};
    run_trials(game, trials, rec.watch());
    trial = trials[0];
  }
};

// From door 2's far side to the line: the frame the line is reached starts the finish;
// 255 frames of fade with the music fading from fade 155 on; the closing diary page in
// the 256th frame; no save; the level's pictures and sounds released. Then through the
// closing page and the credits to the menu, and "Fortsetzen" brings back the last save.
TEST(Level4Finish, TheFinishFadesOutAndHandsOverToTheClosingPage) {
  Finish run;
  const std::string save = save_at(5500, 1575, true, 0, 50);
  run.run(trial(save, "run right 6500\nscreen closing_diary\nmark\nescape closing_diary\n"
                      "escape credits\ncontinue\nplay 4\nwait 60\n"));
  ASSERT_TRUE(run.trial.passed) << run.trial.message;
  const std::vector<Frame>& f = run.rec.trials[0];
  const int start = first(f, 0, [](const Frame& x) { return x.finishing == 1; });
  ASSERT_GT(start, 0);
  EXPECT_EQ(f[start].x, finish_line_x);
  EXPECT_EQ(f[start - 1].x, finish_line_x - 5);
  const int over = first(f, start, [](const Frame& x) { return x.screen != "play"; });
  EXPECT_EQ(over - start, 255);  // the 256th frame counted from the start hands over
  EXPECT_EQ(f[over].screen, "closing_diary");
  std::vector<std::string> volumes;
  for (int i = start; i < over; ++i) {
    EXPECT_EQ(f[i].fade, i - start + 1) << i;
    for (const std::string& op : f[i].sounds)
      if (op.rfind("volume 103 ", 0) == 0) volumes.push_back(op);
  }
  // Fades 155 .. 255: 99 down to 0, and -1 at 255, which is silence too.
  ASSERT_EQ(volumes.size(), 101u);
  EXPECT_EQ(volumes.front(), "volume 103 99");
  EXPECT_EQ(volumes[99], "volume 103 0");
  EXPECT_EQ(volumes[100], "volume 103 0");
  const std::vector<std::string>& ops = f[over].sounds;
  ASSERT_FALSE(ops.empty());
  EXPECT_EQ(ops.front(), "halt 103");
  for (int n : {101, 103, 104, 105, 106})
    EXPECT_TRUE(made(f[over], "release " + std::to_string(n))) << n;
  EXPECT_TRUE(run.sprites_released);
  EXPECT_EQ(run.saved_after, save);
  const Frame& back = f.back();
  EXPECT_EQ(back.screen, "play");
  EXPECT_EQ(back.x, 5500);
  EXPECT_EQ(back.finishing, 0);
  EXPECT_EQ(back.seconds_left, 50);
  const int again = first(f, over, [](const Frame& x) { return x.screen == "play"; });
  ASSERT_GT(again, over);
  EXPECT_TRUE(made(f[again], "start 103 loop"));
}

// A walk still under way at the line goes on to the next multiple of 50; the finish
// started at the line. Space, left Ctrl and Return do nothing during it; a pause holds
// the fade; the hand-over comes later by the paused frames. The line is reached here
// during the fade-in after the reload, which the finish stops: the fade rises from
// where it stands and never leaves 0..255.
TEST(Level4Finish, DuringTheFinishTheControlsAreLockedAndAPauseHoldsIt) {
  Finish run;
  run.run(trial(save_at(6400, 1575, true, 0, 50),
                "mark\nwait 80\ntap Space\ntap LCtrl\ntap Return\nwait 20\ntap P\nwait 40\n"
                "tap P\nscreen closing_diary\nmark\n"),
          [](size_t k) {
            if (k == 0) driver::scripted_key(KEY_RIGHT, true);  // held through the line
          });
  const std::vector<Frame>& f = run.rec.trials[0];
  ASSERT_TRUE(run.trial.passed) << run.trial.message;
  const int start = first(f, 0, [](const Frame& x) { return x.finishing == 1; });
  ASSERT_GT(start, 0);
  EXPECT_EQ(f[start].x, finish_line_x);
  const int over = first(f, start, [](const Frame& x) { return x.screen != "play"; });
  ASSERT_GT(over, start);
  EXPECT_GT(f[start].fade, 0);
  EXPECT_EQ(over - start - paused_between(f, start, over), 255 - f[start].fade + 1);
  for (const Frame& x : f) {
    EXPECT_GE(x.fade, 0);
    EXPECT_LE(x.fade, 255);
  }
  EXPECT_GE(paused_between(f, start, over), 40);
  for (int i = start; i < over; ++i) {
    EXPECT_LE(f[i].x, finish_line_x + 50) << i;
    EXPECT_EQ(f[i].y, 1575) << i;  // no jump
  }
  EXPECT_EQ(f[over - 1].x, finish_line_x + 50);
}

// Escape during the fade: the main menu, the level's sounds halted, no save; then
// "Fortsetzen" starts level 4 at its last save, as it was.
TEST(Level4Finish, EscapeDuringTheFinishAndFortsetzenAfterIt) {
  Finish run;
  const std::string save = save_at(6300, 1575, true, 0, 30);
  run.run(trial(save, "run right 6500\nwait 100\ntap Escape\nscreen main_menu\nmark\ncontinue\n"
                      "play 4\nwait 60\n"));
  ASSERT_TRUE(run.trial.passed) << run.trial.message;
  const std::vector<Frame>& f = run.rec.trials[0];
  const int menu = first(f, 0, [](const Frame& x) { return x.screen == "main_menu"; });
  ASSERT_GT(menu, 0);
  std::vector<std::string> halts;
  for (const std::string& op : f[menu].sounds)
    if (op.rfind("halt ", 0) == 0) halts.push_back(op);
  EXPECT_EQ(halts, (std::vector<std::string>{"halt 101", "halt 103", "halt 104", "halt 105",
                                             "halt 106"}));
  EXPECT_EQ(run.saved_after, save);
  const Frame& back = f.back();
  EXPECT_EQ(back.screen, "play");
  EXPECT_EQ(back.x, 6300);
  EXPECT_EQ(back.finishing, 0);
  EXPECT_EQ(back.seconds_left, 30);
  EXPECT_LT(back.fade, 255);
}

// The grid has no deadly landing at the line, so the player is put 400 pixels above it
// with the screen clear: the finish starts, the fall kills, and the death's fade runs
// together with the finish's. The fade stays within 0..255, and the first of the two
// steps that finds it at 255 ends the level.
TEST(Level4Finish, ADeathDuringTheFinishEndsTheLevelOneWayOrTheOther) {
  Finish run;
  Trial t = trial(save_at(6000, 1575, true, 0, 30), "wait 400 dies\n");
  t.after = scenario::go_on_for(400);
  t.at_start = [] {
    player.scroll_x = finish_line_x;
    player.scroll_y = 1575 - 400;
    session.fade_alpha = 0;
    session.fade_in_active = 0;
  };
  run.run(t);
  ASSERT_TRUE(run.trial.passed) << run.trial.message;
  const std::vector<Frame>& f = run.rec.trials[0];
  const int died = first(f, 0, [](const Frame& x) { return x.death != 0; });
  ASSERT_GE(died, 0);
  EXPECT_EQ(f[0].finishing, 1);
  for (const Frame& x : f) {
    EXPECT_GE(x.fade, 0);
    EXPECT_LE(x.fade, 255);
  }
  const int handed = first(f, 0, [](const Frame& x) { return x.screen != "play"; });
  const int reset = first(f, died, [](const Frame& x) { return x.death == 0; });
  ASSERT_TRUE(handed > 0 || reset > 0);
  if (reset > 0 && (handed < 0 || reset < handed)) {
    // The death reset came first: back at the save, the finish over.
    EXPECT_EQ(f[reset].x, 6000);
    EXPECT_EQ(f[reset].finishing, 0);
    EXPECT_EQ(f[reset - 1].fade, 255);
  } else {
    EXPECT_EQ(f[handed].screen, "closing_diary");
    EXPECT_EQ(f[handed - 1].fade, 255);
  }
}

}  // namespace
