// The main menu, frame by frame: button areas, choosing, the fade, the logo pulse, and
// many round trips through a level start.
#include <gtest/gtest.h>
#include <malloc.h>

#include <vector>

#include "shell/handover.h"
#include "shell/screen_list.h"
#include "shell/screens.h"
#include "support.h"
#include "tests/common/sanitizers.h"

namespace {

using namespace shell_test;

const MainMenuState& menu = main_menu_state;

constexpr int button_tops[3] = {215, 275, 335};
// A spot of each button that neither its label nor the pointer covers.
int probe_y(int button) { return button_tops[button] + 45; }
constexpr int probe_x = 495;

struct MenuTest : ::testing::Test {
  FixtureData data;
  TempDir appdata;
  driver::ScriptedConfig config(int64_t max_frames) const {
    driver::ScriptedConfig c = config_for(data, appdata.path());
    c.max_frames = max_frames;
    return c;
  }
  void write_save(const std::string& line) { write_bytes(save_path(appdata.path()), line); }
};

std::string save_line_for_level(int level) {
  auto field = [](int v) {
    std::string d = std::to_string(v);
    return std::string(10 - d.size(), '0') + d;
  };
  return field(level + 800) + field(level) + field(800);
}

int red(uint32_t rgb) { return (rgb >> 16) & 0xFF; }

TEST_F(MenuTest, ThePointerHighlightsAButtonOnItsAreaBordersAndNotOneOutside) {
  struct Probe {
    int x, y;
    int lit;  // button 1..3, or 0 for none
  };
  const Probe probes[] = {
      {300, 215, 1}, {500, 265, 1}, {300, 265, 1}, {500, 215, 1}, {299, 240, 0},
      {400, 214, 0}, {501, 240, 0}, {400, 266, 0}, {400, 274, 0}, {400, 275, 2},
      {500, 325, 2}, {400, 326, 0}, {300, 335, 3}, {500, 385, 3}, {400, 386, 0},
      {0, 0, 0},
  };
  const int count = static_cast<int>(std::size(probes));
  int checked = 0;
  run_game(&data.expectation, config(count + 3), [&](int64_t n) {
    // A pointer set for frame n is polled in frame n, drawn in frame n + 1 and
    // presented with frame n + 2.
    if (n >= 2 && n - 2 < count) {
      const Probe& p = probes[n - 2];
      for (int b = 0; b < 3; ++b) {
        const uint32_t expected = (p.lit == b + 1) ? highlight_rgb : button_rgb;
        EXPECT_EQ(pixel(probe_x, probe_y(b)), expected)
            << "pointer (" << p.x << "," << p.y << ") button " << b + 1;
      }
      ++checked;
    }
    if (n < count) point_at(probes[n].x, probes[n].y);
    return true;
  });
  EXPECT_EQ(checked, count);
}

// Finds pixels of exactly one colour inside a label's box.
bool label_has_colour(int x, int y, uint32_t rgb) {
  for (int yy = y; yy < y + 20; ++yy)
    for (int xx = x; xx < x + 100; ++xx)
      if (pixel(xx, yy) == rgb) return true;
  return false;
}

TEST_F(MenuTest, ContinueIsGreyAndInertWithoutASave) {
  bool grey = false, black = false, clicked = false;
  const auto result = run_game(&data.expectation, config(40), [&](int64_t n) {
    if (n == 3) {
      grey = label_has_colour(360, 230, 0x646464);
      black = label_has_colour(360, 230, 0x000000);
    }
    if (n == 5) {
      point_at(400, 240);
      hold_button(true);
    }
    if (n > 5 && (menu.menu_choice_pending != 0 || previous_frame_sound("start 3 once")))
      clicked = true;
    return true;
  });
  EXPECT_EQ(result.frames, 40);
  EXPECT_TRUE(grey);
  EXPECT_FALSE(black);
  EXPECT_FALSE(clicked);
}

TEST_F(MenuTest, ASaveThatNamesNoLevelBringsTheMenuBackSoThePlayerCanChooseAgain) {
  struct Case {
    const char* name;
    bool folder;
    std::string line;
  };
  const Case cases[] = {
      {"empty file (level 0)", false, ""},
      {"level 7", false, save_line_for_level(7)},
      {"a folder in its place", true, ""},
  };
  for (const Case& c : cases) {
    fs::remove_all(save_path(appdata.path()));
    if (c.folder)
      fs::create_directories(save_path(appdata.path()));
    else
      write_save(c.line);
    int64_t click = -1;
    bool black_label = false, back_in_view = false, music_again = false, left_early = false;
    bool intro_after_second_choice = false;
    run_game(&data.expectation, config(1000), [&](int64_t n) {
      if (n == 3) black_label = label_has_colour(360, 230, 0x000000);
      if (n == 5) {
        point_at(400, 240);
        hold_button(true);
      }
      if (n == 6) hold_button(false);
      if (click < 0 && previous_frame_sound("start 3 once")) click = n - 1;
      if (click < 0) return true;
      const int64_t k = n - click;
      if (k <= 256 && driver::screen_name() != "main_menu") left_early = true;
      // The choice is carried out in the click's 256th frame.
      if (k == 256) {
        music_again = previous_frame_sound("start 1 loop");
        back_in_view = menu.menu_fade_alpha == 0 && menu.menu_choice_pending == 0 &&
                       menu.menu_choice == 0 && continue_requested == 0;
      }
      // A second choice, "Neues Spiel", fades and is carried out as usual.
      if (k == 270) {
        point_at(400, 300);
        hold_button(true);
      }
      if (k == 272) hold_button(false);
      if (k == 271 + 256 + 1) {
        intro_after_second_choice = driver::screen_name() == "logo_intro";
        return false;
      }
      return true;
    });
    EXPECT_TRUE(black_label) << c.name;
    ASSERT_GE(click, 0) << c.name;
    EXPECT_FALSE(left_early) << c.name;
    EXPECT_TRUE(music_again) << c.name;
    EXPECT_TRUE(back_in_view) << c.name;
    EXPECT_TRUE(intro_after_second_choice) << c.name;
  }
}

TEST_F(MenuTest, AHeldButtonDraggedOntoQuitChoosesItAndTheFadeTakes256Frames) {
  int64_t click = -1;
  std::vector<int32_t> fade;  // menu_fade_alpha as each frame starts
  const auto result = run_game(&data.expectation, config(1000), [&](int64_t n) {
    fade.push_back(menu.menu_fade_alpha);
    if (n == 2) {
      point_at(100, 100);
      hold_button(true);
    }
    if (n == 10) point_at(400, 350);
    if (click < 0 && previous_frame_sound("start 3 once")) {
      click = n - 1;
      EXPECT_TRUE(previous_frame_sound("halt 1"));
      EXPECT_EQ(menu.menu_choice, 3);
      EXPECT_EQ(menu.menu_choice_pending, 1);
    }
    return true;
  });
  // Polled in frame 10, chosen in frame 11.
  EXPECT_EQ(click, 11);
  ASSERT_GE(click, 0);
  EXPECT_TRUE(result.ended_by_program);
  EXPECT_EQ(result.exit_code, 0);
  // The click's frame draws the overlay at 0, the 256th frame draws it at 255 and ends.
  EXPECT_EQ(result.frames, click + 256);
  for (int k = 0; k <= 255 && click + k < static_cast<int64_t>(fade.size()); ++k)
    EXPECT_EQ(fade[click + k], k) << "frame " << click + k;
}

TEST_F(MenuTest, WhileFadingClicksAndEscapeAreIgnoredButTheHighlightFollows) {
  int64_t click = -1;
  bool choice_kept = true, extra_click_sound = false, highlight_followed = false;
  bool menu_until_255 = false, intro_after_256 = false, black_first_frame = false;
  run_game(&data.expectation, config(600), [&](int64_t n) {
    if (n == 2) {
      point_at(400, 300);
      hold_button(true);
    }
    if (n == 4) hold_button(false);
    if (click < 0 && previous_frame_sound("start 3 once")) {
      click = n - 1;
      return true;
    }
    if (click < 0) return true;
    const int64_t k = n - click;
    if (k <= 255) {
      if (menu.menu_choice != 2 || menu.menu_choice_pending != 1) choice_kept = false;
      if (previous_frame_sound("start 3 once")) extra_click_sound = true;
    }
    if (k == 30) hold_key(KEY_ESCAPE, true);
    if (k == 31) hold_key(KEY_ESCAPE, false);
    if (k == 60) {
      point_at(400, 350);
      hold_button(true);
    }
    if (k == 64) {
      highlight_followed =
          red(pixel(probe_x, probe_y(2))) > red(pixel(probe_x, probe_y(1)));
      hold_button(false);
    }
    if (k == 255) menu_until_255 = driver::screen_name() == "main_menu";
    if (k == 256) {
      intro_after_256 = driver::screen_name() == "logo_intro";
      // The first frame the next screen presents is the menu under the full overlay.
      black_first_frame = pixel(400, 350) == 0x010101 && pixel(10, 10) == 0x010101 &&
                          pixel(probe_x, probe_y(2)) == 0x010101;
    }
    return k < 258;
  });
  ASSERT_GE(click, 0);
  EXPECT_TRUE(choice_kept);
  EXPECT_FALSE(extra_click_sound);
  EXPECT_TRUE(highlight_followed);
  EXPECT_TRUE(menu_until_255);
  EXPECT_TRUE(intro_after_256);
  EXPECT_TRUE(black_first_frame);
}

TEST_F(MenuTest, EscapeChoosesQuitWithTheClickAndEndsAfterTheFade) {
  int64_t chosen = -1;
  const auto result = run_game(&data.expectation, config(1000), [&](int64_t n) {
    if (n == 20) hold_key(KEY_ESCAPE, true);
    if (n == 21) hold_key(KEY_ESCAPE, false);
    if (chosen < 0 && previous_frame_sound("start 3 once")) {
      chosen = n - 1;
      EXPECT_TRUE(previous_frame_sound("halt 1"));
      EXPECT_EQ(menu.menu_choice, 3);
    }
    return true;
  });
  // Released in frame 21, seen by that frame's last step; the fade starts in frame 22.
  EXPECT_EQ(chosen, 21);
  EXPECT_TRUE(result.ended_by_program);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.frames, chosen + 1 + 256);
}

// Drives the menu into a level start ("Fortsetzen") and back with Escape, counting
// round trips; watch is called at every menu frame.
struct RoundTrips {
  int trips = 0;
  int wanted = 0;
  int64_t escape_at = -1;
  bool pressed = false;
  std::function<void(int64_t)> watch;

  bool operator()(int64_t n) {
    const std::string screen = driver::screen_name();
    if (screen == "main_menu") {
      if (watch) watch(n);
      escape_at = -1;
      if (menu.menu_choice_pending == 0 && !pressed) {
        if (trips == wanted) return false;
        point_at(400, 240);
        hold_button(true);
        pressed = true;
      } else if (pressed) {
        hold_button(false);
        if (menu.menu_choice_pending == 1) pressed = false;
      }
    } else {
      if (escape_at < 0) {
        escape_at = n;
        ++trips;
        hold_key(KEY_ESCAPE, true);
      } else if (n == escape_at + 1) {
        hold_key(KEY_ESCAPE, false);
      }
    }
    return true;
  }
};

TEST_F(MenuTest, TheLogoPulseRunsA312FrameCycleAcrossMenuEntries) {
  write_save(save_line_for_level(2));
  std::vector<int32_t> drawn;
  RoundTrips trips;
  trips.wanted = 3;
  trips.watch = [&](int64_t) { drawn.push_back(menu.menu_logo_alpha); };
  run_game(&data.expectation, config(5000), std::ref(trips));
  EXPECT_EQ(trips.trips, 3);
  ASSERT_GT(drawn.size(), 312u * 2);
  EXPECT_EQ(drawn.front(), 100);
  int at_top = 0;
  for (size_t i = 0; i + 1 < drawn.size(); ++i) {
    EXPECT_LE(std::abs(drawn[i + 1] - drawn[i]), 1) << i;
    EXPECT_GE(drawn[i], 100);
    EXPECT_LE(drawn[i], 255);
    if (i + 312 < drawn.size()) {
      EXPECT_EQ(drawn[i + 312], drawn[i]) << i;
    }
    if (i < 312 && drawn[i] == 255) ++at_top;
  }
  EXPECT_EQ(at_top, 2);
}

// Under AddressSanitizer the allocator is its own (mallinfo2 sees nothing, and leaks are
// checked at exit anyway), and every frame is far slower: there the trips check the stack
// only, and fewer of them.
constexpr bool heap_measurable = !test_build::under_sanitizers;
constexpr int round_trips = test_build::under_sanitizers ? 100 : 1000;

TEST_F(MenuTest, AThousandRoundTripsThroughALevelStartKeepStackAndMemory) {
  write_save(save_line_for_level(1));
  // Without the full-screen pictures the many frames run quickly; what is measured here
  // is the hand-over, not the drawing.
  for (int n : {1, 2, 34, 36}) fs::remove(data.picture(n));
  uintptr_t stack_low = UINTPTR_MAX, stack_high = 0;
  size_t heap_early = 0, heap_late = 0;
  RoundTrips trips;
  trips.wanted = round_trips;
  trips.watch = [&](int64_t) {
    int here = 0;
    const auto address = reinterpret_cast<uintptr_t>(&here);
    stack_low = std::min(stack_low, address);
    stack_high = std::max(stack_high, address);
    if (menu.menu_choice_pending == 0 && trips.trips == 10) heap_early = mallinfo2().uordblks;
    if (menu.menu_choice_pending == 0 && trips.trips == round_trips)
      heap_late = mallinfo2().uordblks;
  };
  run_game(&data.expectation, config(round_trips * 270 + 1000), std::ref(trips));
  EXPECT_EQ(trips.trips, round_trips);
  EXPECT_EQ(stack_low, stack_high);
  if (!heap_measurable) return;
  ASSERT_GT(heap_early, 0u);
  EXPECT_LE(heap_late, heap_early + 64 * 1024);
}

}  // namespace
