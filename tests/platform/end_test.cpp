// Ending the process: from the main thread and from a worker thread, in the live driver
// (SDL's dummy video and audio drivers stand in for a display and a sound card), also
// while a worker is loading. Each case runs in a child process of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "helpers.h"
#include "ogg_encode.h"
#include "platform/driver.h"
#include "platform/platform.h"
#include "tests/common/child_process.h"

namespace {

void use_dummy_devices() {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

void open_devices() {
  if (!init_graphics() || !init_audio() || !open_fullscreen(800, 600, 32, "Morvask 1.0.1")) {
    std::_Exit(3);   // not the exit code the tests wait for
  }
}

void end_on_worker(int) { end_process(); }

void worker_ends_entry() {
  open_devices();
  start_worker_thread(end_on_worker, 0);
  for (;;) {
    present_frame();
    fill_screen(pack_rgb(1, 2, 3));
  }
}

void main_ends_entry() {
  open_devices();
  present_frame();
  end_process();
}

void entry_returns() { open_devices(); }

// Files for a worker to load, in a folder of the test's.
std::string tone_path, picture_path, text_path;
std::atomic<bool> worker_loading{false};

// A loader that never ends: every kind of platform call a level's loader makes, over and
// over, most of them the calls that reach the mixer (loading a sound anew stops its
// channel, sets its volume and frees the chunk it replaces; a release stops the channel).
constexpr int kFirstSound = 101, kLastSound = 199;
constexpr int kReleaseRounds = 100;
void load_without_end(int) {
  for (;;) {
    for (int k = 0; k < kReleaseRounds; ++k)
      for (int n = kFirstSound; n <= kLastSound; ++n) release_sound(n);
    for (int n = kFirstSound; n < kFirstSound + 4; ++n) {
      load_sound_file(n, tone_path);
      load_sprite_file(n, picture_path, n % 2);
      if (n % 2) make_alpha_sprite(n);
      set_sprite_key_color(n, pack_rgb(248, 177, 248));
    }
    if (open_for_reading(8, text_path)) {
      while (!at_end_of_file(8)) read_text_line(8);
      close_file_slot(8);
    }
    query_file_size(picture_path);
    finish_loading_sprites();
    worker_loading = true;
  }
}

// The main thread ends the program (as closing the window does) while a sound plays and
// the worker loads.
void end_while_loading_entry() {
  open_devices();
  load_sound_file(1, tone_path);
  start_sound(1, 1);
  start_worker_thread(load_without_end, 0);
  while (!worker_loading) std::this_thread::yield();
  end_process();
}

class LiveEnd : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(LiveEnd, FromAWorkerThreadExitsWithZero) {
  EXPECT_EXIT(
      {
        use_dummy_devices();
        driver::run_live(worker_ends_entry);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(LiveEnd, FromTheMainThreadExitsWithZero) {
  EXPECT_EXIT(
      {
        use_dummy_devices();
        driver::run_live(main_ends_entry);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(LiveEnd, AnEntryThatReturnsStillEndsWithZero) {
  EXPECT_EXIT(
      {
        use_dummy_devices();
        driver::run_live(entry_returns);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(LiveEndWhileLoading, NoCallOfAWorkerMeetsAClosedSoundCard) {
  test::TempDir dir;
  dir.write("tone.ogg", test::encode_sine(44100, 2, 0.2, 440.0));
  const std::vector<uint32_t> pixels(16 * 16, 0x00FF8000);
  ASSERT_TRUE(plat::encode_png(dir.file("picture.png"), 16, 16, pixels.data()));
  dir.write("lines.txt", std::string("first line\nsecond line\n"));
  tone_path = dir.file("tone.ogg");
  picture_path = dir.file("picture.png");
  text_path = dir.file("lines.txt");
  // The end meets the worker at a different point of its calls in every run.
  constexpr int kRuns = 10;
  for (int run = 0; run < kRuns; ++run) {
    const auto outcome = test_child::run_in_child([]() -> bool {
      use_dummy_devices();
      driver::run_live(end_while_loading_entry);
    });
    EXPECT_EQ(outcome, test_child::Outcome::passed) << "run " << run;
  }
}

}  // namespace
