// The executable a player starts. The game itself loads some eighty libraries before any
// of its code runs, tens of milliseconds in which a termination signal would end it with
// the signal's exit status instead of its end path. This program has none to load: from
// its first instruction it holds those signals back, then runs the game in its place, in
// the same process, where they wait until the game's own handling takes them.
#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/process_end.h"

namespace {
// Beside this executable (the build names it).
constexpr char kGameName[] = MORVASK_GAME_NAME;
}  // namespace

int main(int, char** argv) {
  sigset_t ends, before;
  sigemptyset(&ends);
  for (int s : plat::kEndSignals) sigaddset(&ends, s);
  sigprocmask(SIG_BLOCK, &ends, &before);

  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length > 0) {
    path[length] = '\0';
    char* slash = std::strrchr(path, '/');
    errno = ENAMETOOLONG;
    if (slash && static_cast<size_t>(slash + 1 - path) + sizeof kGameName <= sizeof path) {
      std::memcpy(slash + 1, kGameName, sizeof kGameName);
      execv(path, argv);
    }
  }
  const int error = errno;
  sigprocmask(SIG_SETMASK, &before, nullptr);
  std::fprintf(stderr, "%s: %s: %s\n", argv[0] ? argv[0] : "morvask", kGameName, std::strerror(error));
  return 1;
}
