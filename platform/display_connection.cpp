// The game's window destroyed from outside: its client killed (as xkill does), the window
// itself destroyed by another client, or the display server gone. Xlib's own handlers
// would end the process at once with exit code 1. These let the failing call return
// instead (after a broken connection, every later call on it does nothing; after a
// destroyed window, each request on it fails the same way) and only note it; the main
// thread leaves through the end path at its next look at the events. Xlib's headers stay
// in this file: their names clash with the game's.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>

#include "platform/display_connection.h"

namespace plat {

namespace {
std::atomic<bool> lost{false};
Window game_window = 0;
XErrorHandler earlier_handler = nullptr;

int note_broken_connection(Display*) {
  lost = true;
  return 0;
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

void watch_display_connection(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  game_window = info.info.x11.window;
  XSetIOErrorHandler(note_broken_connection);
  XSetIOErrorExitHandler(info.info.x11.display, keep_running, nullptr);
  earlier_handler = XSetErrorHandler(note_destroyed_window);
}

bool display_window_lost() { return lost; }

}  // namespace plat
