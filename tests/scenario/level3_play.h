// Level 3 on the real game in the scripted driver: a save placed where a test wants it,
// "Fortsetzen" from the main menu, and a list of autopilot steps played from there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "game_folder.h"
#include "platform/driver.h"

namespace level3_play {

// What a played run did.
struct Played {
  bool done = false;         // every step finished
  std::string message;       // why a step failed
  int deaths = 0;
  int64_t frames = 0;        // driver frames until the run stopped
  int64_t play_start = -1;   // driver frame of the first play frame of level 3
  int64_t level4_start = -1; // driver frame in which level 4's start began
  std::string script;        // the keys and clicks the autopilot made, as a script
};

// How a run enters level 3: through the main menu's "Fortsetzen" (the steps begin with
// "continue"), or straight into the level start reading the save (they begin with
// "play 3"), which spares a test the menu's frames.
enum class Entry { menu, level_start };

class Level3Game : public ::testing::Test, public scenario::GameFolder {
 protected:
  Level3Game();

  // Writes a save of level 3 as a save lever would: the start values, changed by
  // arrange when given, written with the level's own save fields.
  void write_save(const std::function<void()>& arrange = nullptr);
  using GameFolder::write_save;   // a save line as it stands

  // Plays the steps; watch, when given, sees every frame after the autopilot set its
  // keys. The run stops when the steps are done, a step fails, or (with the exit as the
  // last step) a few frames into level 4's start.
  Played play(const std::string& steps, const std::function<void(int64_t)>& watch = nullptr,
              Entry entry = Entry::menu);
  // Replays a recorded script from the main menu, with the same watch and stop rule.
  Played replay(const std::string& script, const std::function<void(int64_t)>& watch = nullptr);
};

using scenario::scenario_file;

}  // namespace level3_play
