// The logo intro, the two diary pages and the credits, frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "platform/internal.h"
#include "shell/handover.h"
#include "shell/screen_list.h"
#include "shell/screens.h"
#include "support.h"

namespace {

using namespace shell_test;

const LogoIntroState& intro = logo_intro_state;
const DiaryPageState& diary = diary_page_state;
const CreditsState& credits = credits_state;

// Level 1's start for these tests: it notes how it was entered and goes on to the
// closing diary page, as the end of level 4 would.
int32_t continue_seen_by_level_1 = -1;
int level_1_starts = 0;
void test_level_1_start() {
  continue_seen_by_level_1 = continue_requested;
  ++level_1_starts;
  hand_over(run_closing_diary);
}

// Walks from the menu to a target screen the quick way (a click on "Neues Spiel", then
// Escape on every screen before the target), then gives each frame to the test with
// its index counted from the target's first frame.
struct Journey {
  std::string target;   // the screen's traced name
  std::function<bool(int64_t j)> at_target;
  int64_t entered = -1;
  std::string last{};
  int64_t screen_start = 0;

  bool operator()(int64_t n) {
    const std::string screen = driver::screen_name();
    if (screen != last) {
      last = screen;
      screen_start = n;
      if (screen == target && entered < 0) entered = n;
    }
    if (entered >= 0) return at_target(n - entered);
    const int64_t k = n - screen_start;
    if (screen == "main_menu") {
      if (k == 1) {
        point_at(400, 300);
        hold_button(true);
      }
      if (k == 3) hold_button(false);
    } else {
      if (k == 1) hold_key(KEY_ESCAPE, true);
      if (k == 2) hold_key(KEY_ESCAPE, false);
    }
    return true;
  }
};

struct StoryTest : ::testing::Test {
  FixtureData data;
  TempDir appdata;
  void SetUp() override {
    continue_seen_by_level_1 = -1;
    level_1_starts = 0;
    install_level_start(1, test_level_1_start);
  }
  void TearDown() override { install_level_start(1, nullptr); }
  driver::RunResult travel(const std::string& target, std::function<bool(int64_t)> at_target,
                           int64_t max_frames = 20000) {
    driver::ScriptedConfig c = config_for(data, appdata.path());
    c.max_frames = max_frames;
    Journey journey{target, std::move(at_target)};
    return run_game(&data.expectation, c, std::ref(journey));
  }
};

// ---- Logo intro ------------------------------------------------------------------

struct IntroState {
  int32_t size, alpha, frame;
  int32_t letters[7];
};

TEST_F(StoryTest, TheLogoIntroFollowsItsTimelineAndHandsOverAtFrame420) {
  std::vector<IntroState> states;  // as each intro frame starts
  int64_t diary_at = -1;
  bool jingle_started = false, jingle_halted = false, diary_music = false;
  bool dark_letters = true, lit_letter = false;
  travel("logo_intro", [&](int64_t j) {
    if (driver::screen_name() == "logo_intro") {
      IntroState s{intro.logo_size, intro.logo_alpha, intro.intro_frame, {}};
      std::copy(intro.letter_brightness, intro.letter_brightness + maker_letter_count, s.letters);
      states.push_back(s);
      if (j == 1) jingle_started = previous_frame_sound("start 4 once");
      if (j == 51) {  // frame 50: no letter has begun
        for (int y = 335; y < 355; ++y)
          for (int x = 370; x < 430; ++x)
            if (pixel(x, y) != 0) dark_letters = false;
      }
      if (j == 228) {  // frame 227: the first letter at its brightest
        for (int y = 335; y < 355; ++y)
          for (int x = 374; x < 383; ++x) {
            const uint32_t p = pixel(x, y);
            if (p == 0xFEFEFE) lit_letter = true;
          }
      }
      return true;
    }
    diary_at = j;
    jingle_halted = previous_frame_sound("halt 4");
    diary_music = previous_frame_sound("start 5 loop");
    return false;
  });
  ASSERT_EQ(states.size(), 421u);
  EXPECT_EQ(diary_at, 421);
  EXPECT_TRUE(jingle_started);
  EXPECT_FALSE(jingle_halted);
  EXPECT_TRUE(diary_music);
  EXPECT_TRUE(dark_letters);
  EXPECT_TRUE(lit_letter);
  for (int f = 0; f <= 420; ++f) {
    const IntroState& s = states[f];
    EXPECT_EQ(s.frame, f);
    EXPECT_EQ(s.size, std::min(f, 61)) << f;
    for (int k = 0; k < 7; ++k) {
      EXPECT_GE(s.letters[k], 0);
      EXPECT_LE(s.letters[k], 254);
      if (f <= 101 + 10 * k || f >= 355 + 10 * k) {
        EXPECT_EQ(s.letters[k], 0) << f << " " << k;
      }
      if (f == 228 + 10 * k) {
        EXPECT_EQ(s.letters[k], 254) << k;
      }
    }
  }
  EXPECT_EQ(states[278].alpha, 255);
  EXPECT_EQ(states[279].alpha, 254);
  EXPECT_EQ(states[288].alpha, 245);
  EXPECT_EQ(states[289].alpha, 243);
  EXPECT_EQ(states[420].alpha, 1);
}

TEST_F(StoryTest, EscapeInTheLogoIntroOpensTheDiaryInTheSameFrame) {
  for (int f : {0, 1, 150, 419}) {
    int64_t intro_start = -1, diary_start = -1, click = -1;
    bool halted = false;
    driver::ScriptedConfig c = config_for(data, appdata.path());
    c.max_frames = 1200;
    run_game(&data.expectation, c, [&](int64_t n) {
      const std::string screen = driver::screen_name();
      if (n == 1) {
        point_at(400, 300);
        hold_button(true);
      }
      if (n == 3) hold_button(false);
      if (click < 0 && previous_frame_sound("start 3 once")) click = n - 1;
      // The intro begins 256 frames after the click; Escape is held for the polls of
      // the two frames before frame f of the intro (the menu's last frame does not
      // poll) and comes up in frame f.
      if (click >= 0 && n == click + 256 + f - 2) hold_key(KEY_ESCAPE, true);
      if (click >= 0 && n == click + 256 + f) hold_key(KEY_ESCAPE, false);
      if (screen == "logo_intro" && intro_start < 0) intro_start = n;
      if (screen == "opening_diary") {
        diary_start = n;
        halted = previous_frame_sound("halt 4");
        return false;
      }
      return true;
    });
    ASSERT_GE(intro_start, 0) << f;
    EXPECT_EQ(intro_start, click + 256) << f;
    EXPECT_EQ(diary_start, intro_start + f + 1) << f;
    EXPECT_TRUE(halted) << f;
  }
}

// ---- Diary pages -----------------------------------------------------------------

struct DiaryState {
  int32_t first_line, overlay, done, volume, line;
  std::vector<std::string> sounds;  // of the frame before
};

std::vector<DiaryState>* diary_record = nullptr;
bool record_diary_frame() {
  diary_record->push_back({diary.shown_length[0], diary.diary_overlay_alpha, diary.diary_done,
                           diary.diary_music_volume, diary.diary_line,
                           driver::scripted_sound_log()});
  return true;
}

bool has(const std::vector<std::string>& sounds, const std::string& op) {
  return std::find(sounds.begin(), sounds.end(), op) != sounds.end();
}

TEST_F(StoryTest, TheOpeningPageTypesFadesWithItsMusicAndStartsANewGame) {
  std::vector<DiaryState> states;
  diary_record = &states;
  bool not_drawn_yet = true, first_drawn = false;
  std::vector<std::string> sounds_at_end;
  travel("opening_diary", [&](int64_t j) {
    if (driver::screen_name() != "opening_diary") {
      sounds_at_end = driver::scripted_sound_log();
      return false;
    }
    if (j == 2) continue_requested = 1;  // whatever stood there, a new game clears it
    // Dark blue ink is bluer than the paper.
    auto ink_near_start = [] {
      for (int y = 100; y < 120; ++y)
        for (int x = 200; x < 215; ++x) {
          const uint32_t p = pixel(x, y);
          if ((p & 0xFF) > ((p >> 16) & 0xFF) + 20) return true;
        }
      return false;
    };
    if (j == 4 && ink_near_start()) not_drawn_yet = false;
    if (j == 5) first_drawn = ink_near_start();
    return record_diary_frame();
  });
  EXPECT_EQ(level_1_starts, 1);
  EXPECT_TRUE(has(sounds_at_end, "halt 5"));
  EXPECT_TRUE(has(sounds_at_end, "volume 5 100"));
  EXPECT_EQ(continue_seen_by_level_1, 0);
  EXPECT_TRUE(not_drawn_yet);
  EXPECT_TRUE(first_drawn);

  ASSERT_GT(states.size(), 3200u);
  // The first character is added in the 4th frame.
  EXPECT_EQ(states[3].first_line, 0);
  EXPECT_EQ(states[4].first_line, 1);
  // 790 characters, one every 4 frames.
  EXPECT_EQ(states[3159].done, 0);
  EXPECT_EQ(states[3160].done, 1);
  size_t done_at = 0;
  for (size_t j = 0; j < states.size(); ++j) {
    if (states[j].done == 0) {
      EXPECT_GE(states[j].overlay, 100) << j;
      EXPECT_LE(states[j].overlay, 150) << j;
    } else if (done_at == 0) {
      done_at = j;
    }
  }
  // After the last character: the overlay climbs by one a frame to 255 while the music
  // falls to silence, then the page halts its music and restores its volume.
  const size_t last = states.size() - 1;
  EXPECT_EQ(states[last].overlay, 255);
  EXPECT_EQ(last - done_at, static_cast<size_t>(255 - states[done_at].overlay));
  for (size_t j = done_at + 1; j <= last; ++j) {
    EXPECT_EQ(states[j].overlay, states[j - 1].overlay + 1) << j;
    const int32_t volume = std::max(0, 99 - static_cast<int32_t>(j - done_at));
    EXPECT_EQ(states[j].volume, volume) << j;
    if (volume > 0 || states[j - 1].volume > 0) {
      EXPECT_TRUE(has(states[j].sounds, "volume 5 " + std::to_string(volume))) << j;
    }
  }
  // The pulse in full: 100 twice, up to 150 twice, down again, every 102 frames.
  EXPECT_EQ(states[0].overlay, 100);
  EXPECT_EQ(states[1].overlay, 100);
  EXPECT_EQ(states[51].overlay, 150);
  EXPECT_EQ(states[52].overlay, 150);
  EXPECT_EQ(states[53].overlay, 149);
  // The fade-out begins in the frame that types the last character.
  EXPECT_EQ(states[done_at].volume, 99);
  for (size_t j = 0; j + 102 < done_at; ++j) EXPECT_EQ(states[j + 102].overlay, states[j].overlay);
}

TEST_F(StoryTest, EscapeOnTheOpeningPageStartsLevel1AtOnceWithTheMusicRestored) {
  std::vector<std::string> sounds;
  int64_t left_at = -1;
  travel("opening_diary", [&](int64_t j) {
    if (j == 199) hold_key(KEY_ESCAPE, true);
    if (j == 200) hold_key(KEY_ESCAPE, false);
    if (driver::screen_name() != "opening_diary") {
      left_at = j;
      return false;
    }
    sounds = driver::scripted_sound_log();
    return true;
  });
  // The test's level start hands over at once to the closing page.
  EXPECT_EQ(left_at, 201);
  EXPECT_EQ(level_1_starts, 1);
  EXPECT_EQ(continue_seen_by_level_1, 0);
}

TEST_F(StoryTest, TheClosingPageShowsOnlyItsEightLinesAndLeadsToTheCredits) {
  bool only_eight = true, lower_page_blank = false, checked_blank = false;
  std::vector<DiaryState> states;
  diary_record = &states;
  std::vector<std::string> sounds_on_leaving;
  travel("closing_diary", [&](int64_t j) {
    if (driver::screen_name() != "closing_diary") {
      sounds_on_leaving = driver::scripted_sound_log();
      return false;
    }
    for (int i = 8; i < 18; ++i)
      if (diary.shown_length[i] != 0) only_eight = false;
    if (diary.diary_line > 8) only_eight = false;
    if (diary.diary_done == 1 && !checked_blank) {
      // The page as typed to its end: nothing below the eighth line.
      checked_blank = true;
      lower_page_blank = true;
      const uint32_t paper = pixel(200, 270);
      for (int y = 262; y < 460; ++y)
        for (int x = 200; x < 700; ++x)
          if (pixel(x, y) != paper) lower_page_blank = false;
    }
    return record_diary_frame();
  });
  EXPECT_EQ(level_1_starts, 1);  // the opening page was shown before
  EXPECT_TRUE(only_eight);
  EXPECT_TRUE(checked_blank);
  EXPECT_TRUE(lower_page_blank);
  // 302 characters, one every 4 frames.
  ASSERT_GT(states.size(), 1208u);
  EXPECT_EQ(states[1207].done, 0);
  EXPECT_EQ(states[1208].done, 1);
  EXPECT_TRUE(has(sounds_on_leaving, "halt 5"));
  EXPECT_TRUE(has(sounds_on_leaving, "volume 5 100"));
  EXPECT_TRUE(has(sounds_on_leaving, "start 2 loop"));
}

// ---- Credits -------------------------------------------------------------------------

TEST_F(StoryTest, TheCreditsShowTwentyPicturesThenTheTextAndReturnToTheMenu) {
  struct CreditsState {
    int32_t phase, fade, picture;
  };
  std::vector<CreditsState> states;
  std::vector<std::string> volume_ops;
  bool texts_hidden = true, texts_seen = false, music_restored = false, menu_music = false;
  int64_t menu_at = -1;
  travel("credits", [&](int64_t j) {
    for (const std::string& op : driver::scripted_sound_log())
      if (op.rfind("volume 2 ", 0) == 0) volume_ops.push_back(op);
    if (driver::screen_name() != "credits") {
      menu_at = j;
      music_restored = previous_frame_sound("halt 2") && previous_frame_sound("volume 2 100");
      menu_music = previous_frame_sound("start 1 loop");
      return false;
    }
    states.push_back({credits.credits_phase, credits.credits_fade_alpha, credits.credits_picture});
    // A frame whose overlay was drawn at 0 shows its picture untouched, texts covered.
    if (j >= 1 && states[j].fade == 0 && states[j - 1].phase == 1) {
      const uint32_t expected = credits_rgb(states[j - 1].picture);
      for (int y = 250; y < 330; ++y)
        for (int x = 300; x < 500; ++x)
          if (pixel(x, y) != expected && texts_hidden) {
            ADD_FAILURE() << "credits frame " << j - 1 << " shows " << std::hex << pixel(x, y)
                          << " at (" << std::dec << x << "," << y << ")";
            texts_hidden = false;
          }
    }
    if (j >= 1 && states[j].fade == 0 && states[j].phase == 2) {
      for (int y = 250; y < 270; ++y)
        for (int x = 300; x < 360; ++x)
          if (pixel(x, y) == 0xFFFFFF) texts_seen = true;
    }
    return true;
  });
  EXPECT_EQ(menu_at, 5120 + 256);
  ASSERT_EQ(states.size(), 5376u);
  for (int p = 0; p < 20; ++p) {
    EXPECT_EQ(states[256 * p].picture, 37 + p);
    EXPECT_EQ(states[256 * p].fade, 255);
    EXPECT_EQ(states[256 * p + 255].fade, 0);
  }
  EXPECT_EQ(states[5119].phase, 1);
  EXPECT_EQ(states[5120].phase, 2);
  EXPECT_TRUE(texts_hidden);
  EXPECT_TRUE(texts_seen);
  EXPECT_TRUE(music_restored);
  EXPECT_TRUE(menu_music);
  // The music steps down over the last 101 frames of the text, to silence.
  ASSERT_EQ(volume_ops.size(), 102u);  // 101 steps and the restore
  EXPECT_EQ(volume_ops.front(), "volume 2 99");
  EXPECT_EQ(volume_ops[99], "volume 2 0");
  EXPECT_EQ(volume_ops[100], "volume 2 0");
  EXPECT_EQ(volume_ops.back(), "volume 2 100");
}

// Each card lets go of its pixels once shown, and the rest do when the credits are left:
// back in the menu no card holds decoded pixels, and a second run of the credits (after
// an Escape in the third card, the fourth decoded ahead) shows the same pictures.
TEST_F(StoryTest, ASecondRunOfTheCreditsShowsTheSamePictures) {
  constexpr int64_t escape_at = 2 * 256 + 40;
  constexpr int32_t last_card_checked = 40;
  int64_t menu_at = -1, decoded_in_menu = -1, cards_seen = 0;
  Journey again{"credits", [&](int64_t) {
    if (credits.credits_picture > last_card_checked) return false;
    // A frame whose overlay was drawn at 0 shows its picture untouched.
    if (credits.credits_phase == 1 && credits.credits_fade_alpha == 0) {
      ++cards_seen;
      EXPECT_EQ(pixel(400, 300), credits_rgb(credits.credits_picture)) << credits.credits_picture;
      EXPECT_EQ(pixel(799, 599), credits_rgb(credits.credits_picture)) << credits.credits_picture;
    }
    return true;
  }};
  travel("credits", [&](int64_t j) {
    if (j == escape_at - 1) hold_key(KEY_ESCAPE, true);
    if (j == escape_at) hold_key(KEY_ESCAPE, false);
    if (j <= escape_at) return true;
    if (menu_at < 0) {
      menu_at = j;
      decoded_in_menu = 0;
      for (int n = 37; n <= 56; ++n) decoded_in_menu += plat::find_picture(n)->unpacked.load();
    }
    return again(j);
  });
  EXPECT_EQ(menu_at, escape_at + 1);
  EXPECT_EQ(decoded_in_menu, 0);
  EXPECT_EQ(cards_seen, last_card_checked - 36);
}

TEST_F(StoryTest, EscapeInTheCreditsReturnsToTheMenuWithTheMusicStopped) {
  for (int64_t at : {int64_t{3 * 256 + 40}, int64_t{5120 + 130}}) {
    int64_t menu_at = -1;
    bool restored = false;
    travel("credits", [&](int64_t j) {
      if (j == at - 1) hold_key(KEY_ESCAPE, true);
      if (j == at) hold_key(KEY_ESCAPE, false);
      if (driver::screen_name() != "credits") {
        menu_at = j;
        restored = previous_frame_sound("halt 2") && previous_frame_sound("volume 2 100") &&
                   previous_frame_sound("start 1 loop");
        return false;
      }
      return true;
    });
    EXPECT_EQ(menu_at, at + 1) << at;
    EXPECT_TRUE(restored) << at;
  }
}

}  // namespace
