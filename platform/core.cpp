// Device start-up, the display calls, worker threads and the end of the process: the
// operations whose work differs between the live and the scripted driver.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/internal.h"

namespace plat {

Mode mode = Mode::None;
std::atomic<bool> end_requested{false};

namespace {
std::thread::id main_thread_id;

// Workers of a scripted run with real threads are joined when the run ends; the live
// driver's workers are detached.
std::mutex worker_mutex;
std::vector<std::thread> workers;

bool device_fails(int device) {
  return mode == Mode::Scripted && scripted_config && scripted_config->failing_device == device;
}

// Set while a procedure given to start_worker_thread runs, on its own thread or, in a
// scripted run without real threads, on the main thread.
thread_local bool in_worker = false;

// A procedure's pictures are all decoded when it ends, however it ends.
struct WorkerScope {
  bool was = in_worker;
  WorkerScope() { in_worker = true; }
  ~WorkerScope() {
    finish_loading_sprites();
    in_worker = was;
  }
};

// The process that runs the game; a child it forks (the renderer question) inherits its
// handlers and must not act as the game.
pid_t game_process = 0;

// Only sets a lock-free atomic: safe at any instant, on any thread. In a forked child the
// signal ends the child as it would have without the game's handling.
void note_end_signal(int signal_number) {
  if (getpid() != game_process) {
    const int saved = errno;
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
    errno = saved;
    return;
  }
  end_requested = true;
}

// The end path runs once: a thread that reaches it while another thread is on it
// already waits there for the process to end. The thread on it may come back to it from
// a callback on its way (the display server gone while the window is released): the save
// has landed by then, and the process ends at once.
std::atomic<bool> ending{false};
thread_local bool ending_here = false;
void claim_the_end() {
  if (ending_here) {
    std::fflush(nullptr);
    std::_Exit(0);
  }
  if (!ending.exchange(true)) {
    ending_here = true;
    return;
  }
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

// The live driver's devices are released by the main thread only.
[[noreturn]] void leave_process(bool release_devices) {
  claim_the_end();
  wait_for_background_writes();   // a save handed over in the last frame still lands
  if (release_devices) live_release_all();
  close_all_files();
  std::fflush(nullptr);
  // Worker threads may still be running: leave without running static destructors
  // under their feet.
  std::_Exit(0);
}

void run_worker(void (*procedure)(int), int argument) {
  WorkerScope scope;
  try {
    procedure(argument);
  } catch (const WorkerStop&) {
    // end_process on this thread: the main thread ends at its next frame.
  } catch (const RunEnded&) {
    end_requested = true;
  }
}
}  // namespace

bool on_main_thread() { return std::this_thread::get_id() == main_thread_id; }
bool in_worker_procedure() { return in_worker; }
void set_main_thread() { main_thread_id = std::this_thread::get_id(); }

static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler stores into end_requested");

void watch_for_end_signals() {
  game_process = getpid();
  struct sigaction action {};
  action.sa_handler = note_end_signal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigset_t ours;
  sigemptyset(&ours);
  for (int s : kEndSignals) {
    sigaddset(&ours, s);
    struct sigaction before {};
    // A signal the starter set to be ignored (nohup, a background job's SIGINT) stays
    // ignored: it is no way out of the game.
    if (sigaction(s, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(s, &action, nullptr);
  }
  // Blocked by the game's executable until now (or by the starter): one that came since
  // is taken here.
  pthread_sigmask(SIG_UNBLOCK, &ours, nullptr);
  // A write to a connection whose other end is gone (the display server's) fails with an
  // error that the writer handles, instead of ending the process with a signal.
  ::signal(SIGPIPE, SIG_IGN);
}

bool in_game_process() { return getpid() == game_process; }

void end_if_requested() {
  if (mode == Mode::Live && end_requested && on_main_thread()) end_process();
}

bool ending_on_this_thread() { return ending_here; }

void end_process_from_here() { leave_process(mode == Mode::Live && on_main_thread()); }

void join_workers() {
  std::vector<std::thread> running;
  {
    std::lock_guard<std::mutex> lock(worker_mutex);
    running.swap(workers);
  }
  for (std::thread& t : running)
    if (t.joinable()) t.join();
}

}  // namespace plat

using namespace plat;

int init_graphics() {
  end_if_requested();
  if (device_fails(1)) return 0;
  return mode == Mode::Live ? live_init_graphics() : 1;
}
int init_mouse_input() {
  end_if_requested();
  return device_fails(2) ? 0 : 1;
}
int init_keyboard_input() {
  end_if_requested();
  return device_fails(3) ? 0 : 1;
}
int init_audio() {
  end_if_requested();
  if (device_fails(4)) return 0;
  return mode == Mode::Live ? live_init_audio() : 1;
}
int init_alpha_sprites() {
  end_if_requested();
  return device_fails(5) ? 0 : 1;
}

void show_error_box(const Text& title, const Text& text) {
  if (mode == Mode::Live) live_show_error_box(title, text);
  else if (mode == Mode::Scripted) scripted_error_box(title, text);
}

int open_fullscreen(int width, int height, int depth, const Text& title) {
  end_if_requested();
  if (width != kScreenW || height != kScreenH || depth != 32) return 0;
  if (device_fails(6)) return 0;
  if (mode == Mode::Live) return live_open_display(title);
  if (mode == Mode::Scripted) scripted_open_display(title);
  return 1;
}

namespace plat {
int frame_cap = 60;
}

void cap_frame_rate(int frames_per_second) { plat::frame_cap = frames_per_second; }

void present_frame() {
  free_replaced_pictures();
  if (mode == Mode::Live) live_present();
  else if (mode == Mode::Scripted) scripted_present();
  picture_presented();
}

int start_worker_thread(void (*procedure)(int), int argument) {
  if (!procedure) return 0;
  if (mode == Mode::Scripted && !(scripted_config && scripted_config->real_threads)) {
    // Runs to its end before returning, so frame numbers mean the same on every run.
    // end_process inside it unwinds to run_scripted like any call on the main thread.
    WorkerScope scope;
    procedure(argument);
    return 1;
  }
  try {
    std::thread t(run_worker, procedure, argument);
    if (mode == Mode::Scripted) {
      std::lock_guard<std::mutex> lock(worker_mutex);
      workers.push_back(std::move(t));
    } else {
      t.detach();
    }
  } catch (const std::system_error&) {
    return 0;
  }
  return 1;
}

void end_process() {
  if (mode != Mode::None && !on_main_thread()) {
    end_requested = true;
    throw WorkerStop{};
  }
  if (mode == Mode::Scripted) throw RunEnded{true};
  leave_process(mode == Mode::Live);
}
