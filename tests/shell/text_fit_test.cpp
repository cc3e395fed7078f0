// The texts drawn at fixed positions fit the faces they are drawn in: the menu's labels
// stand centred on their buttons, the version text ends inside the screen, and the
// maker's seven letters of the logo intro stand evenly.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shell/screen_list.h"
#include "shell/screens.h"
#include "support.h"
#include "text_ink.h"

namespace {

using namespace shell_test;
using text_ink::Columns;
using text_ink::ink_columns;

struct TextFitTest : ::testing::Test {
  FixtureData data;
  TempDir appdata;
};

TEST_F(TextFitTest, MenuLabelsStandCentredOnTheirButtonsAndTheVersionInsideTheScreen) {
  struct Label {
    const char* text;
    int top;  // of the button, 300..499 wide and 50 high
  };
  const Label labels[] = {{"Fortsetzen", 215}, {"Neues Spiel", 275}, {"Beenden", 335}};
  constexpr double kButtonCentre = 400, kCentreSlack = 2;
  constexpr int kVersionRoom = 4;   // clear columns at least between the version and the edge
  bool looked = false;
  driver::ScriptedConfig config = config_for(data, appdata.path());
  config.max_frames = 4;
  run_game(&data.expectation, config, [&](int64_t n) {
    if (n == 1) point_at(10, 580);  // the pointer away from every text
    if (n != 3) return true;
    for (const Label& l : labels) {
      const Columns c = ink_columns(301, l.top + 5, 498, l.top + 44,
                                    [](uint32_t p) { return p != button_rgb; });
      EXPECT_TRUE(c.any()) << l.text;
      EXPECT_NEAR(c.centre(), kButtonCentre, kCentreSlack) << l.text;
    }
    const Columns version = ink_columns(700, 25, 799, 49, [](uint32_t p) { return p != bar_rgb; });
    EXPECT_TRUE(version.any());
    EXPECT_LE(version.last, 799 - kVersionRoom);
    looked = true;
    return false;
  });
  EXPECT_TRUE(looked);
}

// The letter positions allow no face to stand the seven letters perfectly evenly: with
// the font the logo intro uses, neighbours may share at most one faint column, and the
// gaps differ by no more than three pixels.
TEST_F(TextFitTest, TheMakersLettersStandEvenly) {
  constexpr int kMostOverlap = 1, kMostSpread = 3;
  std::vector<int> gaps;
  std::string last;
  int64_t screen_start = 0;
  run_game(&data.expectation, config_for(data, appdata.path()), [&](int64_t n) {
    const std::string screen = driver::screen_name();
    if (screen != last) {
      last = screen;
      screen_start = n;
    }
    if (screen == "main_menu") {
      if (n - screen_start == 1) {
        point_at(400, 300);  // "Neues Spiel"
        hold_button(true);
      }
      if (n - screen_start == 3) hold_button(false);
      return true;
    }
    // The intro's fonts as start-up made them.
    if (screen == "logo_intro") gaps = text_ink::maker_letter_gaps(maker_letter_font);
    return false;
  });
  ASSERT_EQ(gaps.size(), size_t(maker_letter_count - 1));
  std::string shown;
  for (int g : gaps) shown += " " + std::to_string(g);
  const auto [narrowest, widest] = std::minmax_element(gaps.begin(), gaps.end());
  EXPECT_GE(*narrowest, -kMostOverlap) << "gaps:" << shown;
  EXPECT_LE(*widest - *narrowest, kMostSpread) << "gaps:" << shown;
}

}  // namespace
