// How the live window shows the back buffer. A graphics card's renderer stretches the
// 800 x 600 picture to the letterbox itself, as it always has. Where the only OpenGL is a
// software rasteriser, that renderer would spend most of a processor uploading and
// filtering the picture with its threads; there the picture is scaled once, on the main
// thread (libyuv's bilinear scaling, which writes about as fast as a plain copy), straight
// into the window's own framebuffer, and only the letterbox is sent.
#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>
#include <fcntl.h>
#include <libyuv/scale_argb.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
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

namespace {
// The renderer's description is asked for in a child process: a software rasteriser,
// once loaded, keeps about 80 MB of the game's memory (and takes a tenth of a second to
// start) even when the game then does not draw with it. The child is made while the game
// has no other thread and has not opened the display, so it shares no connection and no
// lock with the game; it answers with one byte on a pipe and ends.
constexpr char kAnswerRenderer = 'R', kAnswerWindowSurface = 'W';
// How long the display's opening waits for the answer (it normally has it already).
constexpr int kProbeWaitMs = 3000;
pid_t probe_pid = -1;
int probe_fd = -1;

[[noreturn]] void answer_probe(int fd) {
  char answer = 0;   // no renderer at all: no answer
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
    if (SDL_Window* w = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN))
      if (SDL_Renderer* r = create_renderer(w))
        answer = choose_present_path(describe_renderer(r)) == PresentPath::WindowSurface
                     ? kAnswerWindowSurface
                     : kAnswerRenderer;
  if (answer) (void)!write(fd, &answer, 1);
  _exit(0);   // the display server frees the child's window with its connection
}
}  // namespace

void start_present_probe() {
  if (probe_pid > 0) return;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    answer_probe(fds[1]);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return;
  }
  probe_pid = pid;
  probe_fd = fds[0];
}

std::optional<PresentPath> present_probe_answer() {
  if (probe_pid <= 0) return std::nullopt;
  pollfd ready{probe_fd, POLLIN, 0};
  char answer = 0;
  if (poll(&ready, 1, kProbeWaitMs) == 1 && read(probe_fd, &answer, 1) != 1) answer = 0;
  if (!answer) kill(probe_pid, SIGKILL);
  while (waitpid(probe_pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  close(probe_fd);
  probe_pid = probe_fd = -1;
  if (answer == kAnswerWindowSurface) return PresentPath::WindowSurface;
  if (answer == kAnswerRenderer) return PresentPath::Renderer;
  return std::nullopt;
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
