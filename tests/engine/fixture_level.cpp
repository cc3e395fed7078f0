#include "fixture_level.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>

#include "engine/level_grid.h"
#include "engine/level_start.h"
#include "engine/play_loop.h"
#include "platform/trace.h"
#include "shell/handover.h"
#include "shell/screens.h"

namespace fixture {

// Registered below as the level variable "fixture_flag", so it is part of the level's saved
// fields.
int32_t fixture_flag = 0;
std::vector<HookCall> hook_calls;

namespace {

// Columns 0..39 of rows 32..45; every row continues to column 150 with its last
// character, and rows outside 32..45 are empty.
const char* const map_middle[] = {
    "..................H.....................",   // 32
    "########.#########H#####################",   // 33
    "..................H.....................",   // 34
    "..................H.....................",   // 35
    "..................H.....................",   // 36
    "..................H.....................",   // 37
    "........H.........H...........#.........",   // 38
    "########H###.#..########################",   // 39
    "........H...............................",   // 40
    "........H...............................",   // 41
    "........H...............................",   // 42
    "........H...............................",   // 43
    "........H.....##........................",   // 44
    "########################################",   // 45
};
// map_middle[i] is written to row map_first_row + i, so its first string becomes row 32.
constexpr int map_first_row = 32;

// Set by run_fixture's frame callback before the test's input runs, and reset to 0 at the start of
// each run.
int64_t current_frame = 0;
void record(const char* hook) { hook_calls.push_back({hook, current_frame}); }
void after_passages() { record("after_passages"); }
void after_falls() { record("after_falls"); }
void after_barrier_draw() { record("after_barrier_draw"); }
void extra_overlay() { record("extra_overlay"); }
void before_death_reset() { record("before_death_reset"); }

const int32_t stop_sounds[] = {101, 102, 103};
const NumberRange pictures[] = {{101, 103}, {123, 124}, {421, 421}};
const int32_t textures[] = {123, 124};
const KeyColour keys[] = {{101, 0x00F8B1F8, KeyColourTime::after_all_pictures, 3}};
const int32_t sounds[] = {101, 102};
constexpr auto variables = with_common_save_fields({
    number("fixture_flag", fixture_flag, 7, 10),
    angles("ball_angle", session.ball_angle, 3, 0.0f),
});

// The run being driven, and the entry that plays it.
PlayRun* active = nullptr;
const LevelDefinition* active_definition = nullptr;

// Ignores its argument and loads the assets of whichever definition is active; load_fixture_assets
// calls it too.
void fixture_loader(int) { load_level_assets(*active_definition); }

// prepare runs after reset_to_start_values, so whatever a test changes there is not overwritten
// before the first frame.
void play_screen() {
  load_level_grid(active_definition->grid_file);
  make_current_level(*active_definition);
  reset_to_start_values(*active_definition);
  if (active->prepare) active->prepare();
  run_play_loop(*active_definition);
}

void level_start_screen_entry() {
  run_level_start(*active_definition, active->loader ? active->loader : fixture_loader);
}

// Points at in_driver's body only while run_scripted is running; body_entry dereferences it.
const std::function<void()>* body_to_run = nullptr;
void body_entry() { (*body_to_run)(); }

void entry() {
  run_screens(active->through_level_start ? level_start_screen_entry : play_screen);
}

// The process-wide counter keeps names apart even if random_device repeats a value.
std::string unique_name() {
  static std::atomic<int> counter{0};
  std::random_device device;
  return "morvask-engine-" + std::to_string(device()) + "-" + std::to_string(counter++);
}

}  // namespace

std::vector<std::string> map_rows() {
  // Rows outside map_middle stay all '.'. Each map row is padded with its own last character, so
  // row 33 continues as '#' and row 38 as '.'.
  std::vector<std::string> rows(LevelGrid::rows, std::string(LevelGrid::columns, '.'));
  for (int i = 0; i < static_cast<int>(std::size(map_middle)); ++i) {
    std::string row(map_middle[i]);
    row.resize(LevelGrid::columns, row.back());
    rows[map_first_row + i] = row;
  }
  return rows;
}

std::string grid_file_bytes(const std::vector<std::string>& rows) {
  std::string bytes;
  for (const std::string& row : rows) {
    // '#' becomes 2, 'H' becomes 3, and any other character becomes 1; each row ends with a single
    // '\n'.
    for (char c : row) bytes.push_back(c == '#' ? 2 : c == 'H' ? 3 : 1);
    bytes.push_back('\n');
  }
  return bytes;
}

Folder::Folder() {
  root = std::filesystem::temp_directory_path() / unique_name();
  std::filesystem::create_directories(root / "data" / "Levels");
  std::filesystem::create_directories(root / "data" / "Grafiken");
  std::filesystem::create_directories(root / "appdata" / "Quenlit" / "Morvask");
  data_dir = (root / "data").string();
  appdata_dir = (root / "appdata").string();
  const std::string grid = grid_file_bytes(map_rows());
  // Bytes are summed as unsigned values with newlines skipped. All four level files share the same
  // bytes, so they share one sum.
  int32_t sum = 0;
  for (unsigned char c : grid)
    if (c != '\n') sum += c;
  for (int n = 1; n <= 4; ++n) {
    write_file("Levels/" + std::to_string(n) + ".mvk", grid);
    expectation.grid_sums[n - 1] = sum;
  }
  for (int i = 0; i < integrity_picture_count; ++i) {
    // Picture i gets 100 + i bytes, so each expected size is distinct: 100 for the first, 101 for
    // the second.
    const std::string bytes(static_cast<size_t>(100 + i), 'x');
    write_file("Grafiken/" + std::to_string(integrity_pictures[i]) + ".png", bytes);
    expectation.picture_sizes[i] = static_cast<int64_t>(bytes.size());
  }
}

Folder::~Folder() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
}

std::filesystem::path Folder::save_file() const {
  return root / "appdata" / "Quenlit" / "Morvask" / "Spielstand.mvk";
}

void Folder::write_file(const std::string& relative, const std::string& bytes) const {
  // Binary mode keeps '\n' from being translated, and trunc replaces any earlier contents.
  std::ofstream out(root / "data" / relative, std::ios::binary | std::ios::trunc);
  out << bytes;
}

LevelDefinition fixture_definition() {
  LevelDefinition d;
  d.level_number = 1;
  d.grid_file = "Levels\\1.mvk";
  d.start_scroll_x = start_x;
  d.start_scroll_y = storey_b_y;
  d.music_sound = 102;
  d.escape_stop_sounds = stop_sounds;
  d.assets = {pictures, textures, keys, sounds};
  d.variables = variables;
  d.hooks.after_passages = after_passages;
  d.hooks.after_falls = after_falls;
  d.hooks.after_barrier_draw = after_barrier_draw;
  d.hooks.extra_overlay = extra_overlay;
  d.hooks.before_death_reset = before_death_reset;
  d.level_end = {.next_level = 2};
  return d;
}

void load_fixture_assets(int argument) { fixture_loader(argument); }

driver::RunResult in_driver(const Folder& folder, const std::function<void()>& body) {
  driver::ScriptedConfig config;
  config.data_dir = folder.data_dir;
  config.appdata_dir = folder.appdata_dir;
  // The pointer is cleared again after the run, so body_entry is only valid inside this call.
  body_to_run = &body;
  driver::RunResult result = driver::run_scripted(config, body_entry);
  body_to_run = nullptr;
  return result;
}

void hold(int key, bool down) { driver::scripted_key(key, down); }

void run_fixture(PlayRun& run) {
  // Built once, on the first call, and reused whenever run.definition is null.
  static const LevelDefinition default_definition = fixture_definition();
  std::unique_ptr<Folder> own_folder;
  const Folder* folder = run.folder;
  // A folder made here lives until run_fixture returns, which is after the driver run has ended.
  if (!folder) {
    own_folder = std::make_unique<Folder>();
    folder = own_folder.get();
  }
  use_integrity_expectation(&folder->expectation);
  active = &run;
  active_definition = run.definition ? run.definition : &default_definition;
  // Cleared so that records from an earlier run do not mix into this one.
  hook_calls.clear();
  run.players.clear();
  run.sessions.clear();
  run.sounds.clear();
  run.first_play_frame = -1;
  run.loading_frames_seen.clear();
  current_frame = 0;
  // Every key up, the program's start values of the hand-over flags.
  continue_requested = run.continue_requested ? 1 : 0;
  reload_requested = 0;
  assets_ready.store(0);

  driver::ScriptedConfig config;
  config.data_dir = folder->data_dir;
  config.appdata_dir = folder->appdata_dir;
  config.real_threads = run.real_threads;
  config.trace_path = run.trace_path;
  // A loading screen that never ends stops here: after some frames when the loader runs
  // before the first one, after some time when it runs beside an unpaced loading screen.
  config.max_frames = run.real_threads ? -1 : run.frames + 2000;
  // While still loading, the callback returns false once this deadline passes, which ends the run.
  const auto loading_until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // For music_sound 102 this is "start 102 loop". The first driver frame whose sound log holds it
  // becomes play frame 0.
  const std::string music = "start " + std::to_string(active_definition->music_sound) + " loop";
  config.on_frame = [&run, &music, loading_until](int64_t frame) {
    const auto& log = driver::scripted_sound_log();
    // On the frame that finds the music, nothing is recorded; control falls through with n = 0 so
    // play frame 0's keys are set.
    if (run.first_play_frame < 0) {
      for (const std::string& op : log)
        if (op == music) run.first_play_frame = frame;
      if (run.first_play_frame < 0) {
        run.loading_frames_seen.push_back(loading_frame);
        if (run.on_loading_frame) run.on_loading_frame(frame);
        return std::chrono::steady_clock::now() < loading_until;
      }
    } else {
      // The state is recorded one driver frame late. With first_play_frame 50, frame 51 records
      // finished = 0 and sets keys for n = 1.
      const int64_t finished = frame - run.first_play_frame - 1;
      run.players.push_back(player);
      run.sessions.push_back(session);
      run.sounds.push_back(log);
      if (run.after_frame) run.after_frame(finished);
    }
    const int64_t n = frame - run.first_play_frame;
    // With frames = 100, driver frame first + 100 records play frame 99 and then stops, leaving
    // 100 snapshots.
    if (n >= run.frames) return false;
    current_frame = n;
    // Every key is released each frame before input, so a key stays held only while input holds it
    // again.
    for (int key : {KEY_ESCAPE, KEY_P, KEY_RETURN, KEY_LCTRL, KEY_LSHIFT, KEY_SPACE, KEY_UP,
                    KEY_LEFT, KEY_RIGHT, KEY_DOWN})
      driver::scripted_key(key, false);
    if (run.input) run.input(n);
    return true;
  };
  run.result = driver::run_scripted(config, entry);
  // Both pointers are cleared once the driver returns; active_definition keeps its last value.
  use_integrity_expectation(nullptr);
  active = nullptr;
}

}  // namespace fixture
