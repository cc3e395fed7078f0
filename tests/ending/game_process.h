// The real game executable as a process of the test's own: started in a copy of the
// data folder with an application-data folder of its own, its file reads watched, its
// end awaited. Also a private X display server (Xvfb) that a test can take away.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/process_end.h"
#include "tests/common/child_process.h"
#include "tests/common/temp_folder.h"

extern char** environ;

namespace ending_test {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long a test waits for anything of the game before it calls it hung. Generous: only
// a hang should ever reach it, also under the sanitizers.
constexpr milliseconds kHangBound{20000};

// After this long without a file opened, the start-up's loads are over and the main menu
// runs.
constexpr milliseconds kLoadsOver{300};

using plat::kEndSignals;

// A folder of the test's own, removed with everything in it.
using Folder = test_files::TempFolder;

// The shipped data folder, copied (as hard links where the file system allows), so that
// what the game opens there can be watched without seeing the reads of other tests.
class DataCopy {
 public:
  DataCopy() : folder_("data") {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::copy(MORVASK_DATA_DIR, folder_.path(), fs::copy_options::recursive | fs::copy_options::create_hard_links,
             ec);
    if (ec) fs::copy(MORVASK_DATA_DIR, folder_.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  std::string str() const { return folder_.path().string(); }

 private:
  Folder folder_;
};

// The game's opens of picture and sound files in a data folder, as they happen.
class LoadWatch {
 public:
  explicit LoadWatch(const std::string& data) : fd_(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
    for (const char* sub : {"Grafiken", "Sounds"}) inotify_add_watch(fd_, (data + "/" + sub).c_str(), IN_OPEN);
  }
  ~LoadWatch() { close(fd_); }
  LoadWatch(const LoadWatch&) = delete;
  LoadWatch& operator=(const LoadWatch&) = delete;

  // Waits until `count` files were opened in all; false when none came for a while.
  bool wait_for_opens(int count) {
    while (opens_ < count)
      if (!next(kHangBound)) return false;
    return true;
  }
  // Waits until at least one file was opened and then none for `quiet`: the start-up's
  // loads are over and the main menu runs (it draws from what was loaded).
  bool wait_until_loaded(milliseconds quiet) {
    if (!wait_for_opens(1)) return false;
    while (next(quiet)) {
    }
    return true;
  }

 private:
  // Reads the next opens; false when none came within timeout.
  bool next(milliseconds timeout) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(timeout.count())) != 1) return false;
    alignas(inotify_event) char buf[4096];
    const ssize_t n = read(fd_, buf, sizeof buf);
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
      ++opens_;
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
    return n > 0;
  }

  int fd_;
  int opens_ = 0;
};

// The processor time a process has had so far, in nanoseconds (0 when it is gone).
inline unsigned long long time_on_processor(pid_t pid) {
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
  unsigned long long ns = 0;
  schedstat >> ns;
  return ns;
}

// A wait status put in words: "exit code 0", "killed by signal 15".
inline std::string describe_status(int status) {
  if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

// Waits for a child's end at most `bound`: its wait status, or none when it still ran
// (it is killed then).
inline std::optional<int> wait_for_end(pid_t pid, milliseconds bound = kHangBound) {
  return test_child::wait_for_end(pid, bound);
}

// The game executable, started as a desktop starts it: in the data folder, the
// termination signals at their default action. `blocked_signals`: the starter leaves
// the termination signals blocked, so that one sent before the game's own code runs
// waits for it. `environment`: NAME=value entries added to the test's own.
inline pid_t start_game(const std::string& data, const std::vector<std::string>& environment,
                        bool blocked_signals = false) {
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& mine : environment) replaced |= mine.compare(0, name.size() + 1, name + "=") == 0;
    if (!replaced) env_text.push_back(entry);
  }
  env_text.insert(env_text.end(), environment.begin(), environment.end());
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, mask;
  sigemptyset(&defaults);
  sigemptyset(&mask);
  for (int s : kEndSignals) {
    sigaddset(&defaults, s);
    if (blocked_signals) sigaddset(&mask, s);
  }
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &mask);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, data.c_str());
  std::string game = MORVASK_GAME;
  char* argv[] = {game.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, game.c_str(), &actions, &attributes, argv, envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return pid;
}

// A private X display server: Xvfb on a display number it picks itself, reachable only
// through its local socket.
class PrivateDisplay {
 public:
  PrivateDisplay() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], kDisplayFd);   // dup2 clears close-on-exec
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string fd_text = std::to_string(kDisplayFd);
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd_text, "-nolisten", "tcp", "-screen", "0", "1024x768x24"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    // The server writes its display number once it accepts connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (pid_ > 0 && poll(&p, 1, static_cast<int>(kHangBound.count())) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
      number.push_back(c);
    close(fds[0]);
    if (!number.empty()) number_ = std::stoi(number);
  }
  ~PrivateDisplay() { take_away(SIGTERM); }
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  bool running() const { return pid_ > 0 && number_ >= 0; }
  std::string name() const { return ":" + std::to_string(number_); }

  // Ends the server with `signal` and waits for it. What a killed server leaves behind
  // (its lock file, which names it, and its socket) goes too, unless another server has
  // taken the display number since.
  void take_away(int signal) {
    if (pid_ <= 0) return;
    kill(pid_, signal);
    waitpid(pid_, nullptr, 0);
    const pid_t was = pid_;
    pid_ = -1;
    if (number_ < 0) return;
    const std::string lock = "/tmp/.X" + std::to_string(number_) + "-lock";
    char text[32] = {};
    const int fd = open(lock.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    const bool ours = read(fd, text, sizeof text - 1) > 0 && std::atoi(text) == was;
    close(fd);
    if (!ours) return;
    std::error_code ec;
    std::filesystem::remove("/tmp/.X11-unix/X" + std::to_string(number_), ec);
    std::filesystem::remove(lock, ec);
  }

 private:
  static constexpr int kDisplayFd = 3;
  pid_t pid_ = -1;
  int number_ = -1;
};

}  // namespace ending_test
