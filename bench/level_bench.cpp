// Frames of the real game's levels in the scripted driver, with the shipped data:
//   a whole play frame of level 1, the player standing in its first room (the scenery,
//   the darkness, the lamps and the tips ticker, the player, every update step);
//   the world of a dark room of level 3 (its scenery, the darkness and its lamp rows),
//   level 3 having its world but no play of its own yet.
// Both after a hundred frames, so that what a level's first frames make once (copies of
// its pictures under the darkness) is made.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <set>

#include "engine/level_grid.h"
#include "engine/level_start.h"
#include "engine/play_loop.h"
#include "engine/play_state.h"
#include "engine/world_draw.h"
#include "levels/level1/level1.h"
#include "levels/level3/world.h"
#include "levels/registry.h"
#include "platform/driver.h"
#include "platform/platform.h"
#include "shell/game.h"
#include "shell/integrity.h"
#include "shell/integrity_table.h"

namespace {

constexpr int kWarmUpFrames = 100;
benchmark::State* running = nullptr;

driver::ScriptedConfig shipped_data() {
  driver::ScriptedConfig config;
  config.data_dir = MORVASK_DATA_DIR;
  config.appdata_dir = (std::filesystem::temp_directory_path() / "morvask-level-bench").string();
  std::filesystem::create_directories(config.appdata_dir);
  return config;
}

Text picture_path(int32_t n) { return "Grafiken\\" + format_decimal(n) + ".png"; }

// As the start-up loads them: the darkness and fades (34) and the pause overlay (6).
void load_overlays() {
  for (int32_t n : {34, 6}) {
    load_sprite_file(n, picture_path(n), 1);
    make_alpha_sprite(n);
  }
}

void level1_entry() {
  const LevelDefinition& level = level_1;
  load_overlays();
  load_level_grid(level.grid_file);
  make_current_level(level);
  reset_to_start_values(level);
  load_level_assets(level);
  for (int k = 0; k < kWarmUpFrames; ++k) run_play_frame();
  for (auto _ : *running) run_play_frame();
}

void BM_Level1PlayFrame(benchmark::State& state) {
  install_levels();
  use_integrity_expectation(&shipped_integrity);
  running = &state;
  driver::run_scripted(shipped_data(), level1_entry);
  running = nullptr;
}
BENCHMARK(BM_Level1PlayFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Level 3's first storey with lamps: the row of eight at y 3250 (scroll 3900, 3075
// shows two lamps of it, and all eight rows' 220 cone draws are made, most off the
// screen).
void level3_entry() {
  level_scenery = expand_scenery(level3_scenery_runs());
  level_lighting = level3_lighting();
  load_overlays();
  std::set<int32_t> pictures = {199, 375, 376, 403};   // 199 and 403: levers at rest
  for (const SceneryItem& item : level_scenery) {
    if (item.kind == SceneryKind::fixed || item.kind == SceneryKind::door) pictures.insert(item.picture);
    if (item.kind == SceneryKind::door) pictures.insert(item.closed_picture);
  }
  for (int32_t n : pictures) {
    const bool texture = n == 376;   // the light cone
    load_sprite_file(n, picture_path(n), texture ? 1 : 0);
    if (texture) make_alpha_sprite(n);
  }
  session.darkness_alpha = 150;
  player.scroll_x = 3900;
  player.scroll_y = 3075;
  auto frame = [] {
    present_frame();
    fill_screen(0);
    draw_scenery();
    draw_lighting();
  };
  for (int k = 0; k < kWarmUpFrames; ++k) frame();
  for (auto _ : *running) frame();
}

void BM_Level3DarkRoom(benchmark::State& state) {
  running = &state;
  driver::run_scripted(shipped_data(), level3_entry);
  running = nullptr;
}
BENCHMARK(BM_Level3DarkRoom)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
