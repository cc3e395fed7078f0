// Level 1's levers pulled on the real game: the player is put at each stand position
// and releases Return, and the effects, the door items and the tension music are
// looked at after the pull.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/tension_music.h"
#include "autopilot.h"
#include "game_folder.h"
#include "engine/hazards.h"
#include "engine/level_definition.h"
#include "engine/world_draw.h"
#include "levels/registry.h"
#include "levels/level1/level1.h"
#include "platform/driver.h"
#include "shell/game.h"
#include "shell/integrity.h"
#include "shell/integrity_table.h"
#include "shell/save_file.h"

namespace fs = std::filesystem;

namespace {

// One thing the test does over one or more frames; true when it is finished.
using Task = std::function<bool(int64_t frame)>;

struct Session {
  scenario::Autopilot pilot{"new_game\nescape logo_intro\nescape opening_diary\nplay 1\n"};
  std::vector<Task> tasks;
  size_t next = 0;
  int counter = 0;
  std::vector<std::pair<int64_t, std::string>> sounds;  // (frame, operation)
  std::string failure;
};
Session* current = nullptr;

bool on_frame(int64_t n) {
  Session& s = *current;
  for (const std::string& op : driver::scripted_sound_log()) s.sounds.push_back({n - 1, op});
  if (!s.pilot.done()) {
    const bool more = s.pilot.frame(n);
    if (s.pilot.failed()) {
      s.failure = s.pilot.message();
      return false;
    }
    if (more || !s.pilot.done()) return true;
  }
  while (s.next < s.tasks.size()) {
    ++s.counter;
    if (!s.tasks[s.next](n)) return true;
    ++s.next;
    s.counter = 0;
  }
  return false;
}

int counter() { return current->counter; }

// Puts the player standing at (x, y) with the facing given.
Task place(int x, int y, bool right) {
  return [=](int64_t) {
    player.scroll_x = x;
    player.scroll_y = y;
    player.facing_right = right ? 1 : 0;
    player.player_sprite = right ? 421 : 439;
    return true;
  };
}
Task wait(int frames) {
  return [=](int64_t) { return counter() > frames; };
}
// Presses and releases a key, then waits until the player stands idle again.
Task tap(int key) {
  return [=](int64_t) {
    if (counter() == 1) driver::scripted_key(key, true);
    if (counter() == 2) driver::scripted_key(key, false);
    return counter() > 3 && player.lever_anim_active == 0 && player.passage_state == 0;
  };
}
Task pull() { return tap(KEY_RETURN); }
Task check(std::function<void()> f) {
  return [=](int64_t) {
    f();
    return true;
  };
}
Task until(std::function<bool()> f, int limit = 2000) {
  return [=](int64_t) {
    if (counter() > limit) {
      ADD_FAILURE() << "waited in vain";
      return true;
    }
    return f();
  };
}

// The door picture item n (1-based) shows now.
int32_t item_picture(int n) { return level_scenery.at(n - 1).current_picture(); }

// A new game makes its save folder itself.
class Level1Levers : public ::testing::Test, public scenario::GameFolder {
 protected:
  Level1Levers() : GameFolder("level1-levers", 40000, SaveFolder::left_to_the_game) {}
  void SetUp() override {
    config.on_frame = on_frame;
    current = &session;
  }
  void TearDown() override { current = nullptr; }
  void play() {
    driver::run_scripted(config, start_game);
    ASSERT_EQ(session.failure, "");
    ASSERT_EQ(session.next, session.tasks.size()) << "stopped at task " << session.next;
  }
  // Operations on a sound in the frames from..to.
  int ops(const std::string& op, int64_t from, int64_t to) const {
    int count = 0;
    for (const auto& [frame, text] : session.sounds)
      if (frame >= from && frame <= to && text == op) ++count;
    return count;
  }

  Session session;
};

TEST_F(Level1Levers, OrdinaryLeversSetTheirFlags) {
  struct Case {
    int id, x, y;
    std::vector<std::pair<int32_t*, int32_t>> after;  // variable and value after the pull
  };
  const std::vector<Case> cases = {
      {2, 3050, 1875, {{&level1.door_usable[12], 1}}},
      {5, 5050, 2175, {{&level1.door_usable[9], 1}}},
      {4, 4650, 2175, {{&level1.barrier_on[2], 0}}},
      {6, 2350, 2775, {{&level1.barrier_on[1], 0}, {&level1.door_usable[13], 1}}},
  };
  static std::vector<std::string> seen;
  seen.clear();
  for (const Case& c : cases) {
    for (bool right : {true, false}) {
      session.tasks.push_back(check([] { reset_to_start_values(*current_level); }));
      session.tasks.push_back(place(right ? c.x : c.x + 50, c.y, right));
      session.tasks.push_back(wait(2));
      session.tasks.push_back(pull());
      session.tasks.push_back(check([c, right] {
        std::string line = "lever " + std::to_string(c.id) + (right ? " right:" : " left:");
        for (const auto& [v, value] : c.after) line += " " + std::to_string(*v == value);
        // Nothing else changed: the other door and barrier flags keep their start values.
        int changed = 0;
        const int32_t doors[15] = {0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 1, 1, 0, 0, 1};
        for (int k = 1; k <= 14; ++k) changed += level1.door_usable[k] != doors[k];
        for (int k = 1; k <= 3; ++k) changed += level1.barrier_on[k] != 1;
        line += " changed " + std::to_string(changed);
        seen.push_back(line);
      }));
    }
  }
  play();
  std::vector<std::string> expected;
  for (const Case& c : cases)
    for (const char* side : {" right:", " left:"}) {
      std::string line = "lever " + std::to_string(c.id) + side;
      for (size_t k = 0; k < c.after.size(); ++k) line += " 1";
      line += " changed " + std::to_string(c.after.size());
      expected.push_back(line);
    }
  EXPECT_EQ(seen, expected);
}

TEST_F(Level1Levers, FacingAwayPullsNothing) {
  static int pulled = -1;
  session.tasks = {place(1850, 1275, false), wait(2),
                   [](int64_t) {
                     if (counter() == 1) driver::scripted_key(KEY_RETURN, true);
                     if (counter() == 2) driver::scripted_key(KEY_RETURN, false);
                     if (player.lever_anim_active) pulled = 1;
                     return counter() > 30;
                   },
                   check([] {
                     if (pulled < 0) pulled = 0;
                   })};
  play();
  EXPECT_EQ(pulled, 0);
  EXPECT_EQ(level1.door_usable[4], 0);
  EXPECT_EQ(ball_slots.ball_release_2, 0);
}

TEST_F(Level1Levers, Lever1OpensDoor1ReleasesBallDAndStartsTheTension) {
  static int64_t pulled_at = 0;
  static int32_t volume_before_second = 0, volume_after_second = 0;
  session.tasks = {
      place(1900, 1275, false), wait(2), pull(),
      check([] {
        pulled_at = 0;
        EXPECT_EQ(level1.door_usable[4], 1);
        EXPECT_EQ(item_picture(1588), 196);
        EXPECT_EQ(ball_slots.ball_release_2, 1);
        EXPECT_EQ(tension_music.music_state, 2);
        EXPECT_GE(tension_music.tension_volume, 1);
      }),
      // Out of ball D's way, let the crossfade rise, then pull again.
      place(4450, 1275, true), wait(40),
      check([] { volume_before_second = tension_music.tension_volume; }),
      place(1900, 1275, false), wait(1),
      [](int64_t n) {
        pulled_at = n;
        return true;
      },
      pull(),
      check([] { volume_after_second = tension_music.tension_volume; }),
      place(800, 1575, true),
  };
  play();
  // The second pull keeps the tension music playing and goes on from where it stood.
  EXPECT_GT(volume_after_second, volume_before_second);
  EXPECT_EQ(ops("start 103 loop", pulled_at, pulled_at + 40), 0);
  EXPECT_EQ(ops("start 103 loop", 0, pulled_at), 1);
}

TEST_F(Level1Levers, Lever3OpensTheLiftOnceAndThePassageClosesIt) {
  session.tasks = {
      place(850, 2175, false), wait(2), pull(),
      check([] {
        EXPECT_EQ(level1.door_usable[lift_door], 1);
        EXPECT_EQ(level1.door_usable[lift_top_door], 1);
        EXPECT_EQ(item_picture(1144), 196);
        EXPECT_EQ(item_picture(1587), 196);
        EXPECT_EQ(ball_slots.ball_release_1, 1);
        EXPECT_EQ(level1.barrier_on[3], 0);
        EXPECT_EQ(tension_music.music_state, 2);
      }),
      // The lift carries the player up once; its end closes both doors.
      place(1500, 2175, true), wait(1), tap(KEY_UP),
      until([] { return player.passage_state == 0 && player.scroll_y == 1575; }),
      check([] {
        EXPECT_EQ(player.scroll_x, 1500);
        EXPECT_EQ(level1.door_usable[lift_door], 0);
        EXPECT_EQ(level1.door_usable[lift_top_door], 0);
        EXPECT_EQ(item_picture(1144), 205);
        EXPECT_EQ(item_picture(1587), 205);
      }),
      // Ball E comes to rest before the second pull.
      until([] { return ball_slots.ball_offset_x == 703; }),
      place(850, 2175, false), wait(2), pull(),
      check([] {
        EXPECT_EQ(level1.door_usable[lift_door], 0);
        EXPECT_EQ(level1.door_usable[lift_top_door], 0);
        EXPECT_EQ(ball_slots.ball_release_1, 1);
        EXPECT_EQ(level1.barrier_on[3], 0);
        EXPECT_EQ(tension_music.music_state, 2);
      }),
      place(800, 1575, true),
  };
  play();
}

TEST_F(Level1Levers, SaveLeversSaveWhereThePlayerStands) {
  struct Case {
    int id, x, y;
  };
  const Case cases[] = {{104, 4700, 1575}, {101, 3200, 2175}, {102, 850, 2475}, {103, 5000, 2775}};
  static std::vector<std::string> lines;
  lines.clear();
  static fs::path file;
  file = save_file();
  for (const Case& c : cases) {
    for (bool right : {true, false}) {
      session.tasks.push_back(place(right ? c.x : c.x + 50, c.y, right));
      session.tasks.push_back(wait(2));
      session.tasks.push_back(pull());
      session.tasks.push_back(check([] {
        std::ifstream in(file, std::ios::binary);
        lines.push_back(std::string(std::istreambuf_iterator<char>(in), {}));
      }));
    }
  }
  play();
  ASSERT_EQ(lines.size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    const Case& c = cases[i / 2];
    const bool right = i % 2 == 0;
    SCOPED_TRACE(c.id);
    ASSERT_EQ(lines[i].size(), 310u);
    EXPECT_EQ(save_field_value(lines[i], 2), 1);
    EXPECT_EQ(save_field_value(lines[i], 3), right ? c.x : c.x + 50);
    EXPECT_EQ(save_field_value(lines[i], 4), c.y);
    EXPECT_EQ(save_field_value(lines[i], 5), right ? 1 : 0);
    EXPECT_EQ(save_field_value(lines[i], 6), right ? 421 : 439);
  }
}

TEST_F(Level1Levers, TensionMusicComesBackAfterAReload) {
  static int64_t reloaded_at = -1;
  static int32_t saved_volume = 0;
  session.tasks = {
      place(1900, 1275, false), wait(2), pull(),
      place(4700, 1575, true), wait(60), pull(),  // save lever 104 while the tension rises
      check([] {
        saved_volume = tension_music.tension_volume;
        EXPECT_EQ(tension_music.music_state, 2);
        start_dying();
      }),
      until([] { return player.death_state != 0; }),
      until([] { return player.death_state == 0; }, 400),
      [](int64_t n) {
        reloaded_at = n;
        return true;
      },
      wait(3),
      check([] {
        EXPECT_EQ(tension_music.music_state, 2);
        EXPECT_GE(tension_music.tension_volume, saved_volume);
        EXPECT_EQ(tension_music.tension_playing, 1);
      }),
  };
  play();
  ASSERT_GT(saved_volume, 0);
  ASSERT_GT(reloaded_at, 0);
  // The death faded the tension music out and stopped it; the reload starts it again at
  // the saved crossfade.
  EXPECT_EQ(ops("halt 103", 0, reloaded_at), 1);
  EXPECT_EQ(ops("start 103 loop", reloaded_at - 2, reloaded_at + 3), 1);
  EXPECT_EQ(ops("volume 103 " + std::to_string(saved_volume), reloaded_at - 2, reloaded_at + 3), 1);
  EXPECT_EQ(ops("volume 102 " + std::to_string(100 - saved_volume), reloaded_at - 2,
                reloaded_at + 3), 1);
}

}  // namespace

namespace {

// Pixels of the back buffer in a box brighter than the dark scenery (every channel
// above 180).
int lit_pixels(int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint32_t p = driver::scripted_pixel(x, y);
      if (((p >> 16) & 255) > 180 && ((p >> 8) & 255) > 180 && (p & 255) > 180) ++n;
    }
  return n;
}

// Pixels of a box in the tips ticker's green.
int green_pixels(int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint32_t p = driver::scripted_pixel(x, y);
      if (((p >> 8) & 255) > 150 && ((p >> 16) & 255) < 80 && (p & 255) < 80) ++n;
    }
  return n;
}

TEST_F(Level1Levers, ScreensAPlayerSees) {
  static fs::path dir;
  dir = fs::path(MORVASK_BINARY_DIR) / "screens";
  fs::create_directories(dir);
  static int board = 0, barriers_lit = 0, barriers_dark = 0;
  // Shots of what the frame before presented, taken at the start of the next frame.
  auto shot = [](const char* name) {
    return check([name] { EXPECT_TRUE(driver::write_screenshot((dir / name).string())); });
  };
  session.tasks = {
      wait(70),  // the fade-in is over
      shot("level1_start.png"),
      wait(180),  // the tips scroll in after the leading blanks
      shot("level1_ticker.png"),
      check([] { board = green_pixels(505, 180, 645, 195); }),  // the tips board's text
      place(4000, 2175, true), wait(2), shot("level1_barriers.png"),
      check([] { barriers_lit = lit_pixels(500, 125, 720, 350); }),
      check([] {
        for (int k = 1; k <= 3; ++k) level1.barrier_on[k] = 0;
      }),
      wait(2),
      check([] { barriers_dark = lit_pixels(500, 125, 720, 350); }),
      place(5100, 2475, true), wait(1), shot("level1_ball_c.png"),
  };
  play();
  EXPECT_GT(board, 20);
  EXPECT_GT(barriers_lit, 2000);
  EXPECT_LT(barriers_dark, 200);
}

}  // namespace
