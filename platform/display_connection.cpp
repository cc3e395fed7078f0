// The game's window destroyed from outside: its client killed (as xkill does), the window
// itself destroyed by another client, or the display server gone. Xlib's own handlers
// would end the process at once with exit code 1. These let the failing call return
// instead (after a broken connection, every later call on it does nothing; after a
// destroyed window, each request on it fails the same way) and only note it; the main
// thread leaves through the end path at its next look at the events. Xlib's headers stay
// in this file: their names clash with the game's.
//
// The game's process holds more connections to the display than the window's: SDL's video
// driver opens a second one of its own (it sends its wake-up messages there, from
// whichever thread adds an event while the main thread waits for events), and one is
// open before the window exists. A broken connection is reported for each, on the thread
// that used it; Xlib lets the failing call return only from a connection whose exit
// handler was replaced, which only the window's can be. Any other ends the process from
// the report itself, through the end path; so does the window's while the end path
// releases the window.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>

#include "platform/display_connection.h"
#include "platform/process_end.h"

namespace plat {

namespace {
std::atomic<bool> lost{false};
std::atomic<Display*> window_display{nullptr};
Window game_window = 0;
XErrorHandler earlier_handler = nullptr;

// Xlib's exit follows when this returns (exit code 1), except for the window's
// connection. On the end path the window's connection ends the process too: SDL's
// teardown waits for the server's answers in loops that a broken connection never ends.
int note_broken_connection(Display* display) {
  if (!in_game_process()) return 0;   // a forked child ends as it always did
  lost = true;
  if (display == window_display.load() && !ending_on_this_thread()) return 0;
  end_process_from_here();
}

void keep_running(Display*, void*) { lost = true; }

// A request on the game's window that fails because the window no longer exists. Any
// other error goes to the handler before this one, as it always did.
int note_destroyed_window(Display* display, XErrorEvent* error) {
  if (lost) return 0;   // the window is gone and the game on its way out
  if ((error->error_code == BadWindow || error->error_code == BadDrawable) &&
      error->resourceid == game_window) {
    lost = true;
    return 0;
  }
  return earlier_handler ? earlier_handler(display, error) : 0;
}
}  // namespace

void watch_display_connections() { XSetIOErrorHandler(note_broken_connection); }

void watch_display_connection(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  game_window = info.info.x11.window;
  XSetIOErrorExitHandler(info.info.x11.display, keep_running, nullptr);
  window_display = info.info.x11.display;
  earlier_handler = XSetErrorHandler(note_destroyed_window);
}

bool display_window_lost() { return lost; }

}  // namespace plat
