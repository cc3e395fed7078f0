/*
 * Plays level 3 on the real game under the scripted driver for the scenario tests. play drives an
 * autopilot built from step text, starting from the menu or by continuing level 3; replay runs a
 * recorded driver script from the menu. Both point run at a local ActiveRun for the run's length,
 * so on_frame, called by the driver each frame, can step the pilot, call the watch, count deaths
 * and note when level 3's play screen and level 4's start screen first appear.
 */
#include "level3_play.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <random>

#include "autopilot.h"
#include "engine/level_definition.h"
#include "levels/registry.h"
#include "levels/level3/level3.h"
#include "shell/game.h"
#include "shell/handover.h"
#include "shell/integrity.h"
#include "shell/integrity_table.h"
#include "shell/save_file.h"
#include "shell/screens.h"

namespace fs = std::filesystem;

namespace level3_play {

namespace {

constexpr int64_t frames_after_level4_start = 5;
constexpr int64_t replay_frames_after_last_event = 1000;

using scenario::read_text;

// The run being played, seen from the driver's frame callback.
struct ActiveRun {
  std::unique_ptr<scenario::Autopilot> pilot;
  std::function<void(int64_t)> watch;
  Played played;
  int last_death_state = 0;
};
// Set only while play or replay runs; on_frame dereferences it without a check.
ActiveRun* run = nullptr;

bool on_frame(int64_t n) {
  ActiveRun& r = *run;
  bool more = true;
  if (r.pilot) more = r.pilot->frame(n);
  if (r.watch) r.watch(n);
  // A death counts once, on the frame death_state turns non-zero from zero.
  if (player.death_state != 0 && r.last_death_state == 0) ++r.played.deaths;
  r.last_death_state = player.death_state;
  const std::string screen = scenario::current_screen();
  const int level = scenario::current_screen_level();
  if (r.played.play_start < 0 && screen == "play" && level == 3) r.played.play_start = n;
  if (screen == "level_start" && level == 4) {
    if (r.played.level4_start < 0) r.played.level4_start = n;
    // Keeps going while n < level4_start + 5: a level 4 start at frame 900 ends the run at frame
    // 905, whatever the pilot says.
    return n < r.played.level4_start + frames_after_level4_start;
  }
  return more;
}

void continue_level_3() {
  // Set before run_screens so that level 3's start screen sees the continue request.
  continue_requested = 1;
  run_screens(level_start_screen(3));
}

}  // namespace

Level3Game::Level3Game() : GameFolder("level3", 60000) {}

void Level3Game::write_save(const std::function<void()>& arrange) {
  write_level_save(level_3, arrange);
}

Played Level3Game::play(const std::string& steps, const std::function<void(int64_t)>& watch,
                        Entry entry) {
  ActiveRun r;
  r.pilot = std::make_unique<scenario::Autopilot>(steps);
  r.watch = watch;
  run = &r;
  driver::ScriptedConfig c = config;
  c.on_frame = on_frame;
  r.played.frames =
      driver::run_scripted(c, entry == Entry::menu ? start_game : continue_level_3).frames;
  r.played.done = r.pilot->done();
  r.played.message = r.pilot->message();
  r.played.script = r.pilot->script();
  run = nullptr;
  return r.played;
}

Played Level3Game::replay(const std::string& script, const std::function<void(int64_t)>& watch) {
  ActiveRun r;
  r.watch = watch;
  run = &r;
  driver::ScriptedConfig c = config;
  std::string error;
  if (!driver::parse_script(script, c.events, &error)) {
    ADD_FAILURE() << error;
    return {};
  }
  // The replay lasts 1000 frames past the script's last event; an empty script keeps the config's
  // max_frames.
  if (!c.events.empty()) c.max_frames = c.events.back().frame + replay_frames_after_last_event;
  c.on_frame = on_frame;
  r.played.frames = driver::run_scripted(c, start_game).frames;
  // A replay has no pilot, so it counts as done only if level 4's start screen was reached.
  r.played.done = r.played.level4_start >= 0;
  run = nullptr;
  return r.played;
}

}  // namespace level3_play
