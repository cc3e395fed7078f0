// The live window's connection to its X display (display_connection.cpp). Apart from the
// rest of the platform's declarations, because Xlib's headers clash with the game's names.
#pragma once

struct SDL_Window;

namespace plat {

// From before the first connection to the X display: a connection that breaks ends the
// process through the end path, and never through Xlib's exit.
void watch_display_connections();
// Notes that the window was destroyed from outside, or its connection to the X display
// broke, instead of letting Xlib end the process; the live driver then ends through the
// end path.
void watch_display_connection(SDL_Window* window);
bool display_window_lost();

}  // namespace plat
