// Text values, random numbers and integer grids.
#include <gtest/gtest.h>

#include <set>

#include "platform/driver.h"
#include "platform/platform.h"

namespace {

struct SliceCase {
  const char* text;
  int start, length;
  const char* expected;
};

// The start is 1-based and raised to 1 when lower; the length is cut to the rest of the text, and
// zero or negative lengths give an empty result, so ("Fortsetzen", 6, 100) gives "etzen".
TEST(TextSlice, EdgesOfStartAndLength) {
  const SliceCase cases[] = {
      {"Fortsetzen", 1, 5, "Forts"},
      {"Fortsetzen", 0, 5, "Forts"},    // a start of 0 counts as 1
      {"Fortsetzen", -7, 3, "For"},     // and so does a negative one
      {"Fortsetzen", 6, 100, "etzen"},  // beyond the end: the rest
      {"Fortsetzen", 10, 1, "n"},       // the last character
      {"Fortsetzen", 11, 1, ""},        // a start beyond the end
      {"Fortsetzen", 3, 0, ""},
      {"Fortsetzen", 3, -2, ""},
      {"", 1, 5, ""},
  };
  for (const SliceCase& c : cases)
    EXPECT_EQ(text_slice(c.text, c.start, c.length), c.expected)
        << c.text << " " << c.start << " " << c.length;
}

// Positions count bytes, so each byte above 0x7F is one character: the five-byte text has length
// 5, and slice (3, 2) returns its two high bytes unchanged.
TEST(TextSlice, KeepsLatin1Bytes) {
  const Text t = "Gr\xFC\xDF" "e";
  EXPECT_EQ(text_slice(t, 3, 2), "\xFC\xDF");
  EXPECT_EQ(text_length(t), 5);
  // first_byte_of must return 252 here, not the negative value a signed char would give.
  EXPECT_EQ(first_byte_of(text_slice(t, 3, 1)), 0xFC);   // bytes are unsigned
}

TEST(TextValues, FirstByteOfEmptyIsZero) { EXPECT_EQ(first_byte_of(""), 0); }

struct ParseCase {
  const char* text;
  int64_t expected;
};

// Parsing takes an optional sign and then digits, stopping at the first other character; without
// any digit the result is 0, and both ends of the int64 range must parse exactly.
TEST(ParseInt64, SignDigitsAndStop) {
  const ParseCase cases[] = {
      {"0000000042", 42},
      {"-17", -17},
      {"+8", 8},
      {"12ab34", 12},   // stops at the first other character
      {"abc", 0},
      {"", 0},
      {"-", 0},
      {" 5", 0},        // no leading blanks
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
  };
  for (const ParseCase& c : cases) EXPECT_EQ(parse_int64(c.text), c.expected) << c.text;
}

// Includes INT64_MIN, whose magnitude cannot be negated within int64, so formatting must handle it
// as a special case.
TEST(FormatDecimal, RoundTripsThroughParse) {
  for (int64_t v : {int64_t{0}, int64_t{-1}, int64_t{1234567890}, INT64_MIN, INT64_MAX})
    EXPECT_EQ(parse_int64(format_decimal(v)), v);
  EXPECT_EQ(format_decimal(-305), "-305");
}

struct PadCase {
  const char* text;
  int width;
  const char* fill;
  const char* expected;
};

// Shorter texts are padded on the left with fill up to width, longer ones keep only their first
// width characters, and a sign counts as an ordinary character, so "-5" becomes "00-5".
TEST(PadLeftTo, FillsOrCuts) {
  const PadCase cases[] = {
      {"42", 10, "0", "0000000042"},
      {"42", 2, "0", "42"},
      {"123456", 4, "0", "1234"},   // a longer text keeps its first characters
      {"", 3, " ", "   "},
      {"7", 0, "0", ""},
      {"-5", 4, "0", "00-5"},
  };
  for (const PadCase& c : cases)
    EXPECT_EQ(pad_left_to(c.text, c.width, c.fill), c.expected) << c.text << " " << c.width;
}

// random_upto inside scripted runs: the seed decides the numbers.
std::vector<int> draws;
// draw_numbers reads this bound while running inside the scripted driver.
int draw_bound = 0;
void draw_numbers() {
  for (int i = 0; i < 2000; ++i) draws.push_back(random_upto(draw_bound));
}

// Clears draws and collects 2000 values drawn under the given seed.
std::vector<int> run_draws(uint64_t seed, int bound) {
  draws.clear();
  draw_bound = bound;
  driver::ScriptedConfig config;
  config.seed = seed;
  driver::run_scripted(config, draw_numbers);
  return draws;
}

// 2000 draws with bound 15 must reach all 16 values from 0 to 15, which shows the bound is
// inclusive.
TEST(RandomUpto, InclusiveRangeEveryValueReached) {
  std::vector<int> d = run_draws(7, 15);
  std::set<int> seen(d.begin(), d.end());
  EXPECT_EQ(*seen.begin(), 0);
  EXPECT_EQ(*seen.rbegin(), 15);
  EXPECT_EQ(seen.size(), 16u);
}

TEST(RandomUpto, SameSeedSameNumbersOtherSeedOthers) {
  EXPECT_EQ(run_draws(7, 1000), run_draws(7, 1000));
  EXPECT_NE(run_draws(7, 1000), run_draws(8, 1000));
}

// Called outside a scripted run, with no seed set.
TEST(RandomUpto, ZeroAndNegativeBoundsGiveZero) {
  EXPECT_EQ(random_upto(0), 0);
  EXPECT_EQ(random_upto(-3), 0);
}

// Cells are expected to be zeroed and stored row after row: (150, 80) is index 80 * 151 + 150 =
// 12230, the last of 151 * 81 = 12231 cells.
TEST(IntGrid, ZeroFilledAndReleased) {
  IntGrid g = allocate_int_grid(151, 81);
  ASSERT_NE(g.cells, nullptr);
  EXPECT_EQ(g.columns, 151);
  EXPECT_EQ(g.rows, 81);
  int64_t sum = 0;
  for (int r = 0; r < g.rows; ++r)
    for (int c = 0; c < g.columns; ++c) sum += g.at(c, r);
  EXPECT_EQ(sum, 0);
  g.at(150, 80) = 9;
  EXPECT_EQ(g.cells[151 * 81 - 1], 9);
  // Releasing must reset cells to null and columns to 0.
  release_array(g);
  EXPECT_EQ(g.cells, nullptr);
  EXPECT_EQ(g.columns, 0);
}

}  // namespace
