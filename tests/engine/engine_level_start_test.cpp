// The level start: grid, start values, start save or continue, the loader thread and
// the loading animation, on the fixture level.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/level_grid.h"
#include "engine/level_start.h"
#include "fixture_level.h"
#include "shell/handover.h"
#include "shell/save_file.h"

using fixture::PlayRun;

namespace {

std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int32_t save_field(const std::filesystem::path& path, int k) {
  return save_field_value(read_all(path), k);
}

// A loader that waits until the test opens the gate, then loads as usual.
std::atomic<int> loader_gate{0};
std::atomic<int32_t> loader_saw_cell{-1};
void gated_loader(int argument) {
  while (loader_gate.load(std::memory_order_acquire) == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  fixture::load_fixture_assets(argument);
}

// Writes a save of the fixture level with the given position and fixture flag.
void write_fixture_save(const fixture::Folder& folder, int32_t level, int32_t x, int32_t y,
                        int32_t flag) {
  const LevelDefinition definition = fixture::fixture_definition();
  fixture::in_driver(folder, [&] {
    reset_to_start_values(definition);
    player.scroll_x = x;
    player.scroll_y = y;
    fixture::fixture_flag = flag;
    write_save_file(level, save_fields_of(definition.variables));
  });
}

}  // namespace

TEST(LevelStart, ANewlyReachedLevelWritesItsStartSaveAndALoaderDoneAtOnceShowsOneBlackFrame) {
  fixture::Folder folder;
  loading_frame = 10;   // as at program start
  PlayRun run;
  run.folder = &folder;
  run.through_level_start = true;
  run.frames = 3;
  fixture::run_fixture(run);
  // One frame presented by the loading screen (the black of the level start), then play.
  EXPECT_EQ(run.first_play_frame, 1);
  EXPECT_EQ(run.loading_frames_seen, (std::vector<int32_t>{10}));
  EXPECT_EQ(loading_frame, 11);   // drawn once, never shown
  EXPECT_EQ(assets_ready.load(), 0);
  ASSERT_TRUE(std::filesystem::exists(folder.save_file()));
  EXPECT_EQ(save_field(folder.save_file(), 2), 1);
  EXPECT_EQ(save_field(folder.save_file(), 3), fixture::start_x);
  EXPECT_EQ(save_field(folder.save_file(), 4), fixture::storey_b_y);
  EXPECT_EQ(save_field(folder.save_file(), 10), 7);   // the fixture flag's start value
  EXPECT_EQ(run.players[0].scroll_x, fixture::start_x);
}

TEST(LevelStart, TheLoadingAnimationStepsEveryFrameWrapsAfter33AndRunsOnAcrossStarts) {
  fixture::Folder folder;
  loading_frame = 10;   // as at program start
  auto next = [](int32_t picture) { return picture == 33 ? 10 : picture + 1; };
  int32_t left_at = 0;
  for (int start = 0; start < 2; ++start) {
    PlayRun run;
    run.folder = &folder;
    run.through_level_start = true;
    run.real_threads = true;
    run.loader = gated_loader;
    run.frames = 2;
    loader_gate.store(0);
    run.on_loading_frame = [](int64_t frame) {
      if (frame == 30) loader_gate.store(1, std::memory_order_release);
    };
    fixture::run_fixture(run);
    const std::vector<int32_t>& seen = run.loading_frames_seen;   // seen[k]: shown by present k
    ASSERT_GE(seen.size(), 31u);
    EXPECT_GE(run.first_play_frame, 31);
    if (start == 0) {
      EXPECT_EQ(seen[1], 11);   // the first picture after program start
      EXPECT_NE(std::find(seen.begin(), seen.end(), 33), seen.end());
    } else {
      EXPECT_EQ(seen[1], next(left_at));   // goes on from the last start's picture
    }
    for (size_t k = 2; k < seen.size(); ++k) EXPECT_EQ(seen[k], next(seen[k - 1])) << k;
    EXPECT_EQ(loading_frame, next(seen.back()));   // drawn in the pass that saw the flag
    left_at = loading_frame;
  }
}

TEST(LevelStart, AGridFileChangedAfterStartUpEndsTheProgramFromTheLoaderThread) {
  fixture::Folder folder;   // its expectation: the files as written at "start-up"
  std::vector<std::string> rows = fixture::map_rows();
  rows[0][0] = '#';
  folder.write_file("Levels/1.mvk", fixture::grid_file_bytes(rows));
  PlayRun run;
  run.folder = &folder;
  run.through_level_start = true;
  run.real_threads = true;
  // Seen by the loader thread as it starts: the loader may end the program before the
  // main thread presents a single loading frame.
  run.loader = [](int argument) {
    loader_saw_cell.store(cell_at(0, 0), std::memory_order_release);
    fixture::load_fixture_assets(argument);
  };
  loader_saw_cell.store(-1);
  fixture::run_fixture(run);
  EXPECT_TRUE(run.result.ended_by_program);
  EXPECT_EQ(run.result.exit_code, 0);
  EXPECT_EQ(run.first_play_frame, -1);
  EXPECT_EQ(loader_saw_cell.load(std::memory_order_acquire), 1);   // the level start had read the changed grid
}

// Scenery runs that do not add up (and lighting naming a variable the level lacks) end
// the game as damaged data files do: before the start save, without a loading screen.
const std::vector<SceneryRun>& runs_one_item_short() {
  static const std::vector<SceneryRun> runs = {
      {1, 3, fixed_picture(350), DrawMode::opaque, {{"500, 600", "1700", RunOrder::single}}}};
  return runs;
}
const std::vector<LightingItem>& ticker_without_variables() {
  static const std::vector<LightingItem> items = {
      Ticker{"no_text", 10, 10, 0, "no_pos", "no_tick"}};
  return items;
}

TEST(LevelStart, BadSceneryOrLightingDataEndsTheProgramBeforeTheStartSave) {
  for (int bad = 0; bad < 2; ++bad) {
    fixture::Folder folder;
    LevelDefinition definition = fixture::fixture_definition();
    if (bad == 0) definition.scenery_runs = runs_one_item_short;
    else definition.lighting = ticker_without_variables;
    PlayRun run;
    run.definition = &definition;
    run.folder = &folder;
    run.through_level_start = true;
    fixture::run_fixture(run);
    EXPECT_TRUE(run.result.ended_by_program) << bad;
    EXPECT_EQ(run.first_play_frame, -1) << bad;
    EXPECT_TRUE(run.loading_frames_seen.empty()) << bad;
    EXPECT_FALSE(std::filesystem::exists(folder.save_file())) << bad;
  }
}

TEST(LevelStart, ContinueWithTheSaveFileGoneStartsFromStartValuesWithoutAStartSave) {
  fixture::Folder folder;
  PlayRun run;
  run.folder = &folder;
  run.through_level_start = true;
  run.continue_requested = true;
  run.frames = 2;
  fixture::run_fixture(run);
  EXPECT_EQ(continue_requested, 0);
  EXPECT_FALSE(std::filesystem::exists(folder.save_file()));
  EXPECT_EQ(run.players[0].scroll_x, fixture::start_x);
  EXPECT_EQ(run.players[0].scroll_y, fixture::storey_b_y);
  EXPECT_EQ(fixture::fixture_flag, 7);
}

TEST(LevelStart, ContinueReadsTheSaveOverTheStartValuesAndLeavesTheFile) {
  fixture::Folder folder;
  write_fixture_save(folder, 1, 1000, fixture::storey_b_y, 3);
  const std::string before = read_all(folder.save_file());
  PlayRun run;
  run.folder = &folder;
  run.through_level_start = true;
  run.continue_requested = true;
  run.frames = 2;
  fixture::run_fixture(run);
  EXPECT_EQ(continue_requested, 0);
  EXPECT_EQ(run.players[0].scroll_x, 1000);
  EXPECT_EQ(fixture::fixture_flag, 3);
  EXPECT_EQ(read_all(folder.save_file()), before);
}

TEST(LevelStart, ContinueWithASaveOfAnotherLevelEndsTheProgram) {
  fixture::Folder folder;
  write_fixture_save(folder, 3, 1000, fixture::storey_b_y, 3);
  PlayRun run;
  run.folder = &folder;
  run.through_level_start = true;
  run.continue_requested = true;
  fixture::run_fixture(run);
  EXPECT_TRUE(run.result.ended_by_program);
  EXPECT_EQ(run.first_play_frame, -1);
}

TEST(LevelStart, RegistersTheTraceFieldsOfThePlayState) {
  fixture::Folder folder;
  const std::filesystem::path trace = folder.root / "trace.jsonl";
  PlayRun run;
  run.folder = &folder;
  run.through_level_start = true;
  run.frames = 2;
  run.trace_path = trace.string();
  fixture::run_fixture(run);
  std::ifstream in(trace);
  std::string first, line, play;
  std::getline(in, first);
  while (std::getline(in, line))
    if (play.empty() && line.find("\"screen\":\"play\"") != std::string::npos) play = line;
  EXPECT_NE(first.find("\"screen\":\"level_start\""), std::string::npos) << first;
  ASSERT_FALSE(play.empty());
  for (const char* field :
       {"\"level\":1", "\"scroll_x\":800", "\"scroll_y\":1575", "\"player_sprite\":",
        "\"death_sound_played\":", "\"ball_angle\":", "\"lever_sprite\":",
        "\"save_lever_sprite\":", "\"save_line\":", "\"save_requested\":",
        "\"ball_offset_y\":", "\"loading_frame\":", "\"assets_ready\":0",
        "\"continue_requested\":0", "\"reload_requested\":0", "\"fixture_flag\":7"})
    EXPECT_NE(play.find(field), std::string::npos) << field << " in " << play;
}
