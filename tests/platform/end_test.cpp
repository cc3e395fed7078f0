// Ending the process: from the main thread and from a worker thread, in the live driver
// (SDL's dummy video and audio drivers stand in for a display and a sound card). Each
// case runs in a child process of its own.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/driver.h"
#include "platform/platform.h"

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

}  // namespace
