/*
 * Builds and runs a small test level through the real play loop. On first use, data_dir writes
 * flat-coloured PNG pictures into a folder for this process. run() then hands the scripted driver
 * a config whose program is entry, which goes through run_screens into play_screen. play_screen
 * copies the current Setup's tables into a LevelDefinition, loads the pictures, builds a
 * floor-and-ladder grid and starts run_play_loop. The on_frame callback stores a Snapshot at the
 * start of every frame after frame 0. `current` is set only while run() is in progress, and
 * after_exit records exit_frame before ending the process.
 */
#include "engine/doors.h"
#include "engine/hazards.h"
#include "engine/levers.h"
#include "engine/tension_music.h"
#include "world_fixture.h"

#include <png.h>

#include <filesystem>
#include <unistd.h>
#include <fstream>

#include "engine/level_grid.h"
#include "engine/play_loop.h"
#include "engine/world_draw.h"
#include "shell/save_file.h"
#include "shell/screens.h"

namespace wfx {

// Bound by name in the variables table below and copied into every Snapshot.
Vars vars;
Text ticker_text[2];
std::vector<Snapshot> history;
// Stays -1 unless after_exit sets it; run() puts it back to -1 before each run.
int64_t exit_frame = -1;

namespace {

// Set by run() and cleared once run_scripted returns; start_values, lighting and play_screen read
// it, so lighting may only be called while a run is in progress.
Setup* current = nullptr;
// Rebuilt from the Setup by each play_screen.
LevelDefinition level;

void write_png(const std::filesystem::path& path, int w, int h,
               const std::function<uint32_t(int, int)>& pixel) {
  // Holds three bytes per pixel, row by row; the size is computed in size_t so w * h * 3 is not
  // done in int.
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Pixel values are 0x00RRGGBB; for example, 0x405060 gives the bytes 0x40, 0x50 and 0x60.
      const uint32_t p = pixel(x, y);
      uint8_t* o = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      o[0] = (p >> 16) & 0xFF;
      o[1] = (p >> 8) & 0xFF;
      o[2] = p & 0xFF;
    }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = PNG_FORMAT_RGB;
  // A row stride of 0 lets libpng derive it from the width and the RGB format, which is w * 3
  // bytes.
  png_image_write_to_file(&image, path.string().c_str(), 0, rgb.data(), 0, nullptr);
}

uint32_t solid(uint32_t colour) { return colour; }

void write_pictures(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  // Picture n goes to <n>.png, the same number and name that load_pictures asks for under
  // Grafiken.
  auto file = [&](int n) { return dir / (std::to_string(n) + ".png"); };
  // Overlays and the darkness.
  write_png(file(34), 800, 600, [](int, int) { return 0x010101u; });
  write_png(file(6), 800, 600, [](int, int) { return 0x405060u; });
  // The player: a body column over picture columns 25..74; the rest is key.
  auto body = [](uint32_t colour) {
    // Columns 25..74 take the colour; every other pixel is 0, black.
    return [colour](int x, int) { return x >= 25 && x < 75 ? colour : 0u; };
  };
  // Every picture from 421 to 608 shows the same player_colour column, so whichever of them the
  // loop draws looks alike on screen.
  for (int n = 421; n <= 608; ++n) write_png(file(n), 100, 200, body(player_colour));
  for (int n = 210; n <= 245; ++n) write_png(file(n), 100, 200, body(0x9020C0));
  // Balls: a disc of radius 40 on the ball key colour.
  for (int n = 101; n <= 119; ++n)
    write_png(file(n), 100, 100, [](int x, int y) {
      // Offsets are taken from the centre (50, 50). For example, (90, 50) lies at distance 40 and
      // is inside the disc, while (91, 50) is not. The 0xF8B1F8 background is the 248, 177, 248
      // that load_pictures sets as these pictures' key colour.
      const int dx = x - 50, dy = y - 50;
      return dx * dx + dy * dy <= 40 * 40 ? ball_colour : 0xF8B1F8u;
    });
  // Barriers (black is key).
  write_png(file(123), 35, 225, [](int x, int) { return x >= 10 && x < 25 ? 0x40E0FFu : 0u; });
  // A one-pixel white line at column 17, the middle of the 35-pixel width.
  write_png(file(124), 35, 225, [](int x, int) { return x == 17 ? 0xFFFFFFu : 0u; });
  // Lamp body and light cone.
  write_png(file(375), 50, 25, [](int, int) { return 0xB0A070u; });
  write_png(file(376), 56, 190, [](int x, int y) {
    // Red falls from 255 on row 0 to 66 on row 189, with green at half of red, and only columns
    // 9..47 are coloured; for example, row 0 gives 0xFF7F00.
    const int v = 255 - y;
    return (x > 8 && x < 48) ? (static_cast<uint32_t>(v) << 16 | (v / 2) << 8) : 0u;
  });
  // Scenery tiles, doors, levers.
  write_png(file(tile_a), 100, 100, [](int, int) { return tile_a_colour; });
  write_png(file(tile_b), 100, 100, [](int, int) { return tile_b_colour; });
  write_png(file(door_open), 100, 200, [](int, int) { return door_open_colour; });
  write_png(file(door_closed), 100, 200, [](int, int) { return door_closed_colour; });
  // Each lever and save-lever picture is one flat header colour, so a single screen pixel tells
  // which of them is drawn.
  write_png(file(403), 50, 75, [](int, int) { return lever_rest_colour; });
  write_png(file(206), 50, 75, [](int, int) { return lever_right_colour; });
  write_png(file(207), 50, 75, [](int, int) { return lever_left_colour; });
  write_png(file(199), 50, 75, [](int, int) { return save_rest_colour; });
  write_png(file(197), 50, 75, [](int, int) { return save_right_colour; });
  write_png(file(198), 50, 75, [](int, int) { return save_left_colour; });
  write_png(file(209), 150, 25, [](int, int) { return 0x303030u; });
  (void)solid;
}

void load_pictures() {
  auto load = [](int n, bool texture) {
    // The texture flag is passed on as 1 or 0, and only pictures loaded as textures also go
    // through make_alpha_sprite.
    load_sprite_file(n, "Grafiken\\" + std::to_string(n) + ".png", texture ? 1 : 0);
    if (texture) make_alpha_sprite(n);
  };
  load(6, true);
  load(34, true);
  for (int n = 101; n <= 119; ++n) {
    load(n, false);
    // Matches the background colour written around each ball disc.
    set_sprite_key_color(n, pack_rgb(248, 177, 248));
  }
  load(123, true);
  load(124, true);
  load(375, false);
  load(376, true);
  for (int n : {tile_a, tile_b, door_open, door_closed, 403, 206, 207, 199, 197, 198, 209})
    load(n, false);
  for (int n = 210; n <= 245; ++n) load(n, false);
  for (int n = 421; n <= 608; ++n) load(n, false);
  load_font_face(10, "Courier New", 8, 0, 0);
}

// Floors on every storey: the floor line of storey s (scroll_y = 75 + 300 k) is world
// y s + 375, row (s + 375) / 50.
void build_grid() {
  // Frees the grid of any earlier run before allocating a fresh one of LevelGrid::columns by
  // LevelGrid::rows.
  release_array(level_grid.cells);
  level_grid.cells = allocate_int_grid(LevelGrid::columns, LevelGrid::rows);
  // Storeys start at scroll_y 75 and repeat every 300. For example, s = 1575 puts the floor at
  // world y 1950, which is row 39. The loop stops at the first storey whose floor row falls
  // outside the grid. The ladder rows 32..38 then run from above storey 1275's floor row 33 down
  // to just above row 39.
  for (int s = 75; (s + 375) / 50 < LevelGrid::rows; s += 300)
    for (int c = 0; c < LevelGrid::columns; ++c) level_grid.cells.at(c, (s + 375) / 50) = cell_solid;
  // One ladder from storey 1575 up to storey 1275, at the body column of scroll_x 1000.
  for (int row = 32; row <= 38; ++row) level_grid.cells.at(ladder_column, row) = cell_ladder;
}

// Every fixture variable starts at 0; only the tickers are looked up by name.
const LevelVariable variables[] = {
    saved("scroll_x", player.scroll_x, 3),
    saved("scroll_y", player.scroll_y, 4),
    saved("facing_right", player.facing_right, 5),
    saved("player_sprite", player.player_sprite, 6),
    numbers("flag", vars.flag, 0, 8, 0),
    numbers("barrier_on", vars.barrier_on, 0, 4, 0),
    numbers("release", vars.release, 0, 4, 0),
    numbers("offset", vars.offset, 0, 8, 0),
    number("patrol_phase", vars.patrol_phase, 0),
    numbers("counter", vars.counter, 0, 2, 0),
    number("guard", vars.guard, 0),
    numbers("value", vars.value, 0, 8, 0),
    numbers("group", vars.group, 0, 4, 0),
    number("ticker_0_pos", vars.ticker_pos[0], 0),
    number("ticker_1_pos", vars.ticker_pos[1], 0),
    number("ticker_0_tick", vars.ticker_tick[0], 0),
    number("ticker_1_tick", vars.ticker_tick[1], 0),
    number("music_state", tension_music.music_state, 0),
    number("tension_volume", tension_music.tension_volume, 0),
};
// Binds the two text names that the Ticker entries made by ticker() refer to.
const LevelText texts[] = {{"ticker_0", &ticker_text[0]}, {"ticker_1", &ticker_text[1]}};

void start_values() {
  // Installed as after_start_values in play_screen; the null checks let a Setup without
  // start_values run.
  if (current && current->start_values) current->start_values();
}

// Handed to the level as a function, so the lighting list is read from the current Setup each time
// it is called.
const std::vector<LightingItem>& lighting() { return current->lighting; }

const int32_t stop_sounds[] = {101, 102, 103, 104, 105};

// ctest runs the tests as parallel processes: each process keeps folders of its own.
std::filesystem::path process_folder(const char* name) {
  // For example, the name world-fixture in process 4242 gives test-data/world-fixture-4242 under
  // the build folder.
  return std::filesystem::path(MORVASK_BINARY_DIR) / "test-data" /
         (std::string(name) + "-" + std::to_string(::getpid()));
}

std::filesystem::path appdata_dir() { return process_folder("world-fixture-appdata"); }

// Set by the on_frame callback to frame + 1, so during frame n it holds n + 1.
int64_t frames_started = 0;

// Copies the arrays element by element, in counts that match the Snapshot's arrays: 3, 20 and 10.
Snapshot snapshot() {
  Snapshot n;
  n.player = player;
  n.ball_frame_counter = session.ball_frame_counter;
  for (int k = 0; k < 3; ++k) n.ball_angle[k] = session.ball_angle[k];
  for (int k = 0; k < 20; ++k) n.lever_sprite[k] = session.lever_sprite[k];
  for (int k = 0; k < 10; ++k) n.save_lever_sprite[k] = session.save_lever_sprite[k];
  n.exit_requested = session.exit_requested;
  n.fade_alpha = session.fade_alpha;
  n.paused = session.paused;
  n.save_requested = session.save_requested;
  n.balls = ball_slots;
  n.vars = vars;
  n.music_state = tension_music.music_state;
  n.tension_volume = tension_music.tension_volume;
  n.sounds = driver::scripted_sound_log();
  return n;
}

void after_exit() {
  // after_exit runs inside the frame that asked for the exit, and frames_started is that frame's
  // number plus one; for example, an exit during frame 57 stores 57.
  exit_frame = frames_started - 1;
  end_process();
}

void play_screen() {
  Setup& s = *current;
  // Starts from a default definition so that no table from an earlier run's Setup carries over.
  level = LevelDefinition{};
  level.level_number = 9;
  level.start_scroll_x = s.start_x;
  level.start_scroll_y = s.start_y;
  level.music_sound = 102;
  level.escape_stop_sounds = stop_sounds;
  level.variables = variables;
  level.texts = texts;
  level.scenery_items = s.scenery;
  level.lighting = lighting;
  level.doors = s.doors;
  level.closed_after_passage = s.closed_after_passage;
  level.levers = s.levers;
  level.balls = s.balls;
  for (int k = 0; k < 3; ++k) level.angle_steps[k] = s.angle_steps[k];
  level.angle_step_count = s.angle_step_count;
  level.barriers = s.barriers;
  level.barrier_timers = s.barrier_timers;
  level.hooks = s.hooks;
  // Replaces any after_start_values the test put in hooks, so a Setup gives its start values
  // through start_values.
  level.hooks.after_start_values = start_values;
  level.level_end.next_screen = after_exit;

  open_fullscreen(800, 600, 32, "fixture");
  load_pictures();
  build_grid();
  make_current_level(level);
  // The start values, the test's included, are applied here, before the overrides below change the
  // angles, facing and fade.
  reset_to_start_values(level);
  trace_play_state_fields();
  trace_hazard_fields();
  trace_world_fields();
  // The swing angles start at 0 whatever the reset left, so each run's balls begin from the same
  // positions.
  for (float& a : session.ball_angle) a = 0.0f;
  player.facing_right = s.start_facing_right;
  // A start facing left uses sprite 439, which lies in the 421..608 range written as player
  // pictures.
  if (player.facing_right == 0) player.player_sprite = 439;
  if (s.skip_fade_in) {
    session.fade_alpha = 0;
    session.fade_in_active = 0;
  }
  // Runs after every fixture override and just before the loop, so it sees the final start state
  // and can change it.
  if (s.before_play) s.before_play();
  run_play_loop(level);
}

void entry() { run_screens(play_screen); }

}  // namespace

const std::string& data_dir() {
  // A static local, so the pictures are written only on the first call in a process; later calls
  // return the same folder string.
  static const std::string dir = [] {
    const std::filesystem::path root = process_folder("world-fixture");
    write_pictures(root / "Grafiken");
    return root.string();
  }();
  return dir;
}

driver::RunResult run(Setup& setup) {
  current = &setup;
  // Clears the results of any earlier run in this process.
  history.clear();
  exit_frame = -1;
  frames_started = 0;
  driver::ScriptedConfig config;
  config.data_dir = data_dir();
  std::filesystem::create_directories(appdata_dir() / "Quenlit" / "Morvask");
  // Any save from an earlier run is removed before the game starts, so saved_field gives -1 until
  // this run saves.
  std::filesystem::remove(save_file());
  config.appdata_dir = appdata_dir().string();
  config.max_frames = setup.max_frames;
  config.seed = setup.seed;
  config.shots = setup.shots;
  config.trace_path = setup.trace_path;
  // Captures setup by reference, which holds because run_scripted returns before run() does.
  config.on_frame = [&setup](int64_t frame) {
    frames_started = frame + 1;
    // Frame 0 has no earlier frame, so the call for frame n pushes the state frame n - 1 left; for
    // example, the call for frame 5 pushes history[4].
    if (frame > 0) history.push_back(snapshot());
    // Without an on_frame, the run goes on until max_frames or the exit.
    return setup.on_frame ? setup.on_frame(frame) : true;
  };
  driver::RunResult result = driver::run_scripted(config, entry);
  current = nullptr;
  return result;
}

Ticker ticker(int k, int32_t x, int32_t y, Colour colour) {
  // k must be 0 or 1, since each of these name arrays has two entries.
  static const char* const texts[] = {"ticker_0", "ticker_1"};
  static const char* const positions[] = {"ticker_0_pos", "ticker_1_pos"};
  static const char* const ticks[] = {"ticker_0_tick", "ticker_1_tick"};
  Ticker t;
  t.text_name = texts[k];
  t.pos_name = positions[k];
  t.tick_name = ticks[k];
  t.x = x;
  t.y = y;
  t.colour = colour;
  return t;
}

std::string save_file() {
  return (appdata_dir() / "Quenlit" / "Morvask" / "Spielstand.mvk").string();
}

int32_t saved_field(int k) {
  // Reads only the first line, and returns -1 when the file does not open.
  std::ifstream in(save_file(), std::ios::binary);
  if (!in) return -1;
  std::string line;
  std::getline(in, line);
  return save_field_value(line, k);
}

const std::vector<std::string>& sounds() { return driver::scripted_sound_log(); }

void press(int key) { driver::scripted_key(key, true); }
void release(int key) { driver::scripted_key(key, false); }

}  // namespace wfx
