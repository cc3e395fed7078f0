// How the live window shows the back buffer. A graphics card's renderer stretches the
// 800 x 600 picture to the letterbox itself, as it always has. Where the only OpenGL is a
// software rasteriser, that renderer would spend most of a processor uploading and
// filtering the picture with its threads; there the picture is scaled once, on the main
// thread (libyuv's bilinear scaling, which writes about as fast as a plain copy), straight
// into the window's own framebuffer, and only the letterbox is sent.
#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>
#include <dirent.h>
#include <fcntl.h>
#include <libyuv/scale_argb.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/internal.h"

namespace plat {

namespace {
// GL_RENDERER names of the software rasterisers: Mesa's llvmpipe (also under zink and
// lavapipe), softpipe, the OpenSWR rasteriser, Mesa's classic and Xlib drivers.
constexpr std::array<std::string_view, 6> kSoftwareRasterisers = {
    "llvmpipe", "softpipe", "swr", "software rasterizer", "mesa x11", "swrast",
};

bool contains_without_case(std::string_view text, std::string_view word) {
  return std::search(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         }) != text.end();
}
}  // namespace

bool names_software_rasteriser(std::string_view gl_renderer) {
  return std::any_of(kSoftwareRasterisers.begin(), kSoftwareRasterisers.end(),
                     [&](std::string_view w) { return contains_without_case(gl_renderer, w); });
}

PresentPath choose_present_path(const RendererDescription& r) {
  if (r.software_flag || r.name == "software") return PresentPath::WindowSurface;
  const bool gl = r.name.rfind("opengl", 0) == 0;
  if (gl && names_software_rasteriser(r.gl_renderer)) return PresentPath::WindowSurface;
  return PresentPath::Renderer;
}

Box letterbox(int w, int h) {
  if (w <= 0 || h <= 0) return {0, 0, 0, 0};
  // The widest 4:3 box the window holds, centred: bars above and below a window wider
  // than 4:3 is tall, at the sides of a narrower one.
  if (int64_t{kScreenW} * h > int64_t{kScreenH} * w) {
    const int bh = static_cast<int>(int64_t{kScreenH} * w / kScreenW);
    return {0, (h - bh) / 2, w, bh};
  }
  const int bw = static_cast<int>(int64_t{kScreenW} * h / kScreenH);
  return {(w - bw) / 2, 0, bw, h};
}

SDL_Renderer* create_renderer(SDL_Window* window) {
  SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  return r;
}

RendererDescription describe_renderer(SDL_Renderer* r) {
  RendererDescription d;
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(r, &info) != 0) return d;
  d.name = info.name ? info.name : "";
  d.software_flag = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  // An OpenGL renderer leaves its context current.
  if (d.name.rfind("opengl", 0) == 0 && SDL_GL_GetCurrentContext()) {
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    if (auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")))
      if (const GLubyte* text = get(GL_RENDERER)) d.gl_renderer = reinterpret_cast<const char*>(text);
  }
  return d;
}

// The renderer's description is asked for in a child process: a software rasteriser,
// once loaded, keeps about 80 MB of the game's memory (and eight threads, and a tenth of a
// second to start) even when the game then does not draw with it. The child is made while
// the game has no other thread and has not opened the display, so it shares no connection
// and no lock with the game; it answers with one byte on a pipe and ends.
//
// A loaded machine may take longer than the start-up can wait, and a child stuck in the
// kernel may not even end when killed. So the game never waits for the child's end: a
// thread of its own, started with the child, reaps it whenever it ends, and the child is
// killed by the kernel when the game goes. (A grandchild would need no reaping, but the
// kernel's kill at the game's end follows only a child's own parent, and a process id
// that is not the game's own could be another process's by the time it is signalled.)
// The answer is awaited until kPresentProbeWait after the child's start; without it the
// game does not ask a renderer itself (that would load the very rasteriser the child was
// there to keep out), it goes by the kernel's graphics devices: a render node means a
// graphics card.
namespace {
constexpr char kAnswerRenderer = 'R', kAnswerWindowSurface = 'W';
}  // namespace

void send_present_answer(int answer_fd, PresentPath path) {
  const char answer = path == PresentPath::WindowSurface ? kAnswerWindowSurface : kAnswerRenderer;
  (void)!write(answer_fd, &answer, 1);
}

void ask_display(int answer_fd) {
  // No renderer at all: no answer.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
    if (SDL_Window* w = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN))
      if (SDL_Renderer* r = create_renderer(w))
        send_present_answer(answer_fd, choose_present_path(describe_renderer(r)));
}

namespace {
// The waits for the answer are this short, so that an end request (set by a signal that
// may have gone to any thread) is seen within one of them.
constexpr int kProbeSliceMs = 20;
// The render nodes among the kernel's graphics devices: one per graphics card.
constexpr std::string_view kRenderNodePrefix = "renderD";
using Clock = std::chrono::steady_clock;

// A probe child, shared by the main thread, which may still signal it, and the thread that
// reaps it: no signal goes to its process id once that is reaped (and free for another).
struct ProbeChild {
  explicit ProbeChild(pid_t p) : pid(p) {}
  const pid_t pid;
  std::mutex mutex;
  bool reaped = false;   // guarded by mutex
};

// The question under way.
struct Question {
  std::shared_ptr<ProbeChild> child;
  int fd = -1;
  Clock::time_point deadline;
  int end_signal = SIGKILL;
};
Question question;
std::string device_folder = PresentProbe{}.device_folder;

[[noreturn]] void run_child(void (*ask)(int), int answer_fd, pid_t game) {
  // Killed when the thread that made it ends: the game's main thread, which ends with the
  // game. A game gone before this line has left the child to another parent already.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != game) _exit(0);
  ask(answer_fd);
  _exit(0);   // the display server frees the child's window with its connection
}

// Waits for the child's end without taking it (so its process id stays its own while the
// main thread may signal it), then takes it.
void reap(std::shared_ptr<ProbeChild> child) {
  pthread_setname_np(pthread_self(), "probe-reaper");
  siginfo_t info{};
  int ended;
  while ((ended = waitid(P_PID, child->pid, &info, WEXITED | WNOWAIT)) != 0 && errno == EINTR) {
  }
  std::lock_guard<std::mutex> lock(child->mutex);
  if (ended == 0)
    while (waitpid(child->pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  child->reaped = true;
}

void end_child(ProbeChild& child, int signal) {
  std::lock_guard<std::mutex> lock(child.mutex);
  if (!child.reaped) kill(child.pid, signal);
}

std::optional<PresentPath> path_of_answer(char answer) {
  if (answer == kAnswerWindowSurface) return PresentPath::WindowSurface;
  if (answer == kAnswerRenderer) return PresentPath::Renderer;
  return std::nullopt;
}

// The child's answer, if it gives one before the deadline (or before an end request); a
// child that has not answered by then is sent its end signal and left to its reaper.
std::optional<PresentPath> probe_answer() {
  if (!question.child) return std::nullopt;
  char answer = 0;
  pollfd ready{question.fd, POLLIN, 0};
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(question.deadline - Clock::now()).count();
    // An answer already there is taken even after the deadline.
    const int slice = end_requested ? 0 : static_cast<int>(std::clamp<decltype(left)>(left, 0, kProbeSliceMs));
    const int events = poll(&ready, 1, slice);
    if (events > 0) {
      if (read(question.fd, &answer, 1) < 0 && errno == EINTR) continue;
      break;   // the answer, or the child's end without one
    }
    if (events < 0 && errno != EINTR) break;
    if (end_requested || left <= 0) break;
  }
  const std::optional<PresentPath> path = path_of_answer(answer);
  if (!path) end_child(*question.child, question.end_signal);
  close(question.fd);
  question = {};
  return path;
}

bool has_render_node(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  bool found = false;
  while (const dirent* entry = readdir(dir))
    if (std::string_view(entry->d_name).substr(0, kRenderNodePrefix.size()) == kRenderNodePrefix) found = true;
  closedir(dir);
  return found;
}
}  // namespace

pid_t start_present_probe(const PresentProbe& probe) {
  if (question.child) return question.child->pid;
  device_folder = probe.device_folder;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  const pid_t game = getpid();
  const Clock::time_point started = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    run_child(probe.ask, fds[1], game);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return -1;
  }
  auto child = std::make_shared<ProbeChild>(pid);
  try {
    std::thread(reap, child).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the child's end stays unreaped (an entry in the process table)
    // until the game ends.
  }
  question = Question{std::move(child), fds[0], started + kPresentProbeWait, probe.end_signal};
  return pid;
}

PresentPath present_path() {
  if (const std::optional<PresentPath> answer = probe_answer()) return *answer;
  return has_render_node(device_folder) ? PresentPath::Renderer : PresentPath::WindowSurface;
}

namespace {
// Set when the window's pixels outside the letterbox may not be black: a new or resized
// framebuffer, or a window shown or uncovered again (the display keeps no copy of it).
bool whole_window_stale = true;
int framebuffer_w = 0, framebuffer_h = 0;
// The picture scaled, for a framebuffer of a format that the scaling does not write.
std::vector<uint32_t> converted;

// Whether the framebuffer's pixels have the back buffer's layout (blue, green, red and
// an unused or alpha byte, in that order in memory).
bool back_buffer_layout(Uint32 sdl_format) {
  return sdl_format == SDL_PIXELFORMAT_RGB888 || sdl_format == SDL_PIXELFORMAT_ARGB8888;
}

// Scales the 800 x 600 picture to w x h pixels of the back buffer's layout at dst,
// bilinear like the renderer's stretch and the same to the eye. (Its weights of two
// neighbouring columns add up to 127/128, so a colour level comes out up to 2 of 255
// darker, and its rows lie a fraction of a pixel from the renderer's.)
void scale_picture(const uint32_t* pixels, void* dst, int pitch, int w, int h) {
  libyuv::ARGBScale(reinterpret_cast<const uint8_t*>(pixels), kScreenW * 4, kScreenW, kScreenH,
                    static_cast<uint8_t*>(dst), pitch, w, h, libyuv::kFilterBilinear);
}

void paint_black(SDL_Surface* s) { SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0)); }
}  // namespace

bool window_surface_open(SDL_Window* window) {
  // The framebuffer of the window itself, not one that SDL would put on a renderer.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_GetWindowSurface(window) != nullptr;
}

void window_surface_clear(SDL_Window* window) {
  SDL_Surface* s = SDL_GetWindowSurface(window);
  if (!s) return;
  paint_black(s);
  SDL_UpdateWindowSurface(window);
}

void window_surface_stale() { whole_window_stale = true; }

void window_surface_present(SDL_Window* window, const uint32_t* pixels) {
  SDL_Surface* s = SDL_GetWindowSurface(window);
  if (!s) return;
  if (s->w != framebuffer_w || s->h != framebuffer_h) {
    framebuffer_w = s->w;
    framebuffer_h = s->h;
    whole_window_stale = true;
  }
  const Box box = letterbox(s->w, s->h);
  if (box.w <= 0 || box.h <= 0) return;
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
  if (whole_window_stale) paint_black(s);
  auto* dst = static_cast<uint8_t*>(s->pixels) + box.y * s->pitch + box.x * s->format->BytesPerPixel;
  if (back_buffer_layout(s->format->format)) {
    scale_picture(pixels, dst, s->pitch, box.w, box.h);
  } else {
    converted.resize(static_cast<size_t>(box.w) * box.h);
    scale_picture(pixels, converted.data(), box.w * 4, box.w, box.h);
    SDL_ConvertPixels(box.w, box.h, SDL_PIXELFORMAT_RGB888, converted.data(), box.w * 4,
                      s->format->format, dst, s->pitch);
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  if (whole_window_stale) {
    SDL_UpdateWindowSurface(window);
    whole_window_stale = false;
  } else {
    const SDL_Rect r{box.x, box.y, box.w, box.h};
    SDL_UpdateWindowSurfaceRects(window, &r, 1);
  }
}

}  // namespace plat
