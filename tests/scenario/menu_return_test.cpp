// The main menu entered again with Escape from a level: a press that began before the
// menu showed is no click, one made while it shows clicks as on its first visit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_folder.h"
#include "levels/level1/level1.h"
#include "platform/driver.h"
#include "shell/game.h"
#include "shell/screen_state.h"

namespace {

// Every case clicks "Fortsetzen" (pointer at 400,240) in frame 3, so the menu chooses in
// frame 4; the fade ends in frame 259 with the start of level 1, where Escape at frame
// 800 brings the menu back at frame 802.
constexpr char continue_then_escape[] =
    "2 mouse 400 240\n"
    "3 press\n"
    "800 down Escape\n"
    "801 up Escape\n";
constexpr int64_t first_choice = 4;
constexpr int64_t menu_back = 802;
constexpr int64_t frames_run = 1100;

struct Case {
  const char* name;
  const char* more_input;           // after continue_then_escape's lines
  std::vector<int64_t> choices;     // the frames in which the menu chose, in order
};

const Case cases[] = {
    // Held through the whole fade and let go in the level.
    {"let_go_in_the_level", "300 release\n", {first_choice}},
    // The same with the pointer moved onto "Neues Spiel" while held: a new game would
    // have replaced the player's save.
    {"moved_to_new_game_let_go_in_the_level", "100 mouse 400 300\n300 release\n", {first_choice}},
    // Still held when the menu is back: nothing until it is let go and pressed anew.
    {"still_held_let_go_and_pressed_anew", "900 release\n950 press\n", {first_choice, 951}},
    // Still held, and moved about over every button.
    {"still_held_moved_over_the_buttons",
     "850 mouse 400 300\n870 mouse 400 360\n890 mouse 400 240\n", {first_choice}},
    // A press made while the menu shows is a click, in the frame after its poll.
    {"pressed_while_the_menu_shows", "300 release\n850 press\n", {first_choice, 851}},
    // Pressed while the menu shows beside the buttons, then moved onto one while held.
    {"pressed_beside_then_moved_onto_a_button",
     "300 release\n840 mouse 100 100\n850 press\n870 mouse 400 240\n", {first_choice, 871}},
    // Pressed in the first frame the menu is back.
    {"pressed_in_the_menus_first_frame", "300 release\n802 press\n", {first_choice, 803}},
};

class MenuReturn : public ::testing::TestWithParam<Case> {};

TEST_P(MenuReturn, OnlyAPressMadeWhileTheMenuShowsChooses) {
  const Case& c = GetParam();
  scenario::GameFolder folder(std::string("menu-return-") + c.name, frames_run);
  folder.write_level_save(level_1);
  const std::string save = folder.saved();
  std::string error;
  ASSERT_TRUE(driver::parse_script(std::string(continue_then_escape) + c.more_input,
                                   folder.config.events, &error))
      << error;

  std::vector<int64_t> choices;
  int64_t menu_entered = -1;
  bool was_pending = false;
  folder.config.on_frame = [&](int64_t n) {
    // The state as frame n - 1 left it.
    const bool pending = main_menu_state.menu_choice_pending == 1;
    if (pending && !was_pending) choices.push_back(n - 1);
    was_pending = pending;
    if (n > first_choice + 256 && menu_entered < 0 && driver::screen_name() == "main_menu")
      menu_entered = n;
    return true;
  };
  const driver::RunResult result = driver::run_scripted(folder.config, start_game);

  EXPECT_FALSE(result.ended_by_program);
  EXPECT_EQ(menu_entered, menu_back);
  EXPECT_EQ(choices, c.choices);
  EXPECT_EQ(folder.saved(), save);
}

INSTANTIATE_TEST_SUITE_P(Presses, MenuReturn, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
