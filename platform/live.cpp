// The live driver: a full-screen desktop window showing the 800 x 600 back buffer
// letterboxed, the real keyboard and mouse, and SDL_mixer with one channel per sound.
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <random>

#include "platform/internal.h"

namespace plat {

namespace {
SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
bool video_up = false;
bool audio_up = false;
std::atomic<bool> mixer_open{false};
int mix_rate = 0, mix_channels = 0;
uint16_t mix_format = 0;
constexpr int kMixChannels = 256;

using Clock = std::chrono::steady_clock;
Clock::time_point last_frame{};
Clock::time_point next_beat{};
bool have_last_frame = false;

// Key presses seen by the event pump since the last poll, so that a tap shorter than a
// frame is still seen held once.
bool pressed_since_poll[256] = {};
int motion_x = 0, motion_y = 0;
bool clicked_since_poll = false;

int code_of(SDL_Scancode sc) {
  switch (sc) {
    case SDL_SCANCODE_ESCAPE: return KEY_ESCAPE;
    case SDL_SCANCODE_P: return KEY_P;
    case SDL_SCANCODE_RETURN: return KEY_RETURN;
    case SDL_SCANCODE_LCTRL: return KEY_LCTRL;
    case SDL_SCANCODE_LSHIFT: return KEY_LSHIFT;
    case SDL_SCANCODE_SPACE: return KEY_SPACE;
    case SDL_SCANCODE_UP: return KEY_UP;
    case SDL_SCANCODE_LEFT: return KEY_LEFT;
    case SDL_SCANCODE_RIGHT: return KEY_RIGHT;
    case SDL_SCANCODE_DOWN: return KEY_DOWN;
    default: return 0;
  }
}

constexpr SDL_Scancode kMapped[] = {
    SDL_SCANCODE_ESCAPE, SDL_SCANCODE_P,    SDL_SCANCODE_RETURN, SDL_SCANCODE_LCTRL,
    SDL_SCANCODE_LSHIFT, SDL_SCANCODE_SPACE, SDL_SCANCODE_UP,    SDL_SCANCODE_LEFT,
    SDL_SCANCODE_RIGHT,  SDL_SCANCODE_DOWN,
};

bool create_texture() {
  if (texture) SDL_DestroyTexture(texture);
  texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                              kScreenW, kScreenH);
  return texture != nullptr;
}

// The window's framebuffer holds the only copy of its pixels: whatever uncovers, shows or
// resizes the window has them painted whole at the next frame.
void note_window_event(Uint8 event) {
  switch (event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      window_surface_stale();
      break;
    default:
      break;
  }
}

void handle_event(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
      if (int c = code_of(e.key.keysym.scancode)) pressed_since_poll[c] = true;
      break;
    case SDL_MOUSEMOTION:
      motion_x += e.motion.xrel;
      motion_y += e.motion.yrel;
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT) clicked_since_poll = true;
      break;
    case SDL_WINDOWEVENT:
      if (!renderer) note_window_event(e.window.event);
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      // The back buffer lives in our memory; only the streaming texture is rebuilt.
      if (renderer) create_texture();
      break;
    case SDL_QUIT:
      // Closed from outside (the window manager): the one end path, as if the game had
      // ended itself.
      end_process();
    default:
      break;
  }
}

// The window was destroyed from outside (see display_connection.cpp): the one end path,
// as for a close request.
void end_if_window_lost() {
  if (display_window_lost()) end_process();
}

void pump_events() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle_event(e);
  end_if_window_lost();
}

// The main thread's timer slack: how late the system may end its sleeps on purpose to
// wake it together with other work (50 us unless set). The frames' waits end on the
// clock instead.
constexpr unsigned long kTimerSlackNs = 1000;

// Sleeps until the clock has passed `deadline`, woken by the clock at that time.
void sleep_past(Clock::time_point deadline) {
  for (auto left = deadline - Clock::now(); left >= Clock::duration::zero();
       left = deadline - Clock::now()) {
    timespec at{};
    clock_gettime(CLOCK_MONOTONIC, &at);
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count() + 1 + at.tv_nsec;
    at.tv_sec += static_cast<time_t>(ns / 1000000000);
    at.tv_nsec = static_cast<long>(ns % 1000000000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
  }
}

// Waits, without keeping a processor busy, until the clock has passed `deadline`:
// waiting for events (handled as they come) while more than a couple of milliseconds
// are left, then sleeping.
void wait_until_after(Clock::time_point deadline) {
  using std::chrono::milliseconds;
  for (;;) {
    const auto left = deadline - Clock::now();
    if (left < milliseconds(2)) break;
    SDL_Event e;
    const auto wait = std::chrono::duration_cast<milliseconds>(left) - milliseconds(1);
    if (SDL_WaitEventTimeout(&e, static_cast<int>(wait.count()))) handle_event(e);
    end_if_window_lost();
  }
  sleep_past(deadline);
}

void wait_for_pacing() {
  // At most frame_cap frames per second: frames keep to a beat of 1/cap s, and more
  // than 1/(cap + 1) s lies between any two (1/61 s for the cap of 60), so a frame that
  // came late is followed by a shorter gap, not by a slower game. A frame more than a
  // beat late starts the beat anew.
  if (frame_cap <= 0) return;
  auto seconds = [](double s) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
  };
  const auto beat = seconds(1.0 / frame_cap), min_gap = seconds(1.0 / (frame_cap + 1));
  if (have_last_frame) {
    next_beat += beat;
    if (next_beat < Clock::now() - beat) next_beat = Clock::now();
    wait_until_after(std::max(next_beat, last_frame + min_gap));
  }
  last_frame = Clock::now();
  if (!have_last_frame) next_beat = last_frame;
  have_last_frame = true;
}

// A graphics card's renderer, as it always was; the window's framebuffer instead of a
// renderer that would draw with the processor (and a renderer again if the window has
// no framebuffer).
bool open_presenting() {
  const PresentPath path = present_path();
  end_if_requested();   // the wait for the answer stops at an end request
  if (path == PresentPath::WindowSurface && window_surface_open(window)) return true;
  renderer = create_renderer(window);
  if (!renderer) return false;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_RenderSetLogicalSize(renderer, kScreenW, kScreenH);
  if (!create_texture()) return false;
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  return true;
}

// The back buffer to the window, the one way or the other.
void show_picture() {
  if (!renderer) {
    window_surface_present(window, back_buffer_pixels());
    return;
  }
  if (!texture) return;
  SDL_UpdateTexture(texture, nullptr, back_buffer_pixels(), kScreenW * 4);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  SDL_RenderPresent(renderer);   // in step with the vertical blank (vsync)
}
}  // namespace

int live_init_graphics() {
  if (!video_up) {
    start_present_probe();
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "1");
    video_up = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  }
  return video_up ? 1 : 0;
}

// The mixer is opened and closed on the main thread, but loader threads call into it as
// well (a sound loaded anew stops its channel, and the sound it replaces frees its
// chunk). Every call into SDL_mixer holds mixer_mutex and looks first whether the mixer
// is open, so a call either ends before the end path closes the device or finds it
// closed and does nothing. It is held around the mixer's own short calls only, never
// around a decode; the mixer's thread never takes it.
namespace {
std::mutex mixer_mutex;   // guards the mixer's state and mixer_open's changes

bool valid_channel(int n) { return n >= 0 && n < kMixChannels; }
}  // namespace

int live_init_audio() {
  if (!audio_up) audio_up = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (!audio_up) return 0;
  std::lock_guard<std::mutex> lock(mixer_mutex);
  if (!mixer_open) {
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) return 0;
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    mix_rate = freq;
    mix_channels = channels;
    mix_format = format;
    Mix_AllocateChannels(kMixChannels);
    mixer_open = true;
  }
  return 1;
}

bool live_audio_open() {
  std::lock_guard<std::mutex> lock(mixer_mutex);
  return mixer_open;
}

void live_audio_spec(int& rate, int& channels, uint16_t& format) {
  rate = mix_rate;
  channels = mix_channels;
  format = mix_format;
}

int live_open_display(const std::string& title) {
  if (!video_up && !live_init_graphics()) return 0;
  if (window) return 1;
  std::string utf8 = latin1_to_utf8(title);
  // The window manager maps a new window before it takes it to the full screen, and does
  // that only when the events are next read (at the first frame, after the start-up's
  // loads). Made borderless at the desktop's size, hidden, and shown black with its
  // events read at once, the window shows no framed 800 x 600 window in between.
  SDL_DisplayMode desktop{};
  if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) desktop.w = kScreenW, desktop.h = kScreenH;
  window = SDL_CreateWindow(utf8.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, desktop.w,
                            desktop.h, SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
  if (!window) return 0;
  if (!open_presenting()) {
    if (renderer) SDL_DestroyRenderer(renderer);
    renderer = nullptr;
    SDL_DestroyWindow(window);
    window = nullptr;
    return 0;
  }
  watch_display_connection(window);
  SDL_ShowWindow(window);
  SDL_PumpEvents();
  if (!renderer) window_surface_clear(window);
  SDL_ShowCursor(SDL_DISABLE);
  SDL_SetRelativeMouseMode(SDL_TRUE);
  return 1;
}

void live_present() {
  if (!on_main_thread()) return;
  if (end_requested) end_process();
  pump_events();
  // A minimised or hidden window is not presented to (a swap in step with the vertical
  // blank may then wait indefinitely); the game runs on, paced by the clock below, and
  // draws nothing while nobody can see it. The frame in which it shows again was not
  // drawn: it keeps the last picture one frame longer.
  const bool visible =
      window && !(SDL_GetWindowFlags(window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN));
  const bool drawn = !frames_unseen;
  frames_unseen = !visible;
  if (visible && drawn) show_picture();
  wait_for_pacing();
  if (end_requested) end_process();
}

void live_show_error_box(const std::string& title, const std::string& text) {
  std::string t = latin1_to_utf8(title), m = latin1_to_utf8(text);
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, t.c_str(), m.c_str(), window) != 0)
    std::fprintf(stderr, "%s: %s\n", t.c_str(), m.c_str());
}

void live_poll_keyboard(bool* keys) {
  if (on_main_thread()) pump_events();
  const Uint8* state = SDL_GetKeyboardState(nullptr);
  for (SDL_Scancode sc : kMapped) {
    int c = code_of(sc);
    keys[c] = (state && state[sc]) || pressed_since_poll[c];
    pressed_since_poll[c] = false;
  }
}

void live_poll_mouse(int& x, int& y, bool& button) {
  if (on_main_thread()) pump_events();
  x += motion_x;
  y += motion_y;
  motion_x = motion_y = 0;
  button = (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) != 0 || clicked_since_poll;
  clicked_since_poll = false;
}

namespace {
// A halted sound goes quiet along a short ramp instead of being cut off mid-wave (a cut
// clicks). The ramp runs as an effect on the sound's own channel, which then plays
// silence until it expires. For the game the sound has stopped at once: a start ends the
// ramp and plays the sound from its beginning. A sound of which nothing has been mixed
// yet (halted in the frame that started it) simply stops.
constexpr int kHaltRampMs = 5;
// When a halted channel ends: well after the mixer's next buffer, which runs the whole
// ramp (the mixer looks at the expiry before it mixes a buffer).
constexpr int kHaltedChannelEndsMs = 250;

// Per channel, guarded by mixer_mutex: the number of its latest start.
std::array<uint32_t, kMixChannels> starts{};
// Per channel: the latest start of which the mixer has mixed samples.
std::array<std::atomic<uint32_t>, kMixChannels> heard{};
// Per channel: a ramp is registered on it.
std::array<std::atomic<bool>, kMixChannels> ramping{};

void* start_token(uint32_t start) { return reinterpret_cast<void*>(static_cast<uintptr_t>(start)); }

void heard_effect(int channel, void*, int, void* start) {
  heard[channel].store(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(start)), std::memory_order_relaxed);
}

struct HaltRamp {
  int channel = 0;
  int frames_left = 0;   // of the ramp
  int frames = 0;
  int volume_at_halt = 0;
};

// Scales the channel's samples down along the ramp, then writes silence. The mixer
// applies the channel's volume as it is now to what this leaves: the ramp keeps the
// loudness of the moment of the halt, also when the game sets the volume anew at once.
void halt_ramp_effect(int channel, void* stream, int len, void* arg) {
  auto* ramp = static_cast<HaltRamp*>(arg);
  auto* samples = static_cast<int16_t*>(stream);
  const int per_frame = std::max(mix_channels, 1);
  const int count = len / static_cast<int>(sizeof(int16_t));
  const int volume_now = Mix_Volume(channel, -1);
  const float scale = volume_now > 0 ? static_cast<float>(ramp->volume_at_halt) /
                                           (static_cast<float>(volume_now) * static_cast<float>(ramp->frames))
                                     : 0.0f;
  for (int i = 0; i < count; i += per_frame) {
    const float gain = ramp->frames_left > 0 ? scale * static_cast<float>(ramp->frames_left--) : 0.0f;
    for (int c = i; c < i + per_frame && c < count; ++c)
      samples[c] = static_cast<int16_t>(std::clamp(samples[c] * gain, -32768.0f, 32767.0f));
  }
}

void halt_ramp_done(int, void* arg) {
  auto* ramp = static_cast<HaltRamp*>(arg);
  ramping[ramp->channel] = false;
  delete ramp;
}
}  // namespace

bool live_sound_start(int n, Mix_Chunk* chunk, int loops, void (*effect)(int, void*, int, void*),
                      void (*done)(int, void*), void* arg) {
  std::lock_guard<std::mutex> lock(mixer_mutex);
  if (mixer_open && valid_channel(n) && chunk) {
    // Ends what the channel played and every effect on it (a ramp may outlast its
    // sound); the new effects are in place before the mixer sees the new sound.
    Mix_HaltChannel(n);
    Mix_UnregisterAllEffects(n);
    const bool ready = Mix_RegisterEffect(n, heard_effect, nullptr, start_token(++starts[n])) != 0 &&
                       (!effect || Mix_RegisterEffect(n, effect, done, arg) != 0);
    if (ready && Mix_PlayChannel(n, chunk, loops) >= 0) return true;
    Mix_UnregisterAllEffects(n);   // calls done when the effect was registered
    if (ready) return false;
  }
  if (done) done(n, arg);
  return false;
}

void live_sound_halt(int n) {
  std::lock_guard<std::mutex> lock(mixer_mutex);
  if (!mixer_open || !valid_channel(n) || ramping[n] || !Mix_Playing(n)) return;
  const int frames = mix_rate * kHaltRampMs / 1000;
  if (heard[n] == starts[n] && mix_format == AUDIO_S16SYS && frames > 0) {
    auto* ramp = new HaltRamp{n, frames, frames, Mix_Volume(n, -1)};
    ramping[n] = true;
    if (Mix_RegisterEffect(n, halt_ramp_effect, halt_ramp_done, ramp) != 0) {
      Mix_ExpireChannel(n, kHaltedChannelEndsMs);
      return;
    }
    ramping[n] = false;
    delete ramp;
  }
  Mix_HaltChannel(n);
}

void live_sound_volume(int n, int percent) {
  std::lock_guard<std::mutex> lock(mixer_mutex);
  if (!mixer_open || !valid_channel(n)) return;
  // A linear amplitude: percent of full scale.
  Mix_Volume(n, (percent * MIX_MAX_VOLUME + 50) / 100);
}

void live_sound_release_channel(int n) {
  std::lock_guard<std::mutex> lock(mixer_mutex);
  if (mixer_open && valid_channel(n)) Mix_HaltChannel(n);
}

Mix_Chunk* live_make_chunk(uint8_t* samples, uint32_t bytes) {
  std::lock_guard<std::mutex> lock(mixer_mutex);
  return mixer_open ? Mix_QuickLoad_RAW(samples, bytes) : nullptr;
}

void live_free_chunk(Mix_Chunk* chunk) {
  std::lock_guard<std::mutex> lock(mixer_mutex);
  // Once the mixer is closed the process is ending: the chunk's few bytes go with it.
  if (mixer_open && chunk) Mix_FreeChunk(chunk);
}

namespace {
// The window and SDL itself. A window destroyed from outside is gone already, and SDL's
// teardown would wait for ever for the display to answer about it: the process ends
// without.
void release_display() {
  if (display_window_lost()) return;
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  texture = nullptr;
  renderer = nullptr;
  window = nullptr;
  SDL_Quit();
}
}  // namespace

void live_release_all() {
  {
    // A loader thread may still be loading sounds: once this block ends, its calls find
    // the mixer closed. The sounds' memory is left to the end of the process, which
    // follows at once (freeing it would wait for decodes still running).
    std::lock_guard<std::mutex> lock(mixer_mutex);
    if (mixer_open) {
      Mix_HaltChannel(-1);
      Mix_CloseAudio();
      mixer_open = false;
    }
    Mix_Quit();
  }
  clear_pictures();
  reset_text();
  release_display();
  video_up = audio_up = false;
}

}  // namespace plat

namespace driver {

void watch_for_ends_from_outside() {
  plat::watch_for_end_signals();
  plat::watch_display_connections();
  // SDL would only turn SIGTERM and SIGINT into a quit event, seen at the next frame.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

void run_live(void (*entry)()) {
  using namespace plat;
  watch_for_ends_from_outside();   // first, before anything that takes time
  mode = Mode::Live;
  set_main_thread();
  working_dir.clear();
  seed_random(std::random_device{}() ^
              static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  SDL_SetMainReady();
  prctl(PR_SET_TIMERSLACK, kTimerSlackNs);
  entry();
  end_process();
}

}  // namespace driver
