// Numbered file slots, paths, folders and their locks, the environment and the writer
// thread.
//
// Files are opened without blocking and kept only when they are regular files, so a
// FIFO or a device where the game expects a file is a file that cannot be opened.
// Writes go straight to the file descriptor: every write's result is known when it
// returns, and finish_writing syncs the file before it reports success.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>

#include "platform/internal.h"

namespace plat {

std::string working_dir;
std::string appdata_dir;

namespace {
constexpr int kSlots = 256;
constexpr mode_t kNewFileMode = 0666;   // narrowed by the umask
// The folders the game makes hold the player's saves: they are the user's alone, as the
// desktop's convention for data folders asks (folders that stand keep their mode).
constexpr mode_t kNewFolderMode = 0700;
constexpr auto kLockPoll = std::chrono::milliseconds(5);
constexpr int kUniqueNameTries = 100;
constexpr char kUniqueMark[] = "XXXXXX";
constexpr char kNameChars[] = "0123456789abcdefghijklmnopqrstuvwxyz";
// Room for one password-database entry: a first guess, doubled while too small.
constexpr size_t kPasswordEntryBytes = 1024;
constexpr size_t kPasswordEntryMaxBytes = 1 << 20;

struct Slot {
  FILE* reader = nullptr;   // open for reading
  int writer = -1;          // open for writing
  bool write_failed = false;
  std::string host;         // the writer's path, for the fault hook
};

std::mutex file_mutex;
std::array<Slot, kSlots> slots{};
std::set<int> folder_locks;   // the descriptors that hold them; guarded by file_mutex

bool valid_slot(int slot) { return slot >= 0 && slot < kSlots; }

FILE* slot_reader(int slot) { return valid_slot(slot) ? slots[slot].reader : nullptr; }

// A scripted run's stand-in for a failing disk: the error number the step fails with,
// or 0. Sets errno like the failing call would.
int injected_fault(driver::FileStep step, const std::string& host) {
  if (mode != Mode::Scripted || !scripted_config || !scripted_config->file_fault) return 0;
  const int error = scripted_config->file_fault(step, host);
  if (error) errno = error;
  return error;
}

bool is_directory(const std::string& host) {
  struct stat st;
  return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_regular(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// One folder; one that another process made at the same moment counts as made.
bool make_folder(const std::string& host) {
  return ::mkdir(host.c_str(), kNewFolderMode) == 0 || (errno == EEXIST && is_directory(host));
}

// host and every folder above it that is missing. True when host is a folder at the end.
bool make_folder_chain(const std::string& host) {
  for (size_t end = host.find('/', 1);; end = host.find('/', end + 1)) {
    const std::string folder = host.substr(0, end);
    if (!is_directory(folder) && !make_folder(folder)) return false;
    if (end == std::string::npos) return true;
  }
}

// Opens host with flags, without waiting for a FIFO's other end or a device; keeps the
// descriptor only when it is a regular file. -1 otherwise.
int open_regular(const std::string& host, int flags, mode_t create_mode = 0) {
  const int fd = ::open(host.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, create_mode);
  if (fd < 0) return -1;
  if (!is_regular(fd)) {
    ::close(fd);
    return -1;
  }
  const int status = ::fcntl(fd, F_GETFL);
  if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return fd;
}

FILE* open_regular_for_reading(const std::string& host) {
  const int fd = open_regular(host, O_RDONLY);
  if (fd < 0) return nullptr;
  FILE* f = ::fdopen(fd, "rb");
  if (!f) ::close(fd);
  return f;
}

// Closes whatever the slot holds (the caller holds file_mutex). False when closing a
// writer failed.
bool close_slot_locked(Slot& s) {
  bool closed = true;
  if (s.reader) std::fclose(s.reader);
  if (s.writer >= 0) {
    closed = injected_fault(driver::FileStep::close, s.host) == 0;
    if (::close(s.writer) != 0) closed = false;   // the descriptor is gone either way
  }
  s = Slot{};
  return closed;
}

void put_writer(int slot, int fd, const std::string& host) {
  std::lock_guard<std::mutex> lock(file_mutex);
  close_slot_locked(slots[slot]);
  slots[slot].writer = fd;
  slots[slot].host = host;
}

// Writes all of text to fd, going on after a partial write or a signal.
bool write_all(int fd, const std::string& host, const Text& text) {
  if (injected_fault(driver::FileStep::write, host)) return false;
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string folder_of(const std::string& host) {
  const size_t slash = host.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return host.substr(0, slash);
}

void sync_folder(const std::string& host_folder) {
  if (injected_fault(driver::FileStep::sync_folder, host_folder)) return;
  const int fd = ::open(host_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Six characters for a unique name; they only need to differ between tries and between
// processes, so the process id, a counter and the clock are mixed (splitmix64).
std::string unique_mark() {
  static std::atomic<uint64_t> counter{0};
  uint64_t x = (static_cast<uint64_t>(::getpid()) << 32) ^ counter.fetch_add(1) ^
               static_cast<uint64_t>(
                   std::chrono::steady_clock::now().time_since_epoch().count());
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  x ^= x >> 31;
  std::string mark;
  for (size_t i = 0; i + 1 < sizeof kUniqueMark; ++i) {
    mark.push_back(kNameChars[x % (sizeof kNameChars - 1)]);
    x /= sizeof kNameChars - 1;
  }
  return mark;
}

// Reads one line: it ends at LF, CR, CR LF, a NUL byte or the end of the file.
Text read_line(int slot) {
  std::lock_guard<std::mutex> lock(file_mutex);
  FILE* f = slot_reader(slot);
  Text line;
  if (!f) return line;
  for (;;) {
    int c = std::getc(f);
    if (c == EOF || c == '\n' || c == '\0') break;
    if (c == '\r') {
      int d = std::getc(f);
      if (d != '\n' && d != EOF) std::ungetc(d, f);
      break;
    }
    line.push_back(static_cast<char>(c));
  }
  return line;
}

// The writer thread: started with the first job and kept for the rest of the process,
// waiting for the next one. Jobs run one at a time, in the order they came.
class BackgroundWriter {
 public:
  void hand_over(std::function<void()> job) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (started_ || start_locked()) {
        jobs_.push_back(std::move(job));
        wake_.notify_one();
        return;
      }
    }
    run_guarded(job);   // no thread: no earlier job can be pending either
  }
  void wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !running_; });
  }

 private:
  bool start_locked() {
    try {
      std::thread(&BackgroundWriter::serve, this).detach();
      started_ = true;
    } catch (const std::system_error&) {
    }
    return started_;
  }
  void serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return !jobs_.empty(); });
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      running_ = true;
      lock.unlock();
      run_guarded(job);
      lock.lock();
      running_ = false;
      if (jobs_.empty()) idle_.notify_all();
    }
  }
  // A job's failure is its own: nothing it throws may stop the jobs after it.
  static void run_guarded(const std::function<void()>& job) {
    try {
      job();
    } catch (...) {
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<std::function<void()>> jobs_;
  bool running_ = false;
  bool started_ = false;
};

// Never destroyed: the thread may still wait on it while the process ends.
BackgroundWriter& background_writer() {
  static BackgroundWriter* writer = new BackgroundWriter;
  return *writer;
}

// An environment variable's value when it is an absolute path, else nullptr.
const char* absolute_env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v == '/' ? v : nullptr;
}

// $HOME, or where it is unset or empty (a service, a bare login), the account's home as
// the password database has it. Empty when neither is an absolute path.
std::string account_home() {
  if (const char* v = absolute_env("HOME")) return v;
  if (mode == Mode::Scripted && scripted_config && !scripted_config->account_home.empty())
    return scripted_config->account_home;
  std::vector<char> buffer(kPasswordEntryBytes);
  passwd entry{};
  passwd* found = nullptr;
  while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
         buffer.size() < kPasswordEntryMaxBytes)
    buffer.resize(buffer.size() * 2);
  if (found && found->pw_dir && found->pw_dir[0] == '/') return found->pw_dir;
  return {};
}

std::string strip_trailing_slashes(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}
}  // namespace

std::string host_path(const std::string& game_path) {
  std::string p = game_path;
  for (char& c : p)
    if (c == '\\') c = '/';
  if (!p.empty() && p[0] != '/' && !working_dir.empty()) p = working_dir + "/" + p;
  return p;
}

bool read_whole_file(const std::string& game_path, std::vector<uint8_t>& out) {
  out.clear();
  FILE* f = open_regular_for_reading(host_path(game_path));
  if (!f) return false;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

void close_all_files() {
  std::lock_guard<std::mutex> lock(file_mutex);
  for (Slot& s : slots) close_slot_locked(s);
  for (int fd : folder_locks) ::close(fd);
  folder_locks.clear();
}

}  // namespace plat

using namespace plat;

int open_for_reading(int slot, const Text& path) {
  if (!valid_slot(slot)) return 0;
  close_file_slot(slot);
  FILE* f = open_regular_for_reading(host_path(path));
  if (!f) return 0;
  std::lock_guard<std::mutex> lock(file_mutex);
  slots[slot].reader = f;
  return 1;
}

int create_for_writing(int slot, const Text& path) {
  if (!valid_slot(slot)) return 0;
  close_file_slot(slot);
  const std::string host = host_path(path);
  if (injected_fault(driver::FileStep::create, host)) return 0;
  const int fd = open_regular(host, O_WRONLY | O_CREAT, kNewFileMode);
  if (fd < 0) return 0;
  if (::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return 0;
  }
  put_writer(slot, fd, host);
  return 1;
}

Text create_unique_for_writing(int slot, const Text& pattern) {
  const size_t mark = pattern.rfind(kUniqueMark);
  if (!valid_slot(slot) || mark == Text::npos) return {};
  close_file_slot(slot);
  for (int attempt = 0; attempt < kUniqueNameTries; ++attempt) {
    Text path = pattern;
    path.replace(mark, sizeof kUniqueMark - 1, unique_mark());
    const std::string host = host_path(path);
    // O_EXCL: a name that is taken by anything (a file, a folder, a link) fails with
    // EEXIST and the next name is tried; nothing that stands there is touched.
    const int fd = injected_fault(driver::FileStep::create, host)
                       ? -1
                       : ::open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                kNewFileMode);
    if (fd >= 0) {
      put_writer(slot, fd, host);
      return path;
    }
    if (errno != EEXIST) return {};
  }
  return {};
}

Text read_text_line(int slot) { return read_line(slot); }
Text read_byte_line(int slot) { return read_line(slot); }

int at_end_of_file(int slot) {
  std::lock_guard<std::mutex> lock(file_mutex);
  FILE* f = slot_reader(slot);
  if (!f) return 1;
  int c = std::getc(f);
  if (c == EOF) return 1;
  std::ungetc(c, f);
  return 0;
}

int write_text(int slot, const Text& text) {
  std::lock_guard<std::mutex> lock(file_mutex);
  if (!valid_slot(slot) || slots[slot].writer < 0) return 0;
  Slot& s = slots[slot];
  if (text.empty()) return 1;
  if (write_all(s.writer, s.host, text)) return 1;
  s.write_failed = true;
  return 0;
}

void close_file_slot(int slot) {
  std::lock_guard<std::mutex> lock(file_mutex);
  if (valid_slot(slot)) close_slot_locked(slots[slot]);
}

int finish_writing(int slot) {
  std::lock_guard<std::mutex> lock(file_mutex);
  if (!valid_slot(slot)) return 0;
  Slot& s = slots[slot];
  if (s.writer < 0) {
    close_slot_locked(s);
    return 0;
  }
  bool ok = !s.write_failed;
  if (ok) ok = injected_fault(driver::FileStep::sync, s.host) == 0 && ::fsync(s.writer) == 0;
  return close_slot_locked(s) && ok ? 1 : 0;
}

int64_t query_file_size(const Text& path) {
  struct stat st;
  if (::stat(host_path(path).c_str(), &st) != 0) return -1;
  if (S_ISDIR(st.st_mode)) return -2;
  return static_cast<int64_t>(st.st_size);
}

int64_t query_file_age(const Text& path) {
  struct stat st;
  if (::stat(host_path(path).c_str(), &st) != 0) return -1;
  const int64_t age = static_cast<int64_t>(std::time(nullptr)) - static_cast<int64_t>(st.st_mtime);
  return age >= 0 ? age : -1;
}

int make_directory(const Text& path) {
  std::string host = strip_trailing_slashes(host_path(path));
  return ::mkdir(host.c_str(), kNewFolderMode) == 0 ? 1 : 0;
}

int make_appdata_folder() {
  const Text base = read_env_var("appdata");
  if (base.empty()) return 1;   // the root, which stands
  return make_folder_chain(strip_trailing_slashes(host_path(base))) ? 1 : 0;
}

int lock_folder(const Text& folder, int exclusive, int wait_ms) {
  const std::string host = strip_trailing_slashes(host_path(folder));
  const int fd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  for (;;) {
    if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) {
      std::lock_guard<std::mutex> lock(file_mutex);
      folder_locks.insert(fd);
      return fd + 1;
    }
    if (errno == EINTR) continue;
    // Anything but a lock held the other way (a file system without locks) does not get
    // better by waiting.
    if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(kLockPoll);
  }
  ::close(fd);
  return 0;
}

void unlock_folder(int lock) {
  std::lock_guard<std::mutex> guard(file_mutex);
  if (folder_locks.erase(lock - 1)) ::close(lock - 1);
}

int remove_file(const Text& path) {
  std::string host = host_path(path);
  if (is_directory(host)) return 0;
  if (injected_fault(driver::FileStep::remove, host)) return 0;
  return ::unlink(host.c_str()) == 0 ? 1 : 0;
}

int rename_file(const Text& from, const Text& to) {
  const std::string host_to = host_path(to);
  if (injected_fault(driver::FileStep::rename, host_to)) return 0;
  if (std::rename(host_path(from).c_str(), host_to.c_str()) != 0) return 0;
  sync_folder(folder_of(host_to));
  return 1;
}

void write_in_background(std::function<void()> job) {
  if (!job) return;
  if (mode == Mode::Scripted) {
    wait_for_background_writes();
    job();
    return;
  }
  background_writer().hand_over(std::move(job));
}

void wait_for_background_writes() { background_writer().wait(); }

std::vector<Text> folder_entries(const Text& folder) {
  std::vector<Text> names;
  DIR* dir = ::opendir(strip_trailing_slashes(host_path(folder)).c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const Text name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

Text read_env_var(const Text& name) {
  std::string lower;
  for (char c : name) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  if (lower == "appdata") {
    if (mode == Mode::Scripted && !appdata_dir.empty()) return appdata_dir;
    // A relative folder would be taken from the working folder, the game's data: as the
    // desktop's convention says of its data folder, it is not one, and is ignored.
    if (const char* v = absolute_env("APPDATA")) return v;
    if (const char* v = absolute_env("XDG_DATA_HOME")) return v;
    const std::string home = account_home();
    if (!home.empty()) return home + "/.local/share";
    return {};
  }
  const char* v = std::getenv(name.c_str());
  return v ? Text(v) : Text();
}
