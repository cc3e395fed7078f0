// Runs a piece of a test in a child process, so the test can see a hang or a kill
// without hanging or dying itself.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

namespace test_child {

enum class Outcome { passed, failed, timed_out };

// Waits for the end of the child pid at most timeout: its wait status, or none when it
// still ran then (it is killed and waited for) or is no child of this process.
inline std::optional<int> wait_for_end(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return status;
    if (done < 0) return std::nullopt;
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return std::nullopt;
}

// A forked child running part of a test; killed with SIGKILL by kill_now() or, when
// still running, at its end.
class Child {
 public:
  // Runs body in a forked child, which ends with exit code 0 when body answers true.
  explicit Child(const std::function<bool()>& body) {
    pid_ = ::fork();
    if (pid_ == 0) ::_exit(body() ? 0 : 1);
  }
  ~Child() { kill_now(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0; }

  // Waits for the child's end at most timeout; a child still running then is killed.
  Outcome wait(std::chrono::milliseconds timeout) {
    if (pid_ <= 0) return Outcome::timed_out;
    const std::optional<int> status = wait_for_end(pid_, timeout);
    pid_ = -1;
    if (!status) return Outcome::timed_out;
    return WIFEXITED(*status) && WEXITSTATUS(*status) == 0 ? Outcome::passed : Outcome::failed;
  }

  // SIGKILL, as a crash or a power cut would end the program, and the wait for it.
  void kill_now() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

// Runs body in a child and answers how it ended within timeout.
inline Outcome run_in_child(const std::function<bool()>& body,
                            std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  Child child(body);
  if (!child.started()) return Outcome::failed;
  return child.wait(timeout);
}

}  // namespace test_child
