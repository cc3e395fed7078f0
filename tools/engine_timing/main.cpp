// engine-timing [frames]: prints median microseconds of
//   logic      the play frame's update steps (movement, doors, levers, ladders, death,
//              hazards, walls and floor, pause, save, reload, fade, Escape, balls)
//   frame      a whole play frame of the fixture level, drawing included
//   frame+2000 the same with 2000 scenery pictures of 50 x 50 pixels
//   level 1    from its level start to its first play frame (when data/ holds level 1)
// All in the scripted driver. For information only; nothing here is a test.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <png.h>

#include "engine/doors.h"
#include "engine/hazards.h"
#include "engine/ladders.h"
#include "engine/level_grid.h"
#include "engine/levers.h"
#include "engine/movement.h"
#include "engine/play_loop.h"
#include "fixture_level.h"
#include "levels/registry.h"
#include "platform/driver.h"
#include "shell/handover.h"
#include "shell/screens.h"

using Clock = std::chrono::steady_clock;

namespace {

// A plain grey 50 x 50 PNG.
bool write_tile_png(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, 50, 50, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(50 * 3, 90);
  for (int y = 0; y < 50; ++y) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  return true;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double micros(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

// The update steps of one unpaused frame, in their order.
void logic_steps() {
  update_walk_run();
  update_crouch();
  update_jump();
  apply_long_fall();
  update_doors();
  update_levers();
  update_ladders();
  update_death();
  test_hazard_collisions();
  probe_walls();
  apply_floor_and_gravity();
  toggle_pause();
  write_requested_save();
  reload_after_death();
  run_fade_in();
  update_balls();
}

// Walks back and forth over the fixture's storey B, jumping now and then.
void walking_input(int64_t n) {
  for (int key : {KEY_LEFT, KEY_RIGHT, KEY_SPACE}) fixture::hold(key, false);
  fixture::hold((n / 150) % 2 ? KEY_LEFT : KEY_RIGHT);
  if (n % 97 < 3) fixture::hold(KEY_SPACE);
}

double time_frames(const LevelDefinition& definition, int frames) {
  fixture::PlayRun run;
  run.definition = &definition;
  run.frames = frames;
  run.input = walking_input;
  std::vector<double> times;
  Clock::time_point last{};
  run.after_frame = [&](int64_t n) {
    const Clock::time_point now = Clock::now();
    if (n > 0) times.push_back(micros(now - last));
    last = now;
  };
  fixture::run_fixture(run);
  return median(times);
}

double time_logic(int frames) {
  fixture::Folder folder;
  const LevelDefinition definition = fixture::fixture_definition();
  std::vector<double> times;
  int travelled = 0;
  int32_t last_x = fixture::start_x;
  fixture::in_driver(folder, [&] {
    load_level_grid(definition.grid_file);
    make_current_level(definition);
    reset_to_start_values(definition);
    for (int n = 0; n < frames; ++n) {
      walking_input(n);
      poll_keyboard();
      const Clock::time_point start = Clock::now();
      logic_steps();
      times.push_back(micros(Clock::now() - start));
      travelled += std::abs(player.scroll_x - last_x);
      last_x = player.scroll_x;
    }
  });
  std::printf("(logic run: %d pixels walked, %d jumps' worth of frames)\n", travelled, frames / 97);
  return median(times);
}

double time_level_1_start(const std::string& data_dir) {
  if (!std::filesystem::exists(std::filesystem::path(data_dir) / "Levels" / "1.mvk")) return -1;
  install_levels();
  const std::filesystem::path appdata =
      std::filesystem::temp_directory_path() / "morvask-engine-timing";
  std::filesystem::create_directories(appdata / "Quenlit" / "Morvask");
  driver::ScriptedConfig config;
  config.data_dir = data_dir;
  config.appdata_dir = appdata.string();
  config.real_threads = true;
  Clock::time_point start{};
  double result = -1;
  // The loading screen runs unpaced, so it is given time, not frames, to see the loader
  // finish.
  constexpr auto time_limit = std::chrono::seconds(60);
  config.on_frame = [&](int64_t frame) {
    if (frame == 0) start = Clock::now();
    for (const std::string& op : driver::scripted_sound_log())
      if (op == "start 102 loop") {
        result = micros(Clock::now() - start);
        return false;
      }
    return Clock::now() - start < time_limit;
  };
  continue_requested = 0;
  driver::run_scripted(config, [] { run_screens(level_start_screen(1)); });
  std::filesystem::remove_all(appdata);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 3000;
  const LevelDefinition plain = fixture::fixture_definition();

  // 2000 scenery pictures of 50 x 50 pixels, half opaque, half keyed, on screen.
  std::vector<SceneryItem> items;
  for (int i = 0; i < 2000; ++i) {
    SceneryItem item;
    item.kind = SceneryKind::fixed;
    item.picture = 345;
    item.x = fixture::start_x + (i % 40) * 20;
    item.y = fixture::storey_b_y + (i / 40) * 12;
    item.mode = i % 2 ? DrawMode::keyed : DrawMode::opaque;
    items.push_back(item);
  }
  LevelDefinition with_scenery = plain;
  with_scenery.scenery_items = items;

  std::printf("logic       %8.2f us (median of %d frames)\n", time_logic(frames), frames);
  std::printf("frame       %8.2f us\n", time_frames(plain, frames));
  {
    fixture::Folder pictures;
    write_tile_png((pictures.root / "data" / "Grafiken" / "345.png").string());
    fixture::PlayRun run;
    run.definition = &with_scenery;
    run.folder = &pictures;
    run.frames = frames;
    run.input = walking_input;
    run.prepare = [] { load_sprite_file(345, "Grafiken\\345.png", 0); };
    std::vector<double> times;
    Clock::time_point last{};
    run.after_frame = [&](int64_t n) {
      const Clock::time_point now = Clock::now();
      if (n > 0) times.push_back(micros(now - last));
      last = now;
    };
    fixture::run_fixture(run);
    std::printf("frame+2000  %8.2f us\n", median(times));
  }
  const char* data = std::getenv("MORVASK_DATA");
  const double start = time_level_1_start(data ? data : MORVASK_DATA_DIR);
  if (start >= 0) std::printf("level 1     %8.2f ms to the first play frame\n", start / 1000.0);
  else std::printf("level 1     no level-1 data\n");
  return 0;
}
