// Whole play frames of the real game's levels in the scripted driver, with the shipped
// data, the player standing at the level's start: the scenery, the darkness, the lamps
// (and level 1's tips ticker), the player, every update step. Level 1, and level 3 for a
// dark level of the later ones. Each after a hundred frames, so that what a level's first
// frames make once (copies of its pictures under the darkness) is made.
#include "repeated.h"

#include <filesystem>

#include "engine/level_grid.h"
#include "engine/level_start.h"
#include "engine/play_loop.h"
#include "engine/play_state.h"
#include "levels/level1/level1.h"
#include "levels/level3/level3.h"
#include "levels/registry.h"
#include "platform/driver.h"
#include "platform/platform.h"
#include "shell/integrity.h"
#include "shell/integrity_table.h"

namespace {

constexpr int kWarmUpFrames = 100;
benchmark::State* running = nullptr;
const LevelDefinition* benched = nullptr;

Text picture_path(int32_t n) { return "Grafiken\\" + format_decimal(n) + ".png"; }

void play_entry() {
  // As the start-up loads them: the darkness and fades (34) and the pause overlay (6).
  for (int32_t n : {34, 6}) {
    load_sprite_file(n, picture_path(n), 1);
    make_alpha_sprite(n);
  }
  const LevelDefinition& level = *benched;
  load_level_grid(level.grid_file);
  make_current_level(level);
  reset_to_start_values(level);
  load_level_assets(level);
  for (int k = 0; k < kWarmUpFrames; ++k) run_play_frame();
  for (auto _ : *running) run_play_frame();
}

void play_frames(benchmark::State& state, const LevelDefinition& level) {
  install_levels();
  use_integrity_expectation(&shipped_integrity);
  driver::ScriptedConfig config;
  config.data_dir = MORVASK_DATA_DIR;
  config.appdata_dir = (std::filesystem::temp_directory_path() / "morvask-level-bench").string();
  std::filesystem::create_directories(config.appdata_dir);
  running = &state;
  benched = &level;
  driver::run_scripted(config, play_entry);
  running = nullptr;
}

void BM_Level1PlayFrame(benchmark::State& state) { play_frames(state, level_1); }
BENCHMARK(BM_Level1PlayFrame)->Unit(benchmark::kMicrosecond)->Apply(repeated);

void BM_Level3PlayFrame(benchmark::State& state) { play_frames(state, level_3); }
BENCHMARK(BM_Level3PlayFrame)->Unit(benchmark::kMicrosecond)->Apply(repeated);

}  // namespace

BENCHMARK_MAIN();
