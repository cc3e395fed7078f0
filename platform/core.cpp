// Device start-up, the display calls, worker threads and the end of the process: the
// operations whose work differs between the live and the scripted driver.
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
  if (device_fails(1)) return 0;
  return mode == Mode::Live ? live_init_graphics() : 1;
}
int init_mouse_input() { return device_fails(2) ? 0 : 1; }
int init_keyboard_input() { return device_fails(3) ? 0 : 1; }
int init_audio() {
  if (device_fails(4)) return 0;
  return mode == Mode::Live ? live_init_audio() : 1;
}
int init_alpha_sprites() { return device_fails(5) ? 0 : 1; }

void show_error_box(const Text& title, const Text& text) {
  if (mode == Mode::Live) live_show_error_box(title, text);
  else if (mode == Mode::Scripted) scripted_error_box(title, text);
}

int open_fullscreen(int width, int height, int depth, const Text& title) {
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
  wait_for_background_writes();   // a save handed over in the last frame still lands
  if (mode == Mode::Live) live_release_all();
  close_all_files();
  std::fflush(nullptr);
  // Worker threads may still be running: leave without running static destructors
  // under their feet.
  std::_Exit(0);
}
