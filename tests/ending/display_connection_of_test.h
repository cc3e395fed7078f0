// A connection to the X display of the test's own (display_connection_of_test.cpp): Xlib's
// headers stay there, their names clash with those of the tests.
#pragma once

namespace ending_test {

// A new connection to $DISPLAY (nullptr when none opens), and requests on it that wait for
// the server's answers.
void* open_display_connection();
void use_display_connection(void* connection);

}  // namespace ending_test
