// The ways the live process ends besides the game's own end_process: termination
// signals, and callbacks of C libraries that cannot return safely. Apart from
// internal.h so that display_connection.cpp, which cannot include the platform's other
// declarations, uses them too.
#pragma once

#include <signal.h>

namespace plat {

// The signals that ask the game to end. The game's executable (src/launcher.cpp) holds
// them back from its first instruction; the game takes them once its handling is in place.
inline constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Installs the game's handling of SIGTERM, SIGINT and SIGHUP (each sets end_requested,
// which the main thread looks at) and ignores SIGPIPE. The live driver's first step.
void watch_for_end_signals();
// False in a child process the game forked: it inherited the game's handlers, but ends as
// it would without them.
bool in_game_process();
// On the live driver's main thread, when an end was asked for (a termination signal, or
// a worker's end_process): the end path, now. The start-up's live operations look here
// first, so that a termination while the start-up loads is not left to the first frame.
void end_if_requested();
// The end path where unwinding is impossible (a C library's callback), on any thread:
// waits for the save writer, closes the files and ends the process with exit code 0.
// Only the main thread releases the devices too. Never returns.
[[noreturn]] void end_process_from_here();
// True on the thread that is on the end path: the save has landed and the devices are
// being released.
bool ending_on_this_thread();

}  // namespace plat
