/*
 * Builds level-4 save lines and runs the game on them. save_line starts from the fixed start-field
 * table, sets field 2 to 4 and applies the changed fields. It then writes a checksum followed by
 * fields 2..40, each as ten zero-padded digits. play keeps the pilot, the watch and the extra
 * frame count in file-level statics that the on_frame lambda reads. It resets them on each call
 * and clears the pilot and watch after the run.
 */
#include "level4_game.h"

#include <algorithm>
#include <iterator>

#include "engine/level_definition.h"
#include "levels/level4/level4.h"
#include "shell/game.h"

namespace level4_game {

namespace {
constexpr int last_field = 40;
constexpr int field_width = 10;
// Fields 3..40 of the start save: the player at (900, 3075) facing right, ball_offset_y
// 400, patrol_phase 1, the door flags, every barrier on, the alarm off, the clocks at 1:25.
const int32_t start_fields[last_field + 1] = {
    0,   0,   0,    900, 3075, 1, 421, 0, 0, 0, 0, 0, 400, 0, 0, 0, 1, 1, 1, 1, 1, 1,
    1,   1,   0,    0,   1,    0, 1,   1, 1, 1, 1, 1, 1,   1, 1, 0, 0, 137, 161};

std::string field_text(int64_t value) {
  // The cast makes a negative field wrap: -1 becomes 4294967295. No uint32_t has more than ten
  // digits, so the padding below never goes negative.
  std::string digits = std::to_string(static_cast<uint32_t>(value));
  // For example, 4 becomes "0000000004".
  return std::string(field_width - digits.size(), '0') + digits;
}
}  // namespace

std::string save_line(const std::map<int, int32_t>& changed) {
  int32_t fields[last_field + 1];
  std::copy(std::begin(start_fields), std::end(start_fields), fields);
  // Set before the changes are applied, so a change keyed 2 overrides it.
  fields[2] = 4;
  for (const auto& [k, value] : changed) fields[k] = value;
  uint32_t sum = 0;
  // The sum wraps modulo 2^32, matching the unsigned text of field_text.
  for (int k = 2; k <= last_field; ++k) sum += static_cast<uint32_t>(fields[k]);
  std::string line = field_text(sum);
  // The result is one checksum and 39 fields, ten characters each: 400 characters.
  for (int k = 2; k <= last_field; ++k) line += field_text(fields[k]);
  return line;
}

std::map<int, int32_t> standing_at(int32_t x, int32_t y, bool right) {
  // Facing right uses picture 421 and facing left 439.
  return {{3, x}, {4, y}, {5, right ? 1 : 0}, {6, right ? 421 : 439}};
}

Game::Game(const std::string& save) : GameFolder("level4", 60000) { write_save(save); }

namespace {
scenario::Autopilot* pilot_now = nullptr;
std::function<void(int64_t)> watch_now;
int more_now = 0;
int64_t stop_at = -1;
}  // namespace

driver::RunResult Game::play(scenario::Autopilot& pilot, int more,
                             std::function<void(int64_t)> watch) {
  pilot_now = &pilot;
  watch_now = std::move(watch);
  more_now = more;
  stop_at = -1;
  // Returning false ends the run. A failed pilot ends it at once. Once the pilot is done, the run
  // goes on while n < n + more, so with more = 0 it stops in the same frame.
  config.on_frame = [](int64_t n) {
    if (watch_now) watch_now(n);
    if (stop_at < 0) {
      if (pilot_now->frame(n)) return true;
      if (pilot_now->failed()) return false;
      stop_at = n + more_now;
    }
    return n < stop_at;
  };
  driver::RunResult result = driver::run_scripted(config, start_game);
  pilot_now = nullptr;
  watch_now = nullptr;
  return result;
}

void run_trials(Game& game, std::vector<Trial>& trials,
                const std::function<void(size_t, int64_t)>& watch) {
  scenario::run_trials(game, scenario::continue_level(level_4.level_number), trials, watch);
}

}  // namespace level4_game
