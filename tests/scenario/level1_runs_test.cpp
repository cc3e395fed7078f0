// Level 1 played on the real game in the scripted driver: a new game from the main menu
// through every level to the credits and "Beenden", and a run that dies and goes on from
// the last save to the start of level 2.
//
// The runs are kept as input scripts (new_game.script, death_reload.script). They were
// recorded by the autopilot from the step files beside them (the new game plays the
// four levels' steps one after the other); set MORVASK_RECORD_SCRIPTS to record them
// again into the build folder after the game's movement changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/tension_music.h"
#include "autopilot.h"
#include "game_folder.h"
#include "reference_shots.h"
#include "engine/level_definition.h"
#include "engine/world_draw.h"
#include "levels/registry.h"
#include "levels/level1/level1.h"
#include "levels/level2/level2.h"
#include "platform/driver.h"
#include "shell/game.h"
#include "shell/integrity.h"
#include "shell/integrity_table.h"
#include "shell/save_file.h"
#include "tests/common/sanitizers.h"

namespace fs = std::filesystem;

namespace {

using scenario::read_text;
using scenario::scenario_dir;

// A level's step file played on from the level before it: a file that starts its level
// from its start save with "Fortsetzen" loses that line, since the game reaches the
// level through the exit before it.
std::string played_on(const std::string& steps) {
  std::istringstream in(steps);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string first;
    if (words >> first && first == "continue") continue;
    out += line + "\n";
  }
  return out;
}

// A new game makes its save folder itself.
class Level1Run : public ::testing::Test, public scenario::GameFolder {
 protected:
  Level1Run() : GameFolder("level1-run", 200000, SaveFolder::left_to_the_game) {}
  // Runs the loaded script, comparing the frames of its reference pictures on the way:
  // every one of them, or under the sanitizers (whose runs stop early) those the run
  // reaches.
  driver::RunResult run_with_references(const std::string& script, bool (*watch)(int64_t)) {
    scenario::ReferenceShots references(script);
    EXPECT_FALSE(references.empty()) << "no reference pictures listed for " << script;
    config.on_frame = [&](int64_t n) {
      references.check(n);
      return watch(n);
    };
    const driver::RunResult result = driver::run_scripted(config, start_game);
    for (const std::string& failure : references.failures()) ADD_FAILURE() << failure;
    const int expected =
        test_build::under_sanitizers ? references.listed_before(result.frames) : references.size();
    EXPECT_EQ(references.compared(), expected) << "the run ended before its last reference";
    return result;
  }
  void load_script(const std::string& name) {
    std::string error;
    ASSERT_TRUE(driver::parse_script(read_text(scenario_dir() / name), config.events, &error))
        << error;
    ASSERT_FALSE(config.events.empty());
  }
  // Records step files, played one after the other, with the autopilot; skipped unless
  // asked for.
  void record(const std::vector<std::string>& steps, const std::string& script) {
    if (!std::getenv("MORVASK_RECORD_SCRIPTS")) GTEST_SKIP() << "recording not asked for";
    static scenario::Autopilot* pilot = nullptr;
    // MORVASK_STEPS plays another step file (for trying out a route).
    const char* other = std::getenv("MORVASK_STEPS");
    std::string text = other ? read_text(other) : "";
    for (size_t k = 0; !other && k < steps.size(); ++k)
      text += k == 0 ? read_text(scenario_dir() / steps[k])
                     : played_on(read_text(scenario_dir() / steps[k]));
    scenario::Autopilot autopilot(text);
    pilot = &autopilot;
    config.on_frame = [](int64_t n) { return pilot->frame(n); };
    const driver::RunResult result = driver::run_scripted(config, start_game);
    ASSERT_TRUE(autopilot.done()) << "frame " << result.frames << ": " << autopilot.message();
    const char* out_name = std::getenv("MORVASK_SCRIPT_OUT");
    const fs::path out = out_name ? fs::path(out_name) : fs::path(MORVASK_BINARY_DIR) / script;
    std::ofstream(out, std::ios::binary) << autopilot.script();
    std::printf("recorded %s (%zu events, %d deaths)\n", out.c_str(), autopilot.events().size(),
                autopilot.deaths());
  }
};

// What a replayed run saw, frame by frame.
struct Watch {
  int deaths = 0;
  int last_death_state = 0;
  int stop_level = 2;               // the run ends with this level's start
  int64_t stop_level_start_frame = -1;
  int64_t stop_after_reload = -1;   // frames after the reload at which the run ends (-1: never)
  int64_t reload_frame = -1;
  int32_t max_music_state = 0;
  bool lift_used = false;
  // The state the first frame after a death reset found.
  bool reloaded = false;
  int32_t reload_x = 0, reload_y = 0, reload_facing = 0, reload_sprite = 0;
  int32_t reload_doors[15] = {};
  int32_t reload_barriers[4] = {};
  int32_t reload_music = -1, reload_tips_pos = -1;
  // The sound operations of the frame in which the death sound started.
  std::vector<std::string> death_frame_sounds;
};
Watch watch;

bool watch_frame(int64_t n) {
  const std::vector<std::string>& sounds = driver::scripted_sound_log();
  if (std::find(sounds.begin(), sounds.end(), "start 101 once") != sounds.end())
    watch.death_frame_sounds = sounds;
  if (player.death_state != 0 && watch.last_death_state == 0) ++watch.deaths;
  if (player.death_state == 0 && watch.last_death_state != 0 && !watch.reloaded) {
    watch.reloaded = true;
    watch.reload_frame = n;
    watch.reload_x = player.scroll_x;
    watch.reload_y = player.scroll_y;
    watch.reload_facing = player.facing_right;
    watch.reload_sprite = player.player_sprite;
    for (int k = 0; k < 15; ++k) watch.reload_doors[k] = level1.door_usable[k];
    for (int k = 0; k < 4; ++k) watch.reload_barriers[k] = level1.barrier_on[k];
    watch.reload_music = tension_music.music_state;
    watch.reload_tips_pos = level1.tips_pos;
  }
  watch.last_death_state = player.death_state;
  if (current_level == &level_1 && player.scroll_y == 1555 &&
      player.scroll_x == 1500)
    watch.lift_used = true;
  // The run ends a few frames into the level start (the level may be played on after it).
  if (watch.stop_level > 0 && watch.stop_level_start_frame < 0 &&
      scenario::current_screen() == "level_start" &&
      scenario::current_screen_level() == watch.stop_level)
    watch.stop_level_start_frame = n;
  if (watch.stop_after_reload >= 0 && watch.reloaded &&
      n >= watch.reload_frame + watch.stop_after_reload)
    return false;
  return watch.stop_level_start_frame < 0 || n < watch.stop_level_start_frame + 5;
}

TEST_F(Level1Run, RecordNewGame) {
  record({"level1_new_game.steps", "level2_run.steps", "level3_run.steps", "level4_run.steps"},
         "new_game.script");
}
TEST_F(Level1Run, RecordDeathAndReload) {
  record({"level1_death_reload.steps"}, "death_reload.script");
}

// The whole game from "Neues Spiel" to "Beenden". Under the sanitizers the run stops
// at the start of level 3: the levels after it play their own runs in the normal build.
struct WholeGame {
  std::string start_saves[5];                   // the save file as each level began
  std::vector<std::string> screens;             // the screens in the order they ran
  std::vector<int> levels;                      // the levels in the order they were played
};
WholeGame whole;
const fs::path* watched_save = nullptr;

bool watch_whole_game(int64_t n) {
  const std::string screen = scenario::current_screen();
  if (whole.screens.empty() || whole.screens.back() != screen) whole.screens.push_back(screen);
  const int level = scenario::current_screen_level();
  if (screen == "play" && (whole.levels.empty() || whole.levels.back() != level)) {
    whole.levels.push_back(level);
    if (level >= 1 && level <= 4) whole.start_saves[level] = read_text(*watched_save);
  }
  return watch_frame(n);
}

TEST_F(Level1Run, NewGameFromTheMenuThroughEveryLevelToTheCreditsAndQuit) {
  const std::string script = "new_game.script";
  load_script(script);
  watch = Watch{};
  whole = WholeGame{};
  watch.stop_level = test_build::under_sanitizers ? 3 : 0;  // 0: no stop, the script ends the game
  const fs::path save = GameFolder::save_file();
  watched_save = &save;
  const driver::RunResult result = run_with_references(script, watch_whole_game);
  EXPECT_EQ(watch.deaths, 0);
  EXPECT_TRUE(watch.lift_used);
  // Each level's exit started the next one as a newly reached level: its start save
  // replaced the last save of the level before.
  const std::string& level2 = whole.start_saves[2];
  ASSERT_EQ(level2.size(), 370u);
  EXPECT_EQ(save_field_value(level2, 1), 2822);
  EXPECT_EQ(save_field_value(level2, 2), 2);
  if (test_build::under_sanitizers) {
    EXPECT_GE(watch.stop_level_start_frame, 0) << "level 3 never starts";
    EXPECT_EQ(whole.levels, (std::vector<int>{1, 2, 3}));
    return;
  }
  EXPECT_EQ(whole.levels, (std::vector<int>{1, 2, 3, 4}));
  const std::string& level3 = whole.start_saves[3];
  ASSERT_EQ(level3.size(), 610u);
  EXPECT_EQ(save_field_value(level3, 1), 2940);
  EXPECT_EQ(save_field_value(level3, 2), 3);
  const std::string& level4 = whole.start_saves[4];
  ASSERT_EQ(level4.size(), 400u);
  EXPECT_EQ(save_field_value(level4, 1), 5117);
  EXPECT_EQ(save_field_value(level4, 2), 4);
  // The finish writes no save: the file still holds a save of level 4.
  EXPECT_EQ(save_field_value(saved(), 2), 4);
  // After level 4 the closing page, the credits and the menu, where "Beenden" ends the game.
  const auto at = std::find(whole.screens.begin(), whole.screens.end(), "closing_diary");
  ASSERT_NE(at, whole.screens.end()) << "the closing page never shows";
  EXPECT_EQ(std::vector<std::string>(at, whole.screens.end()),
            (std::vector<std::string>{"closing_diary", "credits", "main_menu"}));
  EXPECT_TRUE(result.ended_by_program);
  EXPECT_EQ(result.exit_code, 0);
  std::printf("the whole game: %lld frames\n", static_cast<long long>(result.frames));
}

TEST_F(Level1Run, DeathReloadsTheLastSaveAndGoesOn) {
  const std::string script = "death_reload.script";
  load_script(script);
  watch = Watch{};
  // The level's way on after the reload is the whole game's; the sanitizer build, several
  // times slower, plays a little of it.
  if (test_build::under_sanitizers) watch.stop_after_reload = 600;
  run_with_references(script, watch_frame);
  EXPECT_EQ(watch.deaths, 1);
  ASSERT_TRUE(watch.reloaded);
  // Back where save lever 103 saved: standing at its stand, doors 8 and 9 open and
  // barrier 1 off as levers 2 and 6 left them, the rest at their start values.
  EXPECT_EQ(watch.reload_x, 5000);
  EXPECT_EQ(watch.reload_y, 2775);
  EXPECT_EQ(watch.reload_facing, 1);
  EXPECT_EQ(watch.reload_sprite, 421);
  const int32_t doors[15] = {0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1};
  for (int k = 1; k <= 14; ++k) EXPECT_EQ(watch.reload_doors[k], doors[k]) << "door " << k;
  EXPECT_EQ(watch.reload_barriers[1], 0);
  EXPECT_EQ(watch.reload_barriers[2], 1);
  EXPECT_EQ(watch.reload_barriers[3], 1);
  EXPECT_EQ(watch.reload_music, 0);
  // No tension music played when the ball hit: the death only ends the crossfade, it
  // does not start sound 103 to halt it again.
  EXPECT_EQ(watch.death_frame_sounds, (std::vector<std::string>{"start 101 once", "halt 103"}));
  EXPECT_LE(watch.reload_tips_pos, 1);  // the tips ticker starts again
  // And the level goes on from there to its exit.
  if (watch.stop_after_reload < 0) {
    EXPECT_GE(watch.stop_level_start_frame, 0) << "level 2 never starts";
  }
}

// The pause overlay fading in and standing over the world, from a short run of its own.
TEST_F(Level1Run, PauseOverlayOverTheFirstRoom) {
  const std::string script = "references/pause.script";
  load_script(script);
  const int64_t last = scenario::ReferenceShots(script).last_frame();
  config.max_frames = last + 1;
  run_with_references(script, [](int64_t) { return true; });
}

}  // namespace
