// Text values, random numbers and integer grids.
#include <cstdlib>
#include <limits>
#include <new>
#include <random>

#include "platform/internal.h"

// start is 1-based and clamped up to 1; a start past the end or a nonpositive length gives empty
// text, and substr cuts an overlong length, e.g. ("hello", 4, 10) gives "lo".
Text text_slice(const Text& text, int start, int length) {
  if (start < 1) start = 1;
  if (length <= 0 || static_cast<size_t>(start) > text.size()) return {};
  return text.substr(static_cast<size_t>(start) - 1, static_cast<size_t>(length));
}

int text_length(const Text& text) { return static_cast<int>(text.size()); }

// Read as unsigned, so byte 0xE9 gives 233, not a negative number.
int first_byte_of(const Text& text) {
  return text.empty() ? 0 : static_cast<unsigned char>(text[0]);
}

// Takes an optional sign, then digits up to the first other character, skipping no whitespace:
// "12ab" gives 12, "" or "-" give 0.
int64_t parse_int64(const Text& text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Accumulate as unsigned so that overflow wraps instead of being undefined.
  uint64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + static_cast<uint64_t>(text[i] - '0');
  // "-5" accumulates 5, becomes 2^64 - 5, and converts back to -5.
  if (negative) value = ~value + 1;
  return static_cast<int64_t>(value);
}

Text format_decimal(int64_t value) { return std::to_string(value); }

// Longer text is cut to width; shorter is padded on the left with fill's first character, or a
// space, e.g. ("7", 3, "0") gives "007".
Text pad_left_to(const Text& text, int width, const Text& fill) {
  if (width <= 0) return {};
  const size_t w = static_cast<size_t>(width);
  if (text.size() >= w) return text.substr(0, w);
  const char f = fill.empty() ? ' ' : fill[0];
  return Text(w - text.size(), f) + text;
}

// ---- Random numbers: splitmix64, so a seed gives the same numbers on every machine.
namespace plat {
namespace {
uint64_t random_state = 0x9E3779B97F4A7C15ull;
std::mutex random_mutex;
// Callers must hold random_mutex, since each call advances the shared state.
uint64_t next_random() {
  uint64_t z = (random_state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

void seed_random(uint64_t seed) {
  std::lock_guard<std::mutex> lock(random_mutex);
  random_state = seed;
}
}  // namespace plat

// Returns 0..n inclusive; nonpositive n gives 0.
int random_upto(int n) {
  if (n <= 0) return 0;
  const uint64_t bound = static_cast<uint64_t>(n) + 1;
  // Rejection keeps the draw exactly uniform.
  const uint64_t limit = std::numeric_limits<uint64_t>::max() - std::numeric_limits<uint64_t>::max() % bound;
  std::lock_guard<std::mutex> lock(plat::random_mutex);
  uint64_t r;
  // limit is a multiple of bound, so every remainder is equally likely below it; e.g. n = 2 gives
  // bound 3, and only the maximum value is redrawn.
  do r = plat::next_random();
  while (r >= limit);
  return static_cast<int>(r % bound);
}

IntGrid allocate_int_grid(int columns, int rows) {
  IntGrid g;
  if (columns <= 0 || rows <= 0) return g;
  // The size is computed in size_t and the trailing () zero-fills every cell; allocation failure
  // returns the empty grid instead of throwing.
  g.cells = new (std::nothrow) int32_t[static_cast<size_t>(columns) * static_cast<size_t>(rows)]();
  if (!g.cells) return g;
  g.columns = columns;
  g.rows = rows;
  return g;
}

void release_array(IntGrid& grid) {
  delete[] grid.cells;
  grid = IntGrid{};
}
