// The pixel overlap test.
#include <gtest/gtest.h>

#include "helpers.h"
#include "platform/platform.h"

namespace {

// Each test starts with pictures 1, 2 and 3 registered and ends with every picture cleared, so
// cases never see numbers left by another test.
class Overlap : public ::testing::Test {
 protected:
  void SetUp() override {
    // A 5 x 5 ring and a 3 x 3 cross; '.' is the key colour.
    test::put_picture(1, {"rrrrr", "r...r", "r...r", "r...r", "rrrrr"});
    test::put_picture(2, {".g.", "ggg", ".g."});
    test::put_picture(3, {"w"});
  }
  void TearDown() override { plat::clear_pictures(); }
};

// Picture a is at (ax, ay) and picture b at (bx, by). expected is 1 when a solid pixel of each
// lands on the same screen pixel.
struct Case {
  const char* name;
  int a, ax, ay, b, bx, by;
  int expected;
};

TEST_F(Overlap, Cases) {
  // In "cross arm on the ring", the cross at (2, -1) puts its middle row "ggg" on y = 0, x = 2..4,
  // which is the ring's solid top row. In "far off-screen", the pixel lands at the ring's offset
  // (4, 4), a red corner.
  const Case cases[] = {
      {"disjoint rectangles", 1, 0, 0, 2, 10, 10, 0},
      {"rectangles side by side", 1, 0, 0, 2, 5, 0, 0},
      {"touching only on key pixels (cross in the ring's hole)", 1, 0, 0, 2, 1, 1, 0},
      {"rectangles share one pixel, the cross's key corner", 1, 0, 0, 2, -2, -2, 0},
      {"cross arm on the ring", 1, 0, 0, 2, 2, -1, 1},
      {"one pixel of overlap at a corner", 1, 0, 0, 3, 4, 4, 1},
      {"one pixel inside the hole", 1, 0, 0, 3, 1, 1, 0},
      {"one pixel just outside", 1, 0, 0, 3, 5, 4, 0},
      {"first picture missing", 9, 0, 0, 2, 0, 0, 0},
      {"second picture missing", 1, 0, 0, 9, 0, 0, 0},
      {"negative screen positions", 1, -4, -4, 3, 0, 0, 1},
      {"far off-screen", 1, -100000, 200000, 3, -99996, 200004, 1},
      {"same picture twice", 2, 5, 5, 2, 5, 5, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sprites_overlap_pixels(c.a, c.ax, c.ay, c.b, c.bx, c.by), c.expected) << c.name;
    // The test is symmetric.
    EXPECT_EQ(sprites_overlap_pixels(c.b, c.bx, c.by, c.a, c.ax, c.ay), c.expected) << c.name;
  }
}

TEST_F(Overlap, KeyColourChangesTakeEffect) {
  // Only the ring's red pixels lie under the single pixel at (0, 0).
  EXPECT_EQ(sprites_overlap_pixels(1, 0, 0, 3, 0, 0), 1);
  // With red as the ring's key, its whole border stops counting. Its inner pixels, which used the
  // old key, become solid.
  set_sprite_key_color(1, pack_rgb(255, 0, 0));
  EXPECT_EQ(sprites_overlap_pixels(1, 0, 0, 3, 0, 0), 0);
  EXPECT_EQ(sprites_overlap_pixels(1, 0, 0, 3, 1, 1), 1);   // black is solid now
  // With white as picture 3's key, its only pixel no longer counts.
  set_sprite_key_color(3, pack_rgb(255, 255, 255));
  EXPECT_EQ(sprites_overlap_pixels(1, 0, 0, 3, 1, 1), 0);
}

TEST_F(Overlap, ReleasedPictureNoLongerOverlaps) {
  EXPECT_EQ(sprites_overlap_pixels(1, 0, 0, 3, 0, 0), 1);
  // A released number then overlaps nothing, as in the missing-picture cases.
  release_sprite(3);
  EXPECT_EQ(sprite_loaded(3), 0);
  EXPECT_EQ(sprites_overlap_pixels(1, 0, 0, 3, 0, 0), 0);
}

}  // namespace
