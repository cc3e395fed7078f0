// Random play ("monkey"): the real game in the scripted driver, driven by random keys
// from a fixed seed, from saves of every level the game can play.
//
// Every level the level registry holds a definition of is played; levels that join the
// game join these runs without a change here. For each one:
//   - the start save, continued through the real start-up and the main menu's
//     "Fortsetzen", then random play;
//   - saves that pass their checksum with extreme values (anyone can compute the sum):
//     2^31 - 1, -2^31 and -1 in every field, the player's position and the first level
//     variables at 2^31 - 1, and random values, each continued and played at random;
//   - saves at the edge of the range that start a level's own mechanisms, which random
//     keys from the saves above never reach: level 4 with the alarm on, once far outside
//     the building (the lit alarm lamps are drawn where the player stands) and once at
//     the alarm lever with clocks that no countdown shows, the lever pulled as the play
//     begins (the countdown then steps from those clocks).
// A run fails on a sanitizer report (the sanitizer build stops the process), on a hang
// (the test's time-out), when the game ends by itself, or when the save it leaves fails
// its own check.
//
// MORVASK_MONKEY_FRAMES sets the frames of all runs together (split over the defined
// levels), MORVASK_MONKEY_SEED the seed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/level_definition.h"
#include "engine/level_registry.h"
#include "engine/level_variables.h"
#include "levels/level4/level4.h"
#include "levels/registry.h"
#include "platform/driver.h"
#include "shell/game.h"
#include "shell/handover.h"
#include "shell/integrity.h"
#include "shell/integrity_table.h"
#include "shell/save_file.h"
#include "shell/screens.h"
#include "tests/common/sanitizers.h"

namespace fs = std::filesystem;

namespace {

// All runs together, sized for the time a CI run can give them (a frame under
// AddressSanitizer costs about ten times as much).
constexpr int64_t default_total_frames = test_build::under_sanitizers ? 15000 : 30000;
constexpr uint64_t default_seed = 16;
constexpr int field_width = 10;
// Of a level's frames, the share of the run from its start save (the rest is split over
// the extreme saves).
constexpr double start_save_share = 0.5;

int64_t setting(const char* name, int64_t fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtoll(v, nullptr, 10) : fallback;
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The save rules, checked here on their own: a line of 10-digit fields whose first is
// the 32-bit wrapping sum of the others, naming a level 1..4.
std::string save_fault(const std::string& line) {
  if (line.empty() || line.size() % field_width != 0) return "length " + std::to_string(line.size());
  if (line.find_first_not_of("0123456789") != std::string::npos) return "not only digits";
  uint32_t sum = 0;
  for (size_t p = field_width; p < line.size(); p += field_width)
    sum += static_cast<uint32_t>(std::stoull(line.substr(p, field_width)));
  if (sum != static_cast<uint32_t>(std::stoull(line.substr(0, field_width)))) return "checksum";
  const unsigned long long level = std::stoull(line.substr(field_width, field_width));
  if (level < 1 || level > static_cast<unsigned long long>(last_level))
    return "level " + std::to_string(level);
  return {};
}

std::string field_text(uint32_t value) {
  const std::string digits = std::to_string(value);
  return std::string(field_width - digits.size(), '0') + digits;
}

// A copy of start_line with fields 3.. changed by value_of(field, start value) and the
// checksum made to match.
template <typename F>
std::string changed_save(const std::string& start_line, F value_of) {
  const size_t fields = start_line.size() / field_width;
  std::vector<uint32_t> values(fields);
  for (size_t k = 1; k < fields; ++k)
    values[k] = static_cast<uint32_t>(std::stoull(start_line.substr(k * field_width, field_width)));
  for (size_t k = 2; k < fields; ++k) values[k] = value_of(k + 1, values[k]);
  uint32_t sum = 0;
  for (size_t k = 1; k < fields; ++k) sum += values[k];
  values[0] = sum;
  std::string line;
  for (uint32_t v : values) line += field_text(v);
  return line;
}

// The save field of a level's variable by its name.
size_t save_field_of(const LevelDefinition& level, const char* name) {
  const int32_t* v = find_level_variable(level.variables, name, -1);
  const std::vector<int32_t*> fields = save_fields_of(level.variables);
  for (size_t k = 0; k < fields.size(); ++k)
    if (fields[k] == v) return k + 3;
  ADD_FAILURE() << "level " << level.level_number << " saves no " << name;
  return 0;
}

// A copy of start_line with the named variables set.
std::string save_with(const LevelDefinition& level, const std::string& start_line,
                      const std::map<std::string, uint32_t>& values) {
  std::map<size_t, uint32_t> fields;
  for (const auto& [name, value] : values) fields[save_field_of(level, name.c_str())] = value;
  return changed_save(start_line, [&](size_t k, uint32_t start) {
    const auto it = fields.find(k);
    return it == fields.end() ? start : it->second;
  });
}

struct Variant {
  std::string name;
  std::string line;
  bool pull_first = false;  // Return released as the play begins (the player at a lever)
};

// The saves of a level that start its own mechanisms at the edge of the range.
std::vector<Variant> mechanism_saves(int level, const std::string& start_line) {
  if (level != level_4.level_number) return {};
  const LevelDefinition& def = level_4;
  const LeverEntry* alarm = nullptr;
  for (const LeverEntry& lever : def.levers)
    if (lever.lever_id == alarm_lever) alarm = &lever;
  if (!alarm) {
    ADD_FAILURE() << "level 4 has no alarm lever";
    return {};
  }
  const std::map<std::string, uint32_t> at_alarm_lever = {
      {"scroll_x", static_cast<uint32_t>(alarm->stand_x)},
      {"scroll_y", static_cast<uint32_t>(alarm->stand_y)},
      {"facing_right", 1},
      {"player_sprite", static_cast<uint32_t>(picture::stand_right)},
      {"alarm_active", 1}};
  auto with = [&](std::map<std::string, uint32_t> values) {
    values.insert(at_alarm_lever.begin(), at_alarm_lever.end());
    return save_with(def, start_line, values);
  };
  return {
      {"the alarm on, the position at -2^31",
       save_with(def, start_line,
                 {{"scroll_x", 0x80000000u}, {"scroll_y", 0x80000000u}, {"alarm_active", 1}})},
      {"the alarm lever pulled, the seconds at -2^31", with({{"countdown_seconds", 0x80000000u}}),
       true},
      {"the alarm lever pulled, the minutes at -2^31 and the seconds at 0",
       with({{"countdown_minutes", 0x80000000u},
             {"countdown_seconds", static_cast<uint32_t>(digit_zero)}}),
       true},
  };
}

// Random keys: a set of held keys for a random number of frames, then the next set.
// Escape is left out (it leaves the level and, in the menu, the game). A pause (P)
// lasts one set of keys.
class RandomKeys {
 public:
  explicit RandomKeys(uint64_t seed) : random_(seed) {}

  void frame() {
    if (left_ > 0) {
      --left_;
      if (tap_p_) {
        driver::scripted_key(KEY_P, false);
        tap_p_ = false;
      }
      return;
    }
    for (int key : keys) driver::scripted_key(key, false);
    const bool pause = paused_ || chance(0.03);
    if (pause) {
      driver::scripted_key(KEY_P, true);
      tap_p_ = true;
      paused_ = !paused_;
    }
    const double direction = uniform_(random_);
    if (direction < 0.4) driver::scripted_key(KEY_RIGHT, true);
    else if (direction < 0.75) driver::scripted_key(KEY_LEFT, true);
    if (chance(0.25)) driver::scripted_key(KEY_UP, true);
    if (chance(0.2)) driver::scripted_key(KEY_DOWN, true);
    if (chance(0.3)) driver::scripted_key(KEY_LSHIFT, true);
    if (chance(0.25)) driver::scripted_key(KEY_SPACE, true);
    if (chance(0.1)) driver::scripted_key(KEY_LCTRL, true);
    if (chance(0.15)) driver::scripted_key(KEY_RETURN, true);
    left_ = std::uniform_int_distribution<int>(1, 60)(random_);
  }

 private:
  static constexpr int keys[] = {KEY_RIGHT, KEY_LEFT, KEY_UP,     KEY_DOWN,
                                 KEY_LSHIFT, KEY_SPACE, KEY_LCTRL, KEY_RETURN};
  bool chance(double p) { return uniform_(random_) < p; }
  std::mt19937_64 random_;
  std::uniform_real_distribution<double> uniform_{0.0, 1.0};
  int left_ = 0;
  bool paused_ = false;
  bool tap_p_ = false;
};

// The main menu's "Fortsetzen" button, clicked in the first frames.
constexpr int continue_x = 400, continue_y = 240;

int new_level = 0;
void start_as_newly_reached() {
  continue_requested = 0;
  run_screens(level_start_screen(new_level));
}

int continued_level = 0;
void continue_after_start_up_check() {
  validate_save_file();
  continue_requested = 1;
  run_screens(level_start_screen(continued_level));
}

class Monkey : public ::testing::Test {
 protected:
  void SetUp() override {
    install_levels();
    use_integrity_expectation(&shipped_integrity);
    current_level = nullptr;
    player = PlayerState{};
    std::random_device rd;
    appdata = fs::temp_directory_path() / ("morvask-monkey-" + std::to_string(rd()));
    fs::create_directories(save_path().parent_path());
  }
  void TearDown() override {
    use_integrity_expectation(nullptr);
    fs::remove_all(appdata);
  }

  fs::path save_path() const { return appdata / "Quenlit" / "Morvask" / "Spielstand.mvk"; }

  driver::ScriptedConfig config(int64_t frames) const {
    driver::ScriptedConfig c;
    c.data_dir = MORVASK_DATA_DIR;
    c.appdata_dir = appdata.string();
    c.max_frames = frames;
    return c;
  }

  // The start save of a level, written by its start as a newly reached level.
  std::string start_save(int level) {
    fs::remove(save_path());
    new_level = level;
    driver::run_scripted(config(0), start_as_newly_reached);
    return fs::exists(save_path()) ? read_text(save_path()) : std::string();
  }

  // Plays frames of random keys from entry and checks how the run ended.
  // With pull_first, Return is held until the first play frame has seen it and let go
  // in the next, before the random keys begin.
  void play(const std::string& what, void (*entry)(), int64_t frames, uint64_t seed,
            bool click_continue, bool pull_first = false) {
    SCOPED_TRACE(what);
    driver::ScriptedConfig c = config(frames);
    if (click_continue) {
      c.events = {{0, driver::ScriptEvent::MouseMove, 0, continue_x, continue_y},
                  {0, driver::ScriptEvent::Press},
                  {1, driver::ScriptEvent::Release}};
    }
    RandomKeys keys(seed);
    // Play frames seen while Return is held: 1 has seen it held, 2 lets it go.
    int pull = pull_first ? 0 : -1;
    bool pull_started = false;
    c.on_frame = [&](int64_t) {
      if (pull == 2) {
        pull_started = player.lever_anim_active == 1;
        pull = -1;
      }
      if (pull >= 0) {
        if (driver::screen_name() == "play") ++pull;
        driver::scripted_key(KEY_RETURN, pull < 2);
        return true;
      }
      keys.frame();
      return true;
    };
    const driver::RunResult result = driver::run_scripted(c, entry);
    EXPECT_FALSE(result.ended_by_program) << "the game ended at frame " << result.frames;
    EXPECT_EQ(result.frames, frames);
    ASSERT_TRUE(fs::exists(save_path()));
    EXPECT_EQ(save_fault(read_text(save_path())), "");
    if (pull_first) {
      EXPECT_TRUE(pull_started) << "the lever was not pulled";
    }
    frames_played += result.frames;
  }

  fs::path appdata;
  int64_t frames_played = 0;
};

TEST_F(Monkey, RandomPlayFromSavesOfEveryDefinedLevel) {
  const int64_t total_frames = setting("MORVASK_MONKEY_FRAMES", default_total_frames);
  const uint64_t seed = static_cast<uint64_t>(setting("MORVASK_MONKEY_SEED", default_seed));

  std::vector<std::pair<int, std::string>> playable;
  for (int level = 1; level <= last_level; ++level) {
    if (!level_definition(level)) continue;
    const std::string line = start_save(level);
    ASSERT_EQ(save_fault(line), "") << "start save of level " << level;
    playable.emplace_back(level, line);
  }
  ASSERT_FALSE(playable.empty());

  const int64_t level_frames = total_frames / static_cast<int64_t>(playable.size());
  for (const auto& [level, start_line] : playable) {
    const std::string name = "level " + std::to_string(level);
    std::mt19937_64 values(seed * 31 + static_cast<uint64_t>(level));
    auto random_values = [&](size_t, uint32_t start) {
      return values() % 2 ? static_cast<uint32_t>(values()) : start;
    };
    std::vector<Variant> variants = {
        {"2^31 - 1 everywhere", changed_save(start_line, [](size_t, uint32_t) { return 0x7FFFFFFFu; })},
        {"-2^31 everywhere", changed_save(start_line, [](size_t, uint32_t) { return 0x80000000u; })},
        {"-1 everywhere", changed_save(start_line, [](size_t, uint32_t) { return 0xFFFFFFFFu; })},
        // scroll_x, scroll_y, ball_d_offset and the first level variables.
        {"position, ball D and the first variables at 2^31 - 1",
         changed_save(start_line,
                      [](size_t k, uint32_t start) {
                        return k == 3 || k == 4 || k == 7 || (k >= 10 && k <= 12) ? 0x7FFFFFFFu
                                                                                 : start;
                      })},
        {"random values", changed_save(start_line, random_values)},
        {"other random values", changed_save(start_line, random_values)},
    };
    for (Variant& v : mechanism_saves(level, start_line)) variants.push_back(std::move(v));

    std::ofstream(save_path(), std::ios::binary) << start_line;
    const int64_t start_frames = static_cast<int64_t>(level_frames * start_save_share);
    play(name + ", start save continued from the menu", start_game, start_frames, seed + level,
         true);

    const int64_t variant_frames =
        (level_frames - start_frames) / static_cast<int64_t>(variants.size());
    for (size_t i = 0; i < variants.size(); ++i) {
      std::ofstream(save_path(), std::ios::binary) << variants[i].line;
      continued_level = level;
      play(name + ", " + variants[i].name, continue_after_start_up_check, variant_frames,
           seed + 100 * level + i, false, variants[i].pull_first);
    }
  }
  RecordProperty("levels", static_cast<int>(playable.size()));
  RecordProperty("frames", static_cast<int>(frames_played));
}

}  // namespace
