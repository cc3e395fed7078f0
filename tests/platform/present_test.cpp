// How the live window shows its picture: which renderers are replaced by the window's
// framebuffer, where the 800 x 600 picture stands in a window of any size, a frame shown
// through the framebuffer of a window of SDL's dummy video driver, and the start-up's
// question of which way to take, asked of a child process.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "helpers.h"
#include "platform/driver.h"
#include "platform/internal.h"
#include "platform/platform.h"

namespace {

using plat::Box;
using plat::PresentPath;
using plat::RendererDescription;

struct PathCase {
  const char* what;
  RendererDescription renderer;
  PresentPath path;
};

class PresentPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(PresentPathTest, ChosenFromWhatTheRendererIs) {
  EXPECT_EQ(plat::choose_present_path(GetParam().renderer), GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(
    Renderers, PresentPathTest,
    ::testing::Values(
        PathCase{"llvmpipe", {"opengl", false, "llvmpipe (LLVM 15.0.6, 256 bits)"}, PresentPath::WindowSurface},
        PathCase{"llvmpipe_gles", {"opengles2", false, "llvmpipe (LLVM 19.1.7, 256 bits)"}, PresentPath::WindowSurface},
        PathCase{"zink_on_lavapipe", {"opengl", false, "zink Vulkan 1.3(llvmpipe (LLVM 15.0.6, 256 bits) (MESA_LLVMPIPE))"}, PresentPath::WindowSurface},
        PathCase{"softpipe", {"opengl", false, "softpipe"}, PresentPath::WindowSurface},
        PathCase{"openswr", {"opengl", false, "SWR (LLVM 12.0.1, 256 bits)"}, PresentPath::WindowSurface},
        PathCase{"classic_swrast", {"opengl", false, "Software Rasterizer"}, PresentPath::WindowSurface},
        PathCase{"sdl_software", {"software", true, ""}, PresentPath::WindowSurface},
        PathCase{"amd", {"opengl", false, "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)"}, PresentPath::Renderer},
        PathCase{"intel", {"opengl", false, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)"}, PresentPath::Renderer},
        PathCase{"nvidia", {"opengl", false, "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2"}, PresentPath::Renderer},
        PathCase{"virgl", {"opengl", false, "virgl (AMD Radeon RX 580)"}, PresentPath::Renderer},
        PathCase{"gl_unreadable", {"opengl", false, ""}, PresentPath::Renderer},
        // Only an OpenGL renderer's GL_RENDERER text is asked; another renderer stays.
        PathCase{"other_renderer", {"vulkan", false, "llvmpipe"}, PresentPath::Renderer}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.what); });

struct BoxCase {
  int w, h;
  Box box;
};

class LetterboxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(LetterboxTest, LargestCentredFourByThree) {
  const Box b = plat::letterbox(GetParam().w, GetParam().h);
  const Box want = GetParam().box;
  EXPECT_EQ(b.x, want.x);
  EXPECT_EQ(b.y, want.y);
  EXPECT_EQ(b.w, want.w);
  EXPECT_EQ(b.h, want.h);
}

// The boxes SDL's renderer gives the same window with an 800 x 600 logical size.
INSTANTIATE_TEST_SUITE_P(
    Windows, LetterboxTest,
    ::testing::Values(BoxCase{800, 600, {0, 0, 800, 600}}, BoxCase{1024, 768, {0, 0, 1024, 768}},
                      BoxCase{1280, 1024, {0, 32, 1280, 960}}, BoxCase{1920, 1080, {240, 0, 1440, 1080}},
                      BoxCase{1366, 768, {171, 0, 1024, 768}}, BoxCase{1280, 800, {107, 0, 1066, 800}},
                      BoxCase{3840, 2160, {480, 0, 2880, 2160}}, BoxCase{1080, 1920, {0, 555, 1080, 810}},
                      BoxCase{640, 480, {0, 0, 640, 480}}, BoxCase{1, 1, {0, 0, 1, 0}},
                      BoxCase{0, 0, {0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<BoxCase>& info) {
      return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
    });

// The live driver on SDL's dummy video driver, whose renderer is SDL's software one: the
// picture goes to the window's framebuffer, stretched to the window (1024 x 768, no bars).
void framebuffer_entry() {
  if (!init_graphics() || !init_audio() || !open_fullscreen(800, 600, 32, "Morvask 1.0.1")) std::_Exit(3);
  SDL_Window* window = SDL_GetWindowFromID(1);
  if (!window || SDL_GetRenderer(window)) std::_Exit(4);   // no renderer on the window
  uint32_t* px = plat::back_buffer();
  for (int y = 0; y < plat::kScreenH; ++y)
    for (int x = 0; x < plat::kScreenW; ++x) px[y * plat::kScreenW + x] = x < 400 ? 0xFF0000 : 0x0000FF;
  present_frame();
  SDL_Surface* s = SDL_GetWindowSurface(window);
  if (!s || s->w != 1024 || s->h != 768) std::_Exit(5);
  // Red or blue within the scaling's 2 levels.
  auto is = [&](int x, int y, int red, int blue) {
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(static_cast<const Uint32*>(s->pixels)[y * s->pitch / 4 + x], s->format, &r, &g, &b);
    return std::abs(r - red) <= 2 && g <= 2 && std::abs(b - blue) <= 2;
  };
  // Red to the left of the middle, blue to the right, out to the window's edges.
  const bool right = is(0, 0, 255, 0) && is(500, 384, 255, 0) && is(524, 384, 0, 255) && is(1023, 767, 0, 255);
  std::_Exit(right ? 0 : 6);
}

TEST(PresentTest, FrameReachesTheWindowFramebufferScaled) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_EXIT(driver::run_live(framebuffer_entry), ::testing::ExitedWithCode(0), "");
}

// ---- The renderer question -----------------------------------------------------------
// The question as the start-up asks it, with the probe's own child process, wait, kill and
// reaping; the tests give the child other work than asking the display, and choose the
// signal that ends it and the folder of graphics devices. Each case runs in a child
// process of the test's (the question and the probe's children belong to the process),
// which writes what went wrong to its standard error and exits with 1.

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::duration_cast;

// A question that ends within this of the time it may take has waited for nothing else.
constexpr milliseconds kNoBlocking{1000};
// Children's answers: soon after the start, a second after it, and after the question's time.
constexpr milliseconds kSoon{100};
constexpr milliseconds kAfterASecond{1000};
constexpr milliseconds kLate = plat::kPresentProbeWait + milliseconds(2000);
// A child that does not end at its end signal ends by itself this long after its start.
constexpr milliseconds kStubbornLife{6000};
constexpr int kStubbornSignal = SIGUSR1;
// The longest a child may take to be reaped after its end.
constexpr milliseconds kReapedWithin = kStubbornLife + milliseconds(4000);
// How often the asking thread is interrupted, and when the end is requested.
constexpr milliseconds kInterruptEvery{5};
constexpr milliseconds kEndRequestedAfter{300};
constexpr milliseconds kPoll{10};

// A child that answers `path` once `delay` has passed since its start.
template <const milliseconds& delay, PresentPath path>
void answer_after(int fd) {
  std::this_thread::sleep_for(delay);
  plat::send_present_answer(fd, path);
}
constexpr auto answer_window_surface_soon = answer_after<kSoon, PresentPath::WindowSurface>;
constexpr auto answer_renderer_soon = answer_after<kSoon, PresentPath::Renderer>;
constexpr auto answer_renderer_after_a_second = answer_after<kAfterASecond, PresentPath::Renderer>;
constexpr auto answer_window_surface_late = answer_after<kLate, PresentPath::WindowSurface>;
void never_answer(int) {
  for (;;) pause();
}
void end_without_answer(int) {}
void outlive_the_end_signal(int) {
  const auto end = Clock::now() + kStubbornLife;
  struct sigaction handled {};
  handled.sa_handler = [](int) {};
  sigaction(kStubbornSignal, &handled, nullptr);
  while (Clock::now() < end) std::this_thread::sleep_for(kPoll);
}

// The kernel's graphics devices as the test lays them out.
enum class Devices { no_folder, card_only, render_node };

std::string device_folder(const test::TempDir& dir, Devices devices) {
  if (devices == Devices::no_folder) return dir.file("missing");
  dir.write("card0", std::string());
  if (devices == Devices::render_node) dir.write("renderD128", std::string());
  return dir.str();
}

enum class Process { running, zombie, gone };

// A process reaped while its stat file is read fails the read (ESRCH): gone, as one whose
// file cannot be opened.
Process state_of(pid_t pid) {
  const int fd = open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Process::gone;
  char buf[512];
  const ssize_t n = read(fd, buf, sizeof buf);
  close(fd);
  const std::string stat(buf, n > 0 ? static_cast<size_t>(n) : 0);
  // The state follows the name, which is in parentheses and may hold any character.
  const size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos || name_end + 2 >= stat.size()) return Process::gone;
  return stat[name_end + 2] == 'Z' ? Process::zombie : Process::running;
}

// Whether the probe has reaped its child within `limit`: the child is gone from the process
// table (a zombie would stay there) and no longer this process's to wait for.
bool reaped_within(pid_t pid, milliseconds limit) {
  const auto until = Clock::now() + limit;
  while (state_of(pid) != Process::gone) {
    if (Clock::now() >= until) return false;
    std::this_thread::sleep_for(kPoll);
  }
  return waitpid(pid, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

// What a case found wrong, written out at its end.
struct Failures {
  std::string text;
  void expect(bool holds, const std::string& what) {
    if (!holds) text += what + "\n";
  }
  [[noreturn]] void exit() const {
    std::fputs(text.c_str(), stderr);
    std::_Exit(text.empty() ? 0 : 1);
  }
};

long long ms_between(Clock::time_point from, Clock::time_point to) {
  return duration_cast<milliseconds>(to - from).count();
}

struct QuestionCase {
  const char* what;
  void (*ask)(int answer_fd);
  int end_signal;
  Devices devices;
  milliseconds asked_after;   // the start-up's work between the child's start and the question
  PresentPath path;
  milliseconds at_least, at_most;   // from the child's start to the way chosen
};

class PresentQuestionTest : public ::testing::TestWithParam<QuestionCase> {};

TEST_P(PresentQuestionTest, WayChosenInTimeAndChildReaped) {
  const QuestionCase& c = GetParam();
  test::TempDir dir;
  const std::string folder = device_folder(dir, c.devices);
  EXPECT_EXIT(
      {
        Failures failures;
        const auto started = Clock::now();
        const pid_t child = plat::start_present_probe({c.ask, c.end_signal, folder});
        failures.expect(child > 0, "no child started");
        std::this_thread::sleep_for(c.asked_after);
        const PresentPath path = plat::present_path();
        const auto took = ms_between(started, Clock::now());
        const bool stubborn_alive = state_of(child) == Process::running;
        failures.expect(path == c.path, "the other way was chosen");
        failures.expect(took >= c.at_least.count() && took <= c.at_most.count(),
                        "chosen " + std::to_string(took) + " ms after the start");
        if (c.end_signal == kStubbornSignal)
          failures.expect(stubborn_alive, "the child had ended when the way was chosen");
        failures.expect(reaped_within(child, kReapedWithin), "the child was not reaped");
        failures.exit();
      },
      ::testing::ExitedWithCode(0), "");
}

constexpr milliseconds kNow{0};
constexpr milliseconds kWait = plat::kPresentProbeWait;

INSTANTIATE_TEST_SUITE_P(
    Children, PresentQuestionTest,
    ::testing::Values(
        // An answer in time is the way, whatever the devices say.
        QuestionCase{"answers_window_surface", answer_window_surface_soon, SIGKILL, Devices::render_node,
                     kNow, PresentPath::WindowSurface, kNow, kSoon + kNoBlocking},
        QuestionCase{"answers_renderer", answer_renderer_soon, SIGKILL, Devices::no_folder, kNow,
                     PresentPath::Renderer, kNow, kSoon + kNoBlocking},
        // Asked only after the question's time, an answer given before it still counts.
        QuestionCase{"answered_before_asked_late", answer_renderer_soon, SIGKILL, Devices::card_only,
                     kWait + kSoon, PresentPath::Renderer, kWait, kWait + kSoon + kNoBlocking},
        // Too late: the devices decide, by the time counted from the child's start (the
        // question asked two seconds into it).
        QuestionCase{"answers_late_render_node", answer_window_surface_late, SIGKILL, Devices::render_node,
                     kWait - kAfterASecond, PresentPath::Renderer, kWait, kWait + kNoBlocking},
        QuestionCase{"never_answers_card_only", never_answer, SIGKILL, Devices::card_only, kNow,
                     PresentPath::WindowSurface, kWait, kWait + kNoBlocking},
        QuestionCase{"never_answers_no_devices", never_answer, SIGKILL, Devices::no_folder, kNow,
                     PresentPath::WindowSurface, kWait, kWait + kNoBlocking},
        // An end without an answer is not waited out.
        QuestionCase{"ends_without_answer", end_without_answer, SIGKILL, Devices::render_node, kNow,
                     PresentPath::Renderer, kNow, kNoBlocking},
        // Its end signal does not end it: the question does not wait for it, the reaping
        // comes when it ends by itself.
        QuestionCase{"lives_on_after_its_kill", outlive_the_end_signal, kStubbornSignal,
                     Devices::card_only, kNow, PresentPath::WindowSurface, kWait, kWait + kNoBlocking}),
    [](const ::testing::TestParamInfo<QuestionCase>& info) { return std::string(info.param.what); });

// What happens to the asking thread while it waits: signals that interrupt it, and an end
// request set elsewhere (as a signal handler on another thread sets it).
enum class Disturbance { interruptions, end_request };

struct WaitCase {
  const char* what;
  Disturbance disturbance;
  void (*ask)(int answer_fd);
  PresentPath path;
  milliseconds at_least, at_most;
};

class PresentWaitTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(PresentWaitTest, WaitEndsOnlyByAnswerDeadlineOrEndRequest) {
  const WaitCase& c = GetParam();
  test::TempDir dir;
  const std::string folder = device_folder(dir, Devices::card_only);
  EXPECT_EXIT(
      {
        Failures failures;
        const auto started = Clock::now();
        const pid_t child = plat::start_present_probe({c.ask, SIGKILL, folder});
        struct sigaction interrupt {};
        interrupt.sa_handler = [](int) {};   // no SA_RESTART: a waiting call fails with EINTR
        sigaction(SIGUSR2, &interrupt, nullptr);
        std::atomic<bool> asked{false};
        const pthread_t asker = pthread_self();
        std::thread disturber([&] {
          if (c.disturbance == Disturbance::end_request) {
            std::this_thread::sleep_for(kEndRequestedAfter);
            plat::end_requested = true;
            return;
          }
          while (!asked) {
            pthread_kill(asker, SIGUSR2);
            std::this_thread::sleep_for(kInterruptEvery);
          }
        });
        const PresentPath path = plat::present_path();
        const auto took = ms_between(started, Clock::now());
        asked = true;
        disturber.join();
        failures.expect(path == c.path, "the other way was chosen");
        failures.expect(took >= c.at_least.count() && took <= c.at_most.count(),
                        "chosen " + std::to_string(took) + " ms after the start");
        failures.expect(reaped_within(child, kReapedWithin), "the child was not reaped");
        failures.exit();
      },
      ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Disturbances, PresentWaitTest,
    ::testing::Values(
        WaitCase{"interrupted_until_the_answer", Disturbance::interruptions, answer_renderer_after_a_second,
                 PresentPath::Renderer, kAfterASecond, kAfterASecond + kNoBlocking},
        WaitCase{"end_requested", Disturbance::end_request, never_answer, PresentPath::WindowSurface,
                 kEndRequestedAfter, kEndRequestedAfter + kNoBlocking}),
    [](const ::testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.what); });

// A game that ends, however it ends, takes its unanswered child with it: the child, left to
// this process (a subreaper), is found killed with SIGKILL. The game ends once the child is
// at its work (a game gone before that leaves the child to end itself).
int working_fd = -1;   // the child writes a byte here when at its work

void say_working_then_never_answer(int fd) {
  const char working = 1;
  (void)!write(working_fd, &working, 1);
  never_answer(fd);
}

TEST(PresentQuestion, ChildEndsWithTheGame) {
  EXPECT_EXIT(
      {
        Failures failures;
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        int fds[2];
        int working[2];
        if (pipe(fds) != 0 || pipe(working) != 0) std::_Exit(2);
        working_fd = working[1];
        const pid_t game = fork();
        if (game == 0) {
          const pid_t child = plat::start_present_probe({say_working_then_never_answer});
          char byte = 0;
          if (read(working[0], &byte, 1) != 1) std::_Exit(2);
          (void)!write(fds[1], &child, sizeof child);
          std::_Exit(0);
        }
        pid_t child = -1;
        failures.expect(read(fds[0], &child, sizeof child) == sizeof child && child > 0, "no child started");
        waitpid(game, nullptr, 0);
        int status = 0;
        const auto until = Clock::now() + kNoBlocking;
        pid_t ended = 0;
        while ((ended = waitpid(child, &status, WNOHANG)) == 0 && Clock::now() < until)
          std::this_thread::sleep_for(kPoll);
        failures.expect(ended == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL,
                        "the child did not end with the game");
        if (ended != child) kill(child, SIGKILL);
        failures.exit();
      },
      ::testing::ExitedWithCode(0), "");
}

// The display opened by the live driver on SDL's offscreen video driver, which (with
// Mesa's EGL) gives a real OpenGL renderer on the software rasteriser, as a machine without
// a graphics card has it: a renderer made in the game's process maps OpenGL's libraries and
// the rasteriser into it. Without the child's answer the game makes none on the window's
// framebuffer way; with a render node it takes the renderer, as a graphics card's machine.
struct DisplayCase {
  const char* what;
  void (*ask)(int answer_fd);
  Devices devices;
  bool renderer;   // the window has a renderer (else it shows its framebuffer)
};

// Libraries of OpenGL and its drivers, as their names appear in /proc/self/maps.
constexpr std::string_view kOpenGlMaps[] = {"/libGL", "/libEGL", "_dri.so", "libgallium", "llvmpipe", "swrast"};

bool opengl_mapped() {
  std::ifstream in("/proc/self/maps");
  for (std::string line; std::getline(in, line);)
    for (std::string_view name : kOpenGlMaps)
      if (line.find(name) != std::string::npos) return true;
  return false;
}

bool renderer_expected = false;

void display_entry() {
  Failures failures;
  if (!init_graphics() || !init_audio() || !open_fullscreen(800, 600, 32, "Morvask 1.0.1")) std::_Exit(3);
  SDL_Window* window = SDL_GetWindowFromID(1);
  failures.expect(window != nullptr, "no window");
  const bool renderer = window && SDL_GetRenderer(window) != nullptr;
  failures.expect(renderer == renderer_expected, renderer ? "a renderer on the window" : "no renderer on the window");
  if (!renderer) failures.expect(!opengl_mapped(), "OpenGL mapped into the game's process");
  // The check's own check: an OpenGL renderer on the window shows in the maps.
  SDL_RendererInfo info{};
  if (renderer && SDL_GetRendererInfo(SDL_GetRenderer(window), &info) == 0)
    failures.expect(opengl_mapped() == (std::string_view(info.name).substr(0, 6) == "opengl"),
                    std::string("the maps do not tell the ") + info.name + " renderer");
  present_frame();
  failures.exit();
}

class PresentDisplayTest : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(PresentDisplayTest, OpenGlOnlyOnTheRendererWay) {
  const DisplayCase& c = GetParam();
  test::TempDir dir;
  const std::string folder = device_folder(dir, c.devices);
  EXPECT_EXIT(
      {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        renderer_expected = c.renderer;
        // Started here, the question is the one the display's opening awaits.
        plat::start_present_probe({c.ask, SIGKILL, folder});
        driver::run_live(display_entry);
      },
      ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Offscreen, PresentDisplayTest,
    ::testing::Values(DisplayCase{"unanswered_no_render_node", end_without_answer, Devices::card_only, false},
                      DisplayCase{"unanswered_render_node", end_without_answer, Devices::render_node, true},
                      // The display's own answer (the rasteriser, or SDL's software
                      // renderer) over the render node's guess.
                      DisplayCase{"answered_by_the_display", plat::ask_display, Devices::render_node, false}),
    [](const ::testing::TestParamInfo<DisplayCase>& info) { return std::string(info.param.what); });

}  // namespace
