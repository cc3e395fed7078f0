// live-probe: a library preloaded into the live game (LD_PRELOAD) to measure it from the
// outside, as a player's machine runs it: no change to the game, no option in it.
//
// It counts frames (one SDL_GetWindowFlags call per present_frame), feeds input from a
// script in morvask-replay's format at those frames, and writes what it saw to the file
// in LIVE_PROBE_OUT:
//   renderer <name>                  the SDL renderer the game got
//   shown <seconds>                  clock time (CLOCK_REALTIME) of the first present (the
//                                    window shown black, before the start-up's loads)
//   first_frame <seconds>            the same of the first picture a frame drew (the first
//                                    present of present_frame call 2)
//   cpu <from> <to> <percent> <s>    processor time of the whole process over those frames,
//                                    in percent of one core, and the seconds they took
//   thread <name> <percent>          the same for each of its threads
//   peak_rss_kb <n>                  the most memory the process held, at its end
//   memory <name> <kb> <peak_kb>     at the end of each stretch of LIVE_PROBE_MEMORY: the
//                                    most memory held at a frame of that stretch, and the
//                                    most the process held so far
//   threads <name>[*<count>] ...     the names of the process's threads at the frame of
//                                    LIVE_PROBE_THREADS
//   end <frame>                      the frame in which the game ended
// Settings (environment):
//   LIVE_PROBE_SCRIPT  input script      LIVE_PROBE_CPU   from:to (frames)
//   LIVE_PROBE_MINIMISE  frame from which the window reports itself minimised
//   LIVE_PROBE_END     frame at which the window is closed (the game's one end path)
//   LIVE_PROBE_THREADS frame at which the names of the process's threads are written
//   LIVE_PROBE_INTERVALS  file for one line a frame at the end: the frame and the clock
//                      time since the frame before, in microseconds (a frame that waited
//                      for something shows as a long one); then a line "save <frame>" for
//                      each frame in which a new save file (under $APPDATA) was first seen
//   LIVE_PROBE_LOADING  frames f1,f2,... of the script at which a level's loading screen
//                      begins: the script waits there while the level loads, until the
//                      game starts a sound (the level's music, its play's first act). The
//                      scripted runner's loader is done before that frame is shown, the
//                      live one takes frames; so a whole game's script plays as recorded
//   LIVE_PROBE_MEMORY  stretches name:last_frame,... (script frames, in order)
//   LIVE_PROBE_MAPS    folder: at the end of each stretch, the process's memory maps
//                      (<name>.smaps) and the C library's heap (<name>.malloc), to see
//                      what holds the memory
//   LIVE_PROBE_SLOW_RENDERER  seconds: SDL_CreateRenderer sleeps that long before it
//                      makes the renderer in any process but the game's own, that is in
//                      the child the game asks which renderer the display gives (the
//                      probe is inherited by it), as a loaded machine may keep it waiting
// bench/measure-live runs it under Xvfb.
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Event {
  std::string what;   // down, up, mouse, press, release
  std::string key;
  int x = 0, y = 0;
};

struct Probe {
  std::multimap<long, Event> script;
  long frame = -1;
  long cpu_from = -1, cpu_to = -1, minimise_at = -1, end_at = -1, threads_at = -1;
  double cpu_start = 0, wall_start = 0;
  std::map<long, std::pair<std::string, double>> threads_start;
  bool shown = false, first_seen = false;
  Uint8 keys[SDL_NUM_SCANCODES] = {};
  bool button = false;
  int mouse_x = 0, mouse_y = 0;
  FILE* out = nullptr;
  std::string intervals_path;
  std::vector<std::pair<long, long>> intervals;   // frame, microseconds
  std::vector<long> saves_seen;                   // frames
  std::string save_path;
  timespec save_time{};
  double last_frame_at = 0;
  // The whole game played live (see LIVE_PROBE_LOADING and LIVE_PROBE_MEMORY).
  std::vector<long> loading_frames;
  bool loading = false;                  // the script waits for the level's first sound
  std::atomic<bool> sound_started{false};
  std::vector<std::pair<std::string, long>> stretches;
  size_t stretch = 0;                    // the stretch the frames are in
  long stretch_peak_kb = 0;
  int statm = -1;
  std::string maps_folder;

  Probe() {
    const char* path = std::getenv("LIVE_PROBE_OUT");
    out = path ? std::fopen(path, "w") : stderr;
    if (!out) out = stderr;
    if (const char* s = std::getenv("LIVE_PROBE_SCRIPT")) read_script(s);
    if (const char* c = std::getenv("LIVE_PROBE_CPU")) std::sscanf(c, "%ld:%ld", &cpu_from, &cpu_to);
    if (const char* m = std::getenv("LIVE_PROBE_MINIMISE")) minimise_at = std::atol(m);
    if (const char* e = std::getenv("LIVE_PROBE_END")) end_at = std::atol(e);
    if (const char* t = std::getenv("LIVE_PROBE_THREADS")) threads_at = std::atol(t);
    if (const char* i = std::getenv("LIVE_PROBE_INTERVALS")) {
      intervals_path = i;
      intervals.reserve(1 << 20);
      if (const char* a = std::getenv("APPDATA")) save_path = std::string(a) + "/Quenlit/Morvask/Spielstand.mvk";
    }
    if (const char* l = std::getenv("LIVE_PROBE_LOADING")) {
      std::istringstream frames(l);
      for (std::string f; std::getline(frames, f, ',');) loading_frames.push_back(std::atol(f.c_str()));
    }
    if (const char* m = std::getenv("LIVE_PROBE_MEMORY")) {
      std::istringstream list(m);
      for (std::string item; std::getline(list, item, ',');)
        if (const size_t colon = item.find(':'); colon != std::string::npos)
          stretches.emplace_back(item.substr(0, colon), std::atol(item.c_str() + colon + 1));
      statm = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    }
    if (const char* f = std::getenv("LIVE_PROBE_MAPS")) maps_folder = f;
  }

  // The memory the process holds now, sampled once a frame; at the last frame of a
  // stretch, the stretch's most.
  void sample_memory() {
    if (statm < 0 || stretch >= stretches.size()) return;
    char text[128] = {};
    long pages = 0, resident = 0;
    if (pread(statm, text, sizeof text - 1, 0) > 0 && std::sscanf(text, "%ld %ld", &pages, &resident) == 2)
      stretch_peak_kb = std::max(stretch_peak_kb, resident * (sysconf(_SC_PAGESIZE) / 1024));
    if (frame != stretches[stretch].second || loading) return;
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::fprintf(out, "memory %s %ld %ld\n", stretches[stretch].first.c_str(), stretch_peak_kb, u.ru_maxrss);
    std::fflush(out);
    if (!maps_folder.empty()) {
      const std::string base = maps_folder + "/" + stretches[stretch].first;
      std::ifstream maps("/proc/self/smaps");
      std::ofstream(base + ".smaps") << maps.rdbuf();
      if (FILE* heap = std::fopen((base + ".malloc").c_str(), "w")) {
        malloc_info(0, heap);
        std::fclose(heap);
      }
    }
    stretch_peak_kb = 0;
    ++stretch;
  }
  // At the game's end (its end path leaves without running destructors).
  void report_end() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::fprintf(out, "peak_rss_kb %ld\n", u.ru_maxrss);
    std::fprintf(out, "end %ld\n", frame);
    std::fflush(out);
    if (intervals_path.empty()) return;
    if (FILE* f = std::fopen(intervals_path.c_str(), "w")) {
      for (const auto& [frame, us] : intervals) std::fprintf(f, "%ld %ld\n", frame, us);
      for (long frame : saves_seen) std::fprintf(f, "save %ld\n", frame);
      std::fclose(f);
    }
  }

  void write_thread_names() {
    std::map<std::string, int> names;
    if (DIR* dir = opendir("/proc/self/task")) {
      while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream in(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string name;
        if (std::getline(in, name)) ++names[name];
      }
      closedir(dir);
    }
    std::fprintf(out, "threads");
    for (const auto& [name, count] : names) {
      if (count > 1) std::fprintf(out, " %s*%d", name.c_str(), count);
      else std::fprintf(out, " %s", name.c_str());
    }
    std::fprintf(out, "\n");
    std::fflush(out);
  }

  void read_script(const char* path) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
      if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
      std::istringstream words(line);
      long frame = 0;
      Event e;
      if (!(words >> frame >> e.what)) continue;
      if (e.what == "down" || e.what == "up") words >> e.key;
      if (e.what == "mouse") words >> e.x >> e.y;
      script.emplace(frame, e);
    }
  }
};

Probe& probe() {
  static Probe p;
  return p;
}

// The process the probe was loaded into. The game asks a child process of its own which
// renderer the display would give; the child measures nothing (and must not start the
// output file anew).
const pid_t game_pid = getpid();
bool in_child() { return getpid() != game_pid; }

double now(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

SDL_Scancode scancode(const std::string& key) {
  static const std::map<std::string, SDL_Scancode> codes = {
      {"Escape", SDL_SCANCODE_ESCAPE}, {"P", SDL_SCANCODE_P},         {"Return", SDL_SCANCODE_RETURN},
      {"LCtrl", SDL_SCANCODE_LCTRL},   {"LShift", SDL_SCANCODE_LSHIFT}, {"Space", SDL_SCANCODE_SPACE},
      {"Up", SDL_SCANCODE_UP},         {"Down", SDL_SCANCODE_DOWN},     {"Left", SDL_SCANCODE_LEFT},
      {"Right", SDL_SCANCODE_RIGHT},
  };
  const auto it = codes.find(key);
  return it == codes.end() ? SDL_SCANCODE_UNKNOWN : it->second;
}

void push(const Event& e) {
  Probe& p = probe();
  SDL_Event ev{};
  if (e.what == "down" || e.what == "up") {
    const SDL_Scancode sc = scancode(e.key);
    const bool down = e.what == "down";
    p.keys[sc] = down ? 1 : 0;
    ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    ev.key.keysym.scancode = sc;
    ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  } else if (e.what == "mouse") {
    ev.type = SDL_MOUSEMOTION;
    ev.motion.xrel = e.x - p.mouse_x;
    ev.motion.yrel = e.y - p.mouse_y;
    p.mouse_x = e.x;
    p.mouse_y = e.y;
  } else {
    p.button = e.what == "press";
    ev.type = p.button ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    ev.button.button = SDL_BUTTON_LEFT;
  }
  SDL_PushEvent(&ev);
}

// Processor seconds of every thread of the process, by thread id (with its name).
std::map<long, std::pair<std::string, double>> thread_cpu() {
  std::map<long, std::pair<std::string, double>> threads;
  const long ticks = sysconf(_SC_CLK_TCK);
  if (DIR* dir = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(dir)) {
      if (entry->d_name[0] == '.') continue;
      std::ifstream in(std::string("/proc/self/task/") + entry->d_name + "/stat");
      std::string stat((std::istreambuf_iterator<char>(in)), {});
      const size_t open = stat.find('('), close = stat.rfind(')');
      if (open == std::string::npos || close == std::string::npos) continue;
      std::istringstream rest(stat.substr(close + 2));
      std::string field;
      double user = 0, system = 0;
      for (int k = 3; k <= 15 && rest >> field; ++k) {
        if (k == 14) user = std::stod(field);
        if (k == 15) system = std::stod(field);
      }
      threads[std::atol(entry->d_name)] = {stat.substr(open + 1, close - open - 1), (user + system) / ticks};
    }
    closedir(dir);
  }
  return threads;
}

double process_cpu() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_utime.tv_usec * 1e-6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec * 1e-6;
}

// A picture sent to the window: the time of the first one and of the first one a frame
// drew, and the way the first one went when it is not a renderer's.
void presented(const char* way = nullptr) {
  Probe& p = probe();
  if (!p.shown) {
    p.shown = true;
    if (way) std::fprintf(p.out, "renderer %s\n", way);
    std::fprintf(p.out, "shown %.6f\n", now(CLOCK_REALTIME));
    std::fflush(p.out);
  }
  if (!p.first_seen && p.frame >= 1) {
    p.first_seen = true;
    std::fprintf(p.out, "first_frame %.6f\n", now(CLOCK_REALTIME));
    std::fflush(p.out);
  }
}

template <class F>
F real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

// One call per present_frame: the frame counter.
Uint32 SDL_GetWindowFlags(SDL_Window* window) {
  static auto next = real<Uint32 (*)(SDL_Window*)>("SDL_GetWindowFlags");
  Probe& p = probe();
  // While a level loads the script's frame stands; the level's first sound ends the wait.
  if (p.loading && p.sound_started.exchange(false)) p.loading = false;
  if (!p.loading) ++p.frame;
  if (!p.intervals_path.empty()) {
    const double t = now(CLOCK_MONOTONIC);
    if (p.frame > 0) p.intervals.emplace_back(p.frame, std::lround((t - p.last_frame_at) * 1e6));
    p.last_frame_at = t;
    struct stat st{};
    // A save replaces the file by a new one: a new change time.
    if (!p.save_path.empty() && ::stat(p.save_path.c_str(), &st) == 0 &&
        (st.st_ctim.tv_sec != p.save_time.tv_sec || st.st_ctim.tv_nsec != p.save_time.tv_nsec)) {
      p.save_time = st.st_ctim;
      p.saves_seen.push_back(p.frame);
    }
  }
  p.sample_memory();
  const Uint32 flags = next(window) | (p.minimise_at >= 0 && p.frame >= p.minimise_at ? SDL_WINDOW_MINIMIZED : 0);
  if (p.loading) return flags;
  if (std::find(p.loading_frames.begin(), p.loading_frames.end(), p.frame) != p.loading_frames.end()) {
    p.loading = true;
    p.sound_started = false;
  }
  const auto [first, last] = p.script.equal_range(p.frame);
  for (auto it = first; it != last; ++it) push(it->second);
  if (p.frame == p.cpu_from) {
    p.cpu_start = process_cpu();
    p.wall_start = now(CLOCK_MONOTONIC);
    p.threads_start = thread_cpu();
  }
  if (p.frame == p.cpu_to && p.cpu_from >= 0) {
    const double wall = now(CLOCK_MONOTONIC) - p.wall_start;
    std::fprintf(p.out, "cpu %ld %ld %.1f %.2f\n", p.cpu_from, p.cpu_to,
                 100.0 * (process_cpu() - p.cpu_start) / wall, wall);
    for (const auto& [tid, thread] : thread_cpu()) {
      const auto before = p.threads_start.find(tid);
      const double used = thread.second - (before == p.threads_start.end() ? 0 : before->second.second);
      if (used > 0) std::fprintf(p.out, "thread %s %.1f\n", thread.first.c_str(), 100.0 * used / wall);
    }
    std::fflush(p.out);
  }
  if (p.frame == p.threads_at) p.write_thread_names();
  if (p.frame == p.end_at) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  }
  return flags;
}

// The game's sounds start here: the first one after a level's loading screen is its music.
int Mix_PlayChannel(int channel, Mix_Chunk* chunk, int loops) {
  static auto next = real<int (*)(int, Mix_Chunk*, int)>("Mix_PlayChannel");
  probe().sound_started = true;
  return next(channel, chunk, loops);
}

int Mix_PlayChannelTimed(int channel, Mix_Chunk* chunk, int loops, int ticks) {
  static auto next = real<int (*)(int, Mix_Chunk*, int, int)>("Mix_PlayChannelTimed");
  probe().sound_started = true;
  return next(channel, chunk, loops, ticks);
}

SDL_Renderer* SDL_CreateRenderer(SDL_Window* window, int index, Uint32 flags) {
  static auto next = real<SDL_Renderer* (*)(SDL_Window*, int, Uint32)>("SDL_CreateRenderer");
  if (in_child()) {
    if (const char* slow = std::getenv("LIVE_PROBE_SLOW_RENDERER")) {
      const double seconds = std::atof(slow);
      timespec wait{static_cast<time_t>(seconds), static_cast<long>((seconds - std::floor(seconds)) * 1e9)};
      while (seconds > 0 && nanosleep(&wait, &wait) != 0) {
      }
    }
    return next(window, index, flags);
  }
  SDL_Renderer* renderer = next(window, index, flags);
  SDL_RendererInfo info{};
  if (renderer && SDL_GetRendererInfo(renderer, &info) == 0) {
    std::fprintf(probe().out, "renderer %s\n", info.name);
    std::fflush(probe().out);
  }
  return renderer;
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
  static auto next = real<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
  presented();
  next(renderer);
}

// The window's framebuffer, where the game draws without a renderer.
int SDL_UpdateWindowSurface(SDL_Window* window) {
  static auto next = real<int (*)(SDL_Window*)>("SDL_UpdateWindowSurface");
  presented("window-surface");
  return next(window);
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
  static auto next = real<int (*)(SDL_Window*, const SDL_Rect*, int)>("SDL_UpdateWindowSurfaceRects");
  presented("window-surface");
  return next(window, rects, count);
}

void SDL_Quit(void) {
  static auto next = real<void (*)(void)>("SDL_Quit");
  probe().report_end();
  next();
}

// Keys held by the script count as held.
const Uint8* SDL_GetKeyboardState(int* count) {
  static auto next = real<const Uint8* (*)(int*)>("SDL_GetKeyboardState");
  static Uint8 merged[SDL_NUM_SCANCODES];
  const Uint8* state = next(count);
  for (int k = 0; k < SDL_NUM_SCANCODES; ++k) merged[k] = (state && state[k]) || probe().keys[k];
  return merged;
}

Uint32 SDL_GetMouseState(int* x, int* y) {
  static auto next = real<Uint32 (*)(int*, int*)>("SDL_GetMouseState");
  Uint32 buttons = next(x, y);
  if (probe().button) buttons |= SDL_BUTTON_LMASK;
  return buttons;
}

}  // extern "C"
