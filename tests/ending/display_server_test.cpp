// The X display server going away under the game, on a private Xvfb: the real game
// executable in the main menu, the live driver while a level loads, before the game's
// window exists, and a second connection of the game's process (as SDL's video driver
// holds one) used after the server is gone. Every case must end through the end path
// with exit code 0, and a save handed to the writer thread must land first.
//
// A server that goes away meets the game at a different point each time; CI tries each
// moment a few times. MORVASK_SERVER_KILLS=N tries each N times (and prints the outcomes).
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "engine/level_registry.h"
#include "display_connection_of_test.h"
#include "engine/level_start.h"
#include "game_process.h"
#include "levels/registry.h"
#include "platform/driver.h"
#include "platform/platform.h"

namespace ending_test {
namespace {

constexpr int kKillsInCi = 1;
// Exit codes of a child that did not get as far as the server's end, or outlived it.
constexpr int kNoDevices = 3;
constexpr int kOutlivedTheServer = 4;
// The save handed to the writer thread lands this long after the server is gone: an end
// that does not wait for the writer loses it.
constexpr milliseconds kSaveLandsAfterTheServer{150};
// Frames a child presents after the server is gone before it counts as having outlived it.
constexpr int kFramesToNotice = 120;
// The level whose load is under way.
constexpr int32_t kLevel = 1;

int kills_per_moment() {
  const char* n = std::getenv("MORVASK_SERVER_KILLS");
  return n && std::atoi(n) > 0 ? std::atoi(n) : kKillsInCi;
}

std::string outcome(const std::optional<int>& status) {
  return status ? describe_status(*status) : "no end within the bound";
}

bool ended_with_zero(const std::optional<int>& status) {
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

// The two ways a display server goes away: told to end, or killed outright.
struct ServerEnd {
  const char* name;
  int signal;
};
const ServerEnd kServerEnds[] = {{"Ended", SIGTERM}, {"Killed", SIGKILL}};

// ---- The live driver in a child process ---------------------------------------------
// The child tells the test when it has got to the moment (one byte on `to_test`); the
// test takes the server away and then closes `to_child`, which every thread of the child
// that waits for it sees.
int to_test = -1, to_child = -1;
std::string marker_path;

void tell_the_test() { (void)!write(to_test, "r", 1); }
void wait_for_the_server_gone() {
  char c = 0;
  (void)!read(to_child, &c, 1);
}

// A save handed over before the server goes away and written well after.
void hand_over_a_save() {
  write_in_background([] {
    wait_for_the_server_gone();
    std::this_thread::sleep_for(kSaveLandsAfterTheServer);
    std::ofstream(marker_path) << "saved";
  });
}

// Runs entry in the live driver in a child on the display, and takes the server away
// (with `signal`) when the child says so. Answers how the child ended.
std::optional<int> run_child_and_end_server(PrivateDisplay& display, int signal, void (*entry)()) {
  Folder appdata("appdata");
  std::filesystem::create_directories(appdata.path() / "Quenlit" / "Morvask");
  marker_path = (appdata.path() / "marker").string();
  int up[2], down[2];
  if (pipe(up) != 0 || pipe(down) != 0) return std::nullopt;
  const std::string name = display.name();
  const std::string appdata_text = appdata.path().string();
  const pid_t child = fork();
  if (child == 0) {
    close(up[0]);
    close(down[1]);
    to_test = up[1];
    to_child = down[0];
    if (chdir(MORVASK_DATA_DIR) != 0) _exit(kNoDevices);
    setenv("DISPLAY", name.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("APPDATA", appdata_text.c_str(), 1);
    driver::run_live(entry);
  }
  close(up[1]);
  close(down[0]);
  std::optional<int> status;
  if (child > 0) {
    char c = 0;
    pollfd p{up[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(kHangBound.count())) == 1 && read(up[0], &c, 1) == 1) display.take_away(signal);
    close(down[1]);
    status = wait_for_end(child);
  } else {
    close(down[1]);
  }
  close(up[0]);
  EXPECT_TRUE(std::filesystem::exists(marker_path)) << "the save handed to the writer was lost";
  return status;
}

void open_devices() {
  if (!init_graphics() || !init_audio() || !open_fullscreen(800, 600, 32, "Morvask")) std::_Exit(kNoDevices);
}

// The level's loader, held at its first picture until the server is gone.
void hold_the_loader(LoaderStep step, int32_t) {
  static bool held = false;
  if (held || step != LoaderStep::picture) return;
  held = true;
  tell_the_test();
  wait_for_the_server_gone();
}

// A new game's level start as the game makes it: the start save, the loader thread, the
// loading screen (the main thread presents a frame at a time while the loader works).
void level_start_entry() {
  open_devices();
  hand_over_a_save();
  set_loader_step_hook(hold_the_loader);
  run_level_start(*level_definition(kLevel));
}

// The start-up with the display's connections open and no window yet.
void before_the_window_entry() {
  if (!init_graphics() || !init_audio()) std::_Exit(kNoDevices);
  hand_over_a_save();
  tell_the_test();
  wait_for_the_server_gone();
  open_fullscreen(800, 600, 32, "Morvask");
  for (int frame = 0; frame < kFramesToNotice; ++frame) present_frame();
  std::_Exit(kOutlivedTheServer);
}

// A connection to the display besides the window's, as SDL's video driver holds one, is
// the first to meet the server's absence: on the main thread, or on another.
void* second_connection = nullptr;
bool use_it_on_another_thread = false;

void use_the_second_connection() { use_display_connection(second_connection); }

void second_connection_entry() {
  open_devices();
  second_connection = open_display_connection();
  if (!second_connection) std::_Exit(kNoDevices);
  hand_over_a_save();
  tell_the_test();
  wait_for_the_server_gone();
  if (use_it_on_another_thread) std::thread(use_the_second_connection).join();
  else use_the_second_connection();
  std::_Exit(kOutlivedTheServer);
}

// The game ends by itself ("Beenden", or a termination signal at a session's end) just as
// the server goes: releasing the window and SDL meets the broken connections on the way.
void end_as_the_server_goes_entry() {
  open_devices();
  hand_over_a_save();
  tell_the_test();
  wait_for_the_server_gone();
  end_process();
}

class DisplayServerGone : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { install_levels(); }
};

// Tries `run` (given a display of its own and the signal that ends its server) once per
// server end and repetition, and expects exit code 0 of every try.
template <class Run>
void try_each_server_end(const char* moment, Run run) {
  std::map<std::string, int> outcomes;
  const int kills = kills_per_moment();
  for (const ServerEnd& end : kServerEnds) {
    for (int k = 0; k < kills; ++k) {
      PrivateDisplay display;
      ASSERT_TRUE(display.running()) << "no Xvfb (tools/install-packages installs it)";
      const std::optional<int> status = run(display, end.signal);
      ++outcomes[std::string(end.name) + ": " + outcome(status)];
      EXPECT_TRUE(ended_with_zero(status)) << moment << ", server " << end.name << ", try " << k << ": "
                                           << outcome(status);
    }
  }
  for (const auto& [what, count] : outcomes) std::printf("%s, server %s: %d\n", moment, what.c_str(), count);
}

TEST_F(DisplayServerGone, InTheMenuTheGameEndsWithExitCodeZero) {
  DataCopy data;
  try_each_server_end("in the menu", [&](PrivateDisplay& display, int signal) {
    Folder appdata("appdata");
    LoadWatch loads(data.str());
    const pid_t game = start_game(data.str(), {"DISPLAY=" + display.name(), "SDL_VIDEODRIVER=x11",
                                               "SDL_AUDIODRIVER=dummy", "APPDATA=" + appdata.path().string()});
    EXPECT_GT(game, 0) << "the game executable did not start";
    if (game <= 0) return std::optional<int>{};
    EXPECT_TRUE(loads.wait_until_loaded(kLoadsOver)) << "the game did not load its files";
    display.take_away(signal);
    return wait_for_end(game);
  });
}

TEST_F(DisplayServerGone, WhileALevelLoadsTheGameEndsWithExitCodeZeroAfterTheSave) {
  try_each_server_end("while a level loads", [](PrivateDisplay& display, int signal) {
    return run_child_and_end_server(display, signal, level_start_entry);
  });
}

TEST_F(DisplayServerGone, AnEndUnderWayWhenItGoesEndsWithExitCodeZeroAfterTheSave) {
  try_each_server_end("an end under way", [](PrivateDisplay& display, int signal) {
    return run_child_and_end_server(display, signal, end_as_the_server_goes_entry);
  });
}

TEST_F(DisplayServerGone, BeforeTheWindowExistsTheGameEndsWithExitCodeZeroAfterTheSave) {
  PrivateDisplay display;
  ASSERT_TRUE(display.running()) << "no Xvfb (tools/install-packages installs it)";
  const std::optional<int> status = run_child_and_end_server(display, SIGTERM, before_the_window_entry);
  EXPECT_TRUE(ended_with_zero(status)) << outcome(status);
}

TEST_F(DisplayServerGone, ASecondConnectionEndsTheGameWithExitCodeZeroAfterTheSave) {
  for (bool another_thread : {false, true}) {
    PrivateDisplay display;
    ASSERT_TRUE(display.running()) << "no Xvfb (tools/install-packages installs it)";
    use_it_on_another_thread = another_thread;
    const std::optional<int> status = run_child_and_end_server(display, SIGTERM, second_connection_entry);
    EXPECT_TRUE(ended_with_zero(status)) << (another_thread ? "on another thread: " : "on the main thread: ")
                                         << outcome(status);
  }
}

// A write on a connection whose other end is gone, as the display's socket is once the
// server died: Xlib writes without asking the system to spare it the SIGPIPE (which a
// connection that two threads use at once does write to), so the game must not be ended
// by that signal. The write fails instead, and the game goes on to its own end.
void write_to_a_closed_socket_entry() {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) std::_Exit(kNoDevices);
  close(ends[1]);
  const bool failed = write(ends[0], "x", 1) < 0 && errno == EPIPE;
  if (!failed) std::_Exit(kOutlivedTheServer);
  end_process();
}

TEST(ServerSocket, AWriteAfterTheServerIsGoneFailsAndTheGameEndsWithExitCodeZero) {
  const pid_t child = fork();
  if (child == 0) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    driver::run_live(write_to_a_closed_socket_entry);
  }
  ASSERT_GT(child, 0);
  const std::optional<int> status = wait_for_end(child);
  EXPECT_TRUE(ended_with_zero(status)) << outcome(status);
}

}  // namespace
}  // namespace ending_test
