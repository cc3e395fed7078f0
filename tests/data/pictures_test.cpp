// The generated pictures: every picture a screen or a level loads exists and decodes, and
// the pictures whose shape is part of the game's rules keep it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "data_files.h"
#include "levels/level1/level1.h"

namespace {

// The data folder is fixed at build time by MORVASK_DATA_DIR, and every picture path is built from
// it.
const std::string kData = MORVASK_DATA_DIR;

// An inclusive range of picture numbers, so {367, 367} names the single picture 367.
struct Range {
  int first, last;
};
// The name also becomes the test's instance name, for example
// Everything/LoadedPictures.ExistAndDecode/level1.
struct PictureList {
  const char* name;
  std::vector<Range> ranges;
};

// Lists each number of each range in order: {{1, 3}, {10, 10}} gives 1, 2, 3, 10. A range with
// first above last adds nothing, and numbers that ranges share are listed, and tested, more than
// once.
std::vector<int> expand(const std::vector<Range>& ranges) {
  std::vector<int> out;
  for (auto r : ranges)
    for (int n = r.first; n <= r.last; ++n) out.push_back(n);
  return out;
}

// What the shell loads at start-up and what each level's loader loads.
const std::vector<PictureList> kLoaded = {
    {"shell", {{1, 8}, {10, 56}}},
    {"level1", {{101, 125}, {196, 201}, {205, 245}, {345, 352}, {356, 365}, {367, 367}, {370, 382},
                {392, 396}, {403, 404}, {420, 520}, {525, 608}, {1000, 1000}}},
    {"level2", {{100, 135}, {196, 200}, {202, 202}, {205, 246}, {351, 352}, {359, 359}, {370, 376},
                {392, 394}, {396, 396}, {403, 404}, {421, 520}, {525, 608}, {1000, 1000}}},
    {"level3", {{101, 120}, {122, 124}, {126, 128}, {130, 134}, {197, 200}, {203, 203}, {206, 207},
                {210, 248}, {251, 253}, {370, 376}, {392, 394}, {396, 396}, {403, 403}, {421, 520},
                {525, 608}, {1000, 1000}}},
    {"level4", {{101, 120}, {122, 124}, {128, 128}, {130, 134}, {136, 195}, {197, 200}, {204, 204},
                {206, 207}, {210, 245}, {247, 251}, {253, 257}, {370, 376}, {392, 394}, {396, 396},
                {403, 403}, {421, 520}, {525, 608}, {1000, 1000}}},
};

// Decoded pictures are shared by the tests of this file.
const Image& picture(int n) {
  // The cache is static, so each picture is decoded once per test program, whichever test asks
  // first. A std::map keeps references to its entries valid while others are inserted, so every
  // reference this returns stays usable. A failed decode is kept too, and every later test sees
  // its ok of false.
  static std::map<int, Image> cache;
  auto it = cache.find(n);
  if (it == cache.end()) it = cache.emplace(n, read_png(picture_path(kData, n))).first;
  return it->second;
}

// Each instance is one PictureList, and its test walks every number in the list's ranges.
class LoadedPictures : public ::testing::TestWithParam<PictureList> {};

TEST_P(LoadedPictures, ExistAndDecode) {
  for (int n : expand(GetParam().ranges)) {
    const Image& img = picture(n);
    EXPECT_TRUE(img.ok) << "picture " << n;
    // This catches a picture that decodes but has a zero width or height.
    EXPECT_GT(img.w * img.h, 0) << "picture " << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Everything, LoadedPictures, ::testing::ValuesIn(kLoaded),
                         [](const auto& info) { return std::string(info.param.name); });

// Checks the ranges the level's own manifest carries, inclusive at both ends like Range, rather
// than the copy in kLoaded.
TEST(LoadedPictures, LevelOneManifestAsTheGameLoadsIt) {
  const AssetManifest& m = level_1.assets;
  // Without this an empty manifest would pass, because the loop below would check nothing.
  ASSERT_GT(m.picture_count(), 0);
  for (const auto& r : m.pictures)
    for (int n = r.first; n <= r.last; ++n) EXPECT_TRUE(picture(n).ok) << "picture " << n;
}

// Sizes that the screens and the level layouts are built on.
struct SizeCase {
  const char* what;
  std::vector<Range> ranges;
  // The exact width and height that every picture in the ranges must have.
  int w, h;
};
const std::vector<SizeCase> kSizes = {
    {"full-screen pictures", {{2, 2}, {6, 6}, {8, 8}, {34, 35}, {37, 56}}, 800, 600},
    {"menu bar", {{1, 1}}, 800, 50},
    {"menu buttons", {{4, 5}}, 200, 50},
    {"pointer", {{3, 3}}, 32, 32},
    {"loading frames", {{10, 33}}, 200, 200},
    {"title logo", {{36, 36}}, 400, 100},
    {"player and death pictures", {{210, 245}, {421, 608}}, 100, 200},
    {"balls", {{101, 119}}, 100, 100},
    {"tiles on the 100-px grid", {{126, 126}, {128, 129}, {133, 133}, {248, 249}, {350, 351}, {393, 393}, {404, 404}}, 100, 100},
    {"floor strips", {{121, 121}, {127, 127}, {132, 132}, {134, 135}, {246, 246}, {254, 254}, {257, 257},
                      {345, 349}, {352, 352}, {392, 392}, {395, 395}, {420, 420}}, 100, 75},
    {"barrier nozzle", {{122, 122}}, 50, 75},
    {"doors", {{130, 131}, {196, 196}, {205, 205}, {255, 256}}, 100, 200},
    {"levers", {{197, 199}, {206, 207}, {403, 403}}, 50, 75},
    {"ladder over one storey", {{372, 372}}, 50, 350},
    {"ladder over two storeys", {{394, 394}}, 50, 650},
    {"ladder over three storeys", {{396, 396}}, 50, 950},
    {"clock digits", {{136, 195}}, 30, 20},
    {"status and alarm lamps", {{251, 253}}, 20, 20},
};

class PictureSizes : public ::testing::TestWithParam<SizeCase> {};

// The ASSERT ends a case at its first undecodable picture, because the size of a failed decode
// tells nothing.
TEST_P(PictureSizes, AreTheLayoutSizes) {
  for (int n : expand(GetParam().ranges)) {
    const Image& img = picture(n);
    ASSERT_TRUE(img.ok) << "picture " << n;
    EXPECT_EQ(img.w, GetParam().w) << "picture " << n;
    EXPECT_EQ(img.h, GetParam().h) << "picture " << n;
  }
}

// Test names may hold only letters, digits and underscores, so "tiles on the 100-px grid" becomes
// tiles_on_the_100_px_grid.
INSTANTIATE_TEST_SUITE_P(Layout, PictureSizes, ::testing::ValuesIn(kSizes), [](const auto& info) {
  std::string s = info.param.what;
  // The cast is needed because std::isalnum is undefined for negative char values.
  for (char& c : s)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return s;
});

// The box of the pixels that differ from the key colour.
struct Opaque {
  // The minimums start at 1 << 20, above any coordinate, and the maximums at -1, so the first
  // differing pixel sets all four. With no such pixel they keep these values, which is why callers
  // check count.
  int x0 = 1 << 20, x1 = -1, y0 = 1 << 20, y1 = -1;
  int count = 0;
  bool empty() const { return count == 0; }
};
// The key defaults to black. A single non-key pixel at (3, 5) gives x0 = x1 = 3, y0 = y1 = 5 and
// count 1.
Opaque opaque_box(const Image& img, int kr = 0, int kg = 0, int kb = 0) {
  Opaque o;
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x)
      if (!img.is(x, y, kr, kg, kb)) {
        o.x0 = std::min(o.x0, x), o.x1 = std::max(o.x1, x);
        o.y0 = std::min(o.y0, y), o.y1 = std::max(o.y1, y);
        ++o.count;
      }
  return o;
}

// The figure's limits decide which steps of the levels leave room to pass.
struct FigureCase {
  const char* what;
  std::vector<Range> ranges;
  // The bottom is not checked, because a figure may reach down to row 199, the last row of its
  // 200-pixel height.
  int x0, x1, y0;  // opaque only within x0..x1 and at rows y0..199
};
const std::vector<FigureCase> kFigures = {
    {"standing", {{421, 421}, {439, 439}}, 20, 79, 75},
    {"every pose", {{421, 520}, {525, 608}}, 20, 79, 75},
    {"on the ladder", {{495, 510}}, 25, 74, 75},
    {"lowest crouch", {{487, 487}, {494, 494}}, 20, 79, 150},
};

class FigureLimits : public ::testing::TestWithParam<FigureCase> {};

TEST_P(FigureLimits, StayInsideTheirBox) {
  for (int n : expand(GetParam().ranges)) {
    const Image& img = picture(n);
    ASSERT_TRUE(img.ok) << "picture " << n;
    Opaque o = opaque_box(img);
    // This comes first because an empty box's x0 of 1 << 20 would pass the x0 check.
    ASSERT_FALSE(o.empty()) << "picture " << n << " is empty";
    EXPECT_GE(o.x0, GetParam().x0) << "picture " << n;
    EXPECT_LE(o.x1, GetParam().x1) << "picture " << n;
    EXPECT_GE(o.y0, GetParam().y0) << "picture " << n;
  }
}

// Only spaces need replacing, because the kFigures names hold only letters and spaces.
INSTANTIATE_TEST_SUITE_P(Player, FigureLimits, ::testing::ValuesIn(kFigures), [](const auto& info) {
  std::string s = info.param.what;
  for (char& c : s)
    if (c == ' ') c = '_';
  return s;
});

TEST(PlayerPictures, StandOnTheBottomRowExceptInTheAir) {
  // Standing, walking, crouching, pulling and stepping through doors all touch the floor
  // line; running has its flight phase, and ladders and falls are off the floor.
  for (int n : expand({{421, 456}, {481, 494}, {511, 524}, {525, 558}})) {
    Opaque o = opaque_box(picture(n));
    // Row 199 is the bottom row of a 200-pixel-high player picture.
    EXPECT_EQ(o.y1, 199) << "picture " << n;
  }
}

TEST(PlayerPictures, LeftIsTheMirrorOfRight) {
  // Each pair gives a right-facing range and the first number of its left-facing frames, and frame
  // n matches left0 + (n - first). For example, with {421, 438} and 439, picture 425 is compared
  // with 443.
  const std::vector<std::pair<Range, int>> pairs = {
      {{421, 438}, 439}, {{457, 468}, 469}, {{481, 487}, 488}, {{495, 502}, 503}, {{511, 515}, 516},
      {{559, 568}, 569}, {{210, 227}, 228}};
  for (const auto& [right, left0] : pairs)
    for (int n = right.first; n <= right.last; ++n) {
      const Image& a = picture(n);
      const Image& b = picture(left0 + (n - right.first));
      ASSERT_TRUE(a.ok && b.ok);
      bool same = true;
      // rgb holds three bytes per pixel, row by row. Pixel (x, y) of a is compared with pixel (w -
      // 1 - x, y) of b, and the loops stop at the first difference.
      for (int y = 0; y < a.h && same; ++y)
        for (int x = 0; x < a.w && same; ++x)
          for (int c = 0; c < 3; ++c)
            if (a.rgb[(size_t(y) * a.w + x) * 3 + c] != b.rgb[(size_t(y) * b.w + (b.w - 1 - x)) * 3 + c]) same = false;
      EXPECT_TRUE(same) << n << " and " << left0 + (n - right.first);
    }
}

// Only neighbours inside a range are compared; the last frame is not compared with the first.
TEST(PlayerPictures, AnimationsMove) {
  // Consecutive frames of each cycle differ, so no step of a cycle stands still.
  for (auto r : std::vector<Range>{{421, 438}, {457, 468}, {481, 487}, {496, 502}, {511, 515}, {210, 227}})
    for (int n = r.first; n < r.last; ++n) EXPECT_NE(picture(n).rgb, picture(n + 1).rgb) << n << " and " << n + 1;
}

// The key colour is 248, 177, 248. Distances are measured from pixel centres to (50, 50): pixel
// (89, 50) is 39.5 away and passes, while pixel (90, 50) is 40.5 away and fails. The disc is
// therefore at most 80 pixels across.
TEST(Balls, AreACentredDiscOfAtMost80OnTheirKeyColour) {
  for (int n = 101; n <= 119; ++n) {
    const Image& img = picture(n);
    ASSERT_TRUE(img.ok);
    int opaque = 0;
    for (int y = 0; y < img.h; ++y)
      for (int x = 0; x < img.w; ++x) {
        if (img.is(x, y, 248, 177, 248)) continue;
        ++opaque;
        double dx = x + 0.5 - 50, dy = y + 0.5 - 50;
        EXPECT_LE(std::hypot(dx, dy), 40.0) << "picture " << n << " pixel " << x << "," << y;
      }
    // A full disc of radius 40 covers about 5027 pixels, so more than 2000 rules out a speck.
    EXPECT_GT(opaque, 2000) << "picture " << n;
    EXPECT_TRUE(img.is(0, 0, 248, 177, 248) && img.is(99, 99, 248, 177, 248)) << "picture " << n;
  }
  // Consecutive ball frames must differ, so the roll never stands still.
  for (int n = 101; n < 119; ++n) EXPECT_NE(picture(n).rgb, picture(n + 1).rgb) << "ball frames " << n << ", " << n + 1;
}

TEST(Barriers, AreNarrowColumnsOnBlack) {
  for (int n : {123, 124}) {
    const Image& img = picture(n);
    ASSERT_TRUE(img.ok);
    EXPECT_LE(img.w, 35) << "picture " << n;
    Opaque o = opaque_box(img);
    // Integer division is used here: a 30 by 100 picture needs more than 600 non-black pixels.
    EXPECT_GT(o.count, img.w * img.h / 5) << "picture " << n;
    // The first element is written as std::pair so that the braced list deduces its type.
    for (auto [x, y] : {std::pair{0, 0}, {img.w - 1, 0}, {0, img.h - 1}, {img.w - 1, img.h - 1}})
      EXPECT_TRUE(img.is(x, y, 0, 0, 0)) << "picture " << n << " corner " << x << "," << y;
  }
}

TEST(KeyColours, PicturesWithTheirOwnKeyShowItAroundThem) {
  struct Case {
    int n, r, g, b;
  };
  for (Case c : {Case{36, 255, 100, 255}, {201, 255, 100, 200}, {202, 255, 100, 200}, {203, 255, 100, 200},
                 {204, 255, 100, 200}}) {
    const Image& img = picture(c.n);
    ASSERT_TRUE(img.ok);
    EXPECT_TRUE(img.is(0, 0, c.r, c.g, c.b)) << "picture " << c.n;
    Opaque o = opaque_box(img, c.r, c.g, c.b);
    EXPECT_GT(o.count, 0) << "picture " << c.n;
    // Pixel (0, 0) already shows the key, and count above zero shows that something is drawn on
    // it.
    EXPECT_LT(o.count, img.w * img.h) << "picture " << c.n;
  }
}

TEST(Overlays, HaveNoPixelOfTheBlackKey) {
  // The fade, the alarm flash and the pause overlay are alpha sprites with the black key:
  // a black pixel would be a hole in them.
  for (int n : {6, 34, 35}) {
    const Image& img = picture(n);
    ASSERT_TRUE(img.ok);
    // A count equal to w * h means that no pixel is black.
    EXPECT_EQ(opaque_box(img).count, img.w * img.h) << "picture " << n;
  }
}

TEST(Ladders, RailsRunTheirWholeLength) {
  for (int n : {372, 394, 396}) {
    const Image& img = picture(n);
    ASSERT_TRUE(img.ok);
    for (int y = 0; y < img.h; ++y) {
      bool left = false, right = false;
      for (int x = 0; x < 15; ++x) left |= !img.is(x, y, 0, 0, 0);
      for (int x = 35; x < 50; ++x) right |= !img.is(x, y, 0, 0, 0);
      // Each row needs a drawn pixel in columns 0 to 14 and in columns 35 to 49. The ASSERT stops
      // at the first gap rather than reporting every row after it.
      ASSERT_TRUE(left && right) << "picture " << n << " row " << y;
    }
  }
}

// The pointer's tip must be drawn at the top-left pixel, so the drawn box starts at (0, 0).
TEST(Pointer, HasItsTipAtTheTopLeftPixel) {
  const Image& img = picture(3);
  ASSERT_TRUE(img.ok);
  EXPECT_FALSE(img.is(0, 0, 0, 0, 0));
  Opaque o = opaque_box(img);
  EXPECT_EQ(o.x0, 0);
  EXPECT_EQ(o.y0, 0);
}

}  // namespace
