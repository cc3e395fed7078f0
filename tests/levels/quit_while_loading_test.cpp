// Closing the game while a level loads: the quit (the window closed, or SIGTERM) at each
// step of level 1's loader thread, in the live driver with SDL's dummy display and sound
// card. Every quit must end the process with exit code 0, after the save handed to the
// writer thread has landed, however far the loader has got and whatever it does while
// the program ends. Each quit runs in a child process of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/level_registry.h"
#include "engine/level_start.h"
#include "levels/registry.h"
#include "platform/driver.h"
#include "platform/platform.h"
#include "shell/handover.h"
#include "tests/common/child_process.h"

namespace {

constexpr int32_t kLevel = 1;
// Exit codes of a child that did not get as far as the quit.
constexpr int kNoDevices = 3;
constexpr int kLoaderFinishedFirst = 4;
// After the quit the loader is slowed down to one step per millisecond, so that what it
// does next meets every part of the end path (closing the sound card takes tens of
// milliseconds), not just its first instants.
constexpr auto kStepAfterQuit = std::chrono::milliseconds(1);
// The save the end path must wait for: handed to the writer thread before the loader
// starts, it lands this long after the quit, in turn: at once (the sound card closes
// while the loader is just past the quit's step), or well after the sound card would
// have closed (a save that is not waited for is lost).
constexpr std::chrono::milliseconds kSaveLandsAfterQuit[] = {std::chrono::milliseconds(2),
                                                             std::chrono::milliseconds(150)};

struct Moment {
  LoaderStep step;
  int32_t number;   // the picture or sound; 0 for the other steps
};

Moment quit_moment{};
std::chrono::milliseconds save_delay{};
std::string save_path;
std::atomic<bool> quit_sent{false};

void on_loader_step(LoaderStep step, int32_t number) {
  if (quit_sent) {
    std::this_thread::sleep_for(kStepAfterQuit);
  } else if (step == quit_moment.step && number == quit_moment.number) {
    quit_sent = true;
  }
}

void load_level(int level) { load_registered_level_assets(level); }

// A level start as the game makes it, reduced to what meets the end path: the level's
// sounds are loaded already (as after an earlier start of the level, so the loader's
// loads replace them) and one plays, and a save is being written. The main thread
// ends the program as soon as the loader reaches the quit's step.
void entry() {
  if (!init_graphics() || !init_audio() || !open_fullscreen(800, 600, 32, "Morvask")) std::_Exit(kNoDevices);
  const LevelDefinition& level = *level_definition(kLevel);
  for (int32_t n : level.assets.sounds) load_sound_file(n, "Sounds\\" + std::to_string(n) + ".ogg");
  start_sound(level.music_sound, 1);
  write_in_background([] {
    while (!quit_sent) std::this_thread::yield();
    std::this_thread::sleep_for(save_delay);
    std::ofstream(save_path) << "saved";
  });
  set_loader_step_hook(on_loader_step);
  start_worker_thread(load_level, kLevel);
  while (!quit_sent) {
    if (assets_ready.load(std::memory_order_acquire) == 1) std::_Exit(kLoaderFinishedFirst);
    std::this_thread::yield();
  }
  end_process();   // what the quit event does (closing the window, or SIGTERM)
}

// Every kind of step of the loader, and among the pictures the first, a texture (made an
// alpha sprite) and the last; every sound.
std::vector<Moment> quit_moments(const AssetManifest& assets) {
  std::vector<Moment> moments = {{LoaderStep::integrity_tests, 0},
                                 {LoaderStep::picture, assets.pictures.front().first},
                                 {LoaderStep::picture, assets.texture_pictures.front()},
                                 {LoaderStep::picture, assets.pictures.back().last},
                                 {LoaderStep::key_colours, 0}};
  for (int32_t n : assets.sounds) moments.push_back({LoaderStep::sound, n});
  moments.push_back({LoaderStep::decode_pictures, 0});
  moments.push_back({LoaderStep::ready, 0});
  return moments;
}

std::string describe(const Moment& m) {
  const char* names[] = {"integrity tests", "picture", "key colours", "sound", "decode pictures", "ready"};
  return std::string(names[static_cast<int>(m.step)]) + (m.number ? " " + std::to_string(m.number) : "");
}

TEST(QuitWhileLoading, EveryStepOfTheLoaderEndsWithExitCodeZeroAfterTheSave) {
  install_levels();
  std::random_device rd;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("morvask-quit-" + std::to_string(rd()));
  std::filesystem::create_directories(folder);
  const LevelDefinition* level = level_definition(kLevel);
  ASSERT_NE(level, nullptr);
  const std::vector<Moment> moments = quit_moments(level->assets);
  for (size_t i = 0; i < moments.size(); ++i) {
    const Moment& moment = moments[i];
    quit_moment = moment;
    save_delay = kSaveLandsAfterQuit[i % std::size(kSaveLandsAfterQuit)];
    save_path = (folder / "save").string();
    std::filesystem::remove(save_path);
    const auto outcome = test_child::run_in_child([] {
      if (::chdir(MORVASK_DATA_DIR) != 0) return false;
      setenv("SDL_VIDEODRIVER", "dummy", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      driver::run_live(entry);
    });
    EXPECT_EQ(outcome, test_child::Outcome::passed) << "quit at " << describe(moment);
    EXPECT_TRUE(std::filesystem::exists(save_path)) << "quit at " << describe(moment) << ": the save was lost";
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
