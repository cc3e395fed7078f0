// The keyboard's release memory: per key code, shared by every test of that code.
#include <gtest/gtest.h>

#include "platform/internal.h"

namespace {

// One frame of a case: whether the key is held, and the tests that run in it.
// In `tests`, 'R' is a key_released test and 'D' a key_down test; the expected answers
// of the R tests, in order, are in `released`.
struct Frame {
  bool held;
  const char* tests;
  const char* released;   // '1' true, '0' false, one per 'R'
};

struct Case {
  const char* name;
  std::vector<Frame> frames;
};

class KeyReleased : public ::testing::Test {
 protected:
  void SetUp() override { plat::reset_input(); }
  void TearDown() override { plat::reset_input(); }
};

TEST_F(KeyReleased, MemoryPerKeyCode) {
  const Case cases[] = {
      {"release seen by a test that saw the key held",
       {{true, "R", "0"}, {true, "R", "0"}, {false, "R", "1"}, {false, "R", "0"}}},
      {"release no test saw held",
       {{false, "R", "0"}, {true, "", ""}, {true, "", ""}, {false, "R", "0"}}},
      {"two tests of one key code: the first after the release takes it",
       {{true, "RR", "00"}, {false, "RR", "10"}, {false, "RR", "00"}}},
      {"a test that never saw it held still reports a release another test saw",
       {{true, "R", "0"}, {false, "", ""}, {false, "R", "1"}}},
      {"held tests do not arm the memory",
       {{true, "D", ""}, {false, "R", "0"}}},
      {"a long hold reports one release",
       {{true, "R", "0"}, {true, "R", "0"}, {true, "R", "0"}, {false, "RR", "10"}, {false, "R", "0"}}},
      {"press again after a release",
       {{true, "R", "0"}, {false, "R", "1"}, {true, "R", "0"}, {false, "R", "1"}}},
  };
  for (const Case& c : cases) {
    plat::reset_input();
    int frame = 0;
    for (const Frame& f : c.frames) {
      plat::pending_input.keys[KEY_SPACE] = f.held;
      poll_keyboard();
      const char* want = f.released;
      for (const char* t = f.tests; *t; ++t) {
        if (*t == 'D') {
          EXPECT_EQ(key_down(KEY_SPACE) != 0, f.held) << c.name << ", frame " << frame;
        } else {
          EXPECT_EQ(key_released(KEY_SPACE), *want++ == '1' ? 1 : 0) << c.name << ", frame " << frame;
        }
      }
      ++frame;
    }
  }
}

TEST_F(KeyReleased, KeyCodesAreIndependent) {
  plat::pending_input.keys[KEY_LEFT] = true;
  poll_keyboard();
  EXPECT_EQ(key_released(KEY_LEFT), 0);
  EXPECT_EQ(key_released(KEY_RIGHT), 0);
  plat::pending_input.keys[KEY_LEFT] = false;
  poll_keyboard();
  EXPECT_EQ(key_released(KEY_RIGHT), 0);
  EXPECT_EQ(key_released(KEY_LEFT), 1);
}

TEST_F(KeyReleased, StateChangesOnlyAtPoll) {
  plat::pending_input.keys[KEY_P] = true;
  EXPECT_EQ(key_down(KEY_P), 0);
  poll_keyboard();
  EXPECT_EQ(key_down(KEY_P), 1);
  plat::pending_input.keys[KEY_P] = false;
  EXPECT_EQ(key_down(KEY_P), 1);
}

TEST_F(KeyReleased, OutOfRangeCodesAreNeverHeld) {
  EXPECT_EQ(key_down(-1), 0);
  EXPECT_EQ(key_down(1000), 0);
  EXPECT_EQ(key_released(1000), 0);
}

TEST(ScriptKeyNames, EveryNameMapsToItsCode) {
  const std::pair<const char*, int> names[] = {
      {"Escape", KEY_ESCAPE}, {"P", KEY_P},         {"Return", KEY_RETURN}, {"LCtrl", KEY_LCTRL},
      {"LShift", KEY_LSHIFT}, {"Space", KEY_SPACE}, {"Up", KEY_UP},         {"Down", KEY_DOWN},
      {"Left", KEY_LEFT},     {"Right", KEY_RIGHT}, {"escape", 0},          {"Q", 0},
  };
  for (const auto& [name, code] : names) EXPECT_EQ(plat::key_from_name(name), code) << name;
}

}  // namespace
