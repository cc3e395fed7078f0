/*
 * Holds the level definitions and gives each level number its own start function for the screen
 * table.
 */
#include "engine/level_registry.h"

#include <array>
#include <utility>

#include "engine/level_start.h"
#include "shell/screens.h"

namespace {
const LevelDefinition* registered[last_level + 1] = {};

// Each instance reads registered[K] only when it runs, so a screen entry starts whatever
// definition is registered at that time.
template <int32_t K>
void start_level() {
  run_level_start(*registered[K]);
}

template <int32_t... K>
constexpr auto make_starts(std::integer_sequence<int32_t, K...>) {
  return std::array<ScreenFn, sizeof...(K)>{start_level<K>...};
}
// last_level + 1 entries, index 0 included, so level k's start is level_starts[k].
const auto level_starts = make_starts(std::make_integer_sequence<int32_t, last_level + 1>{});
}  // namespace

void install_level_definitions(std::span<const LevelDefinition* const> levels) {
  for (int32_t k = 1; k <= last_level; ++k) {
    // A list shorter than last_level + 1 leaves the higher levels null; levels[0] is never read.
    registered[k] = k < static_cast<int32_t>(levels.size()) ? levels[k] : nullptr;
    install_level_start(k, registered[k] ? level_starts[k] : nullptr);
  }
}

const LevelDefinition* level_definition(int32_t level) {
  return level >= 1 && level <= last_level ? registered[level] : nullptr;
}

void load_registered_level_assets(int32_t level) {
  if (const LevelDefinition* definition = level_definition(level)) load_level_assets(*definition);
}
