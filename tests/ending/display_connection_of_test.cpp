/*
 * Opens an Xlib connection to $DISPLAY and makes round trips on it: each XSync sends the queued
 * requests and waits for the server's answer.
 */
#include "display_connection_of_test.h"

#include <X11/Xlib.h>

namespace ending_test {

void* open_display_connection() { return XOpenDisplay(nullptr); }

void use_display_connection(void* connection) {
  auto* display = static_cast<Display*>(connection);
  XSync(display, False);
  XNoOp(display);
  XSync(display, False);
}

}  // namespace ending_test
