// File slots, line reading, sizes, folders, their locks and the environment; special
// files, unique names and writes that must reach the disk.
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <set>

#include "helpers.h"
#include "platform/platform.h"
#include "tests/common/account.h"
#include "tests/common/child_process.h"

namespace {

// The game writes paths with backslashes; the tests do the same.
std::string game_path(const std::string& host) {
  // Turns every forward slash into a backslash and changes nothing else, so "/tmp/d/lines.txt"
  // becomes "\tmp\d\lines.txt" and the platform's path handling is exercised on each call.
  std::string p = host;
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

// One line-reading case: a label for failure messages, the raw bytes of the file, and the lines
// read_text_line must return in order.
struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

TEST(ReadTextLine, LineEnds) {
  // LF, CR, CR LF and NUL each end one line, but LF followed by CR counts as two ends and yields
  // an empty line between. A last line without an end is still returned, an empty file gives no
  // lines, and bytes above 127 pass through unchanged.
  const LineCase cases[] = {
      {"LF", "ab\ncd\n", {"ab", "cd"}},
      {"CR", "ab\rcd\r", {"ab", "cd"}},
      {"CR LF", "ab\r\ncd\r\n", {"ab", "cd"}},
      {"LF CR is two ends", "ab\n\rcd", {"ab", "", "cd"}},
      {"NUL", std::string("ab\0cd", 5), {"ab", "cd"}},
      {"last line without an end", "ab\ncd", {"ab", "cd"}},
      {"empty lines kept", "\n\nx\n", {"", "", "x"}},
      {"empty file", "", {}},
      {"Latin-1 bytes", "Gr\xFC\xDF\n", {"Gr\xFC\xDF"}},
  };
  test::TempDir dir;
  for (const LineCase& c : cases) {
    // Every case overwrites the same file, and slot 3 is closed before the next open, so no case
    // sees another's bytes.
    dir.write("lines.txt", c.bytes);
    ASSERT_EQ(open_for_reading(3, game_path(dir.file("lines.txt"))), 1) << c.name;
    // The cap of ten lines stops the loop even if the end of the file were never reported; the
    // comparison then fails instead of hanging.
    std::vector<std::string> got;
    while (!at_end_of_file(3) && got.size() < 10) got.push_back(read_text_line(3));
    close_file_slot(3);
    EXPECT_EQ(got, c.lines) << c.name;
  }
}

TEST(ReadTextLine, ByteLinesReadTheSame) {
  test::TempDir dir;
  // The length 7 keeps the trailing NUL in the file; it ends the third line, so after three reads
  // the slot is at its end.
  dir.write("f", std::string("1\r\n2\r3\0", 7));
  ASSERT_EQ(open_for_reading(1, dir.file("f")), 1);
  EXPECT_EQ(read_byte_line(1), "1");
  EXPECT_EQ(read_byte_line(1), "2");
  EXPECT_EQ(read_byte_line(1), "3");
  EXPECT_EQ(at_end_of_file(1), 1);
  EXPECT_EQ(read_byte_line(1), "");   // reading on at the end gives empty lines
  close_file_slot(1);
}

// A rejected open answers 0 and leaves nothing open. A slot that was never opened reports end of
// file and reads empty, so a read loop over it ends at once.
TEST(FileSlots, FailuresAnswerZero) {
  test::TempDir dir;
  EXPECT_EQ(open_for_reading(1, dir.file("missing")), 0);
  EXPECT_EQ(open_for_reading(1, dir.str()), 0);                       // a folder
  // The backslashes name folders that do not exist, so nothing can be created there.
  EXPECT_EQ(create_for_writing(1, dir.file("no\\such\\folder")), 0);
  EXPECT_EQ(open_for_reading(-1, dir.file("missing")), 0);
  EXPECT_EQ(write_text(7, "x"), 0);                                   // slot not open
  EXPECT_EQ(at_end_of_file(7), 1);
  EXPECT_EQ(read_text_line(7), "");
}

TEST(FileSlots, WriteThenReadBack) {
  test::TempDir dir;
  const std::string path = game_path(dir.file("Spielstand.mvk"));
  ASSERT_EQ(create_for_writing(2, path), 1);
  EXPECT_EQ(write_text(2, "0000000042"), 1);
  EXPECT_EQ(write_text(2, "0000000001"), 1);   // no line end added
  close_file_slot(2);
  // Two writes of ten characters each give 20 bytes. Since no line end was written, they read back
  // as one line.
  EXPECT_EQ(query_file_size(path), 20);
  ASSERT_EQ(open_for_reading(2, path), 1);
  EXPECT_EQ(read_text_line(2), "00000000420000000001");
  EXPECT_EQ(at_end_of_file(2), 1);
  close_file_slot(2);
}

TEST(FileSlots, OnlyRegularFilesOpenAndNothingWaits) {
  test::TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);
  std::filesystem::create_symlink(dir.file("fifo"), dir.file("link-to-fifo"));
  std::filesystem::create_symlink("/dev/null", dir.file("link-to-device"));
  dir.write("plain", "12");
  std::filesystem::create_symlink(dir.file("plain"), dir.file("link-to-plain"));
  struct Case {
    const char* name;
    bool opens;
  };
  const Case cases[] = {{"fifo", false}, {"link-to-fifo", false}, {"link-to-device", false},
                        {"plain", true}, {"link-to-plain", true}};
  for (const Case& c : cases) {
    const std::string path = dir.file(c.name);
    // A FIFO without a writer (or a reader) would block an ordinary open for ever.
    const auto outcome = test_child::run_in_child([&] {
      std::vector<uint8_t> bytes;
      // All three ways of opening must agree with c.opens. Links are followed, so a link to a
      // plain file opens, while a link to a FIFO or a device is refused like the target itself.
      const bool read = open_for_reading(1, path) == 1;
      close_file_slot(1);
      const bool whole = plat::read_whole_file(path, bytes);
      const bool created = create_for_writing(2, path) == 1;
      close_file_slot(2);
      return read == c.opens && whole == c.opens && created == c.opens;
    });
    EXPECT_EQ(outcome, test_child::Outcome::passed) << c.name;
  }
  EXPECT_EQ(std::filesystem::file_size(dir.file("plain")), 0u);   // emptied by the create
  // The refused creates left the FIFO where it was, and did not replace it with a regular file.
  EXPECT_TRUE(std::filesystem::is_fifo(dir.file("fifo")));
}

TEST(FileSlots, UniqueFilesAreNewAndLeaveTakenNamesAlone) {
  test::TempDir dir;
  const std::string pattern = game_path(dir.file("save-XXXXXX.tmp"));
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    // Each call fills the six X's with a fresh name, opens it on slot 4 and returns the name. The
    // remaining checks show that only the mark changes.
    const std::string path = create_unique_for_writing(4, pattern);
    ASSERT_EQ(path.size(), pattern.size());
    // Ten characters are "XXXXXX.tmp", so everything before the mark must match the pattern
    // exactly.
    EXPECT_EQ(path.substr(0, path.size() - 10), pattern.substr(0, pattern.size() - 10));
    EXPECT_EQ(path.substr(path.size() - 4), ".tmp");
    EXPECT_EQ(write_text(4, "x"), 1);
    EXPECT_EQ(finish_writing(4), 1);
    names.insert(path);
  }
  EXPECT_EQ(names.size(), 20u);
  for (const std::string& path : names) EXPECT_EQ(query_file_size(path), 1) << path;

  // A pattern without the mark, a missing folder and a bad slot all answer with an empty name.
  EXPECT_EQ(create_unique_for_writing(4, game_path(dir.file("no-mark.tmp"))), "");
  EXPECT_EQ(create_unique_for_writing(4, game_path(dir.file("missing\\x-XXXXXX"))), "");
  EXPECT_EQ(create_unique_for_writing(-1, pattern), "");
}

TEST(FileSlots, FinishingAWriteReportsEveryFailureSinceTheOpen) {
  struct Case {
    const char* name;
    std::optional<driver::FileStep> failing;
    int writes_ok;     // write_text's answer
    int finished;      // finish_writing's answer
  };
  const Case cases[] = {
      {"nothing fails", std::nullopt, 1, 1},
      {"the disk is full", driver::FileStep::write, 0, 0},
      {"the sync fails", driver::FileStep::sync, 1, 0},
      {"the close fails", driver::FileStep::close, 1, 0},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    // The entry given to run_scripted captures nothing, so the case's path and the answers it
    // records pass through statics. Each run sets them anew.
    static std::string path;
    static int wrote = -1, finished = -1, after = -1;
    path = dir.file("out");
    driver::ScriptedConfig config;
    // The hook answers ENOSPC only at the step the case names. With no failing step the optional
    // never equals a step, so nothing fails.
    config.file_fault = [&](driver::FileStep step, const std::string&) {
      return step == c.failing ? ENOSPC : 0;
    };
    driver::run_scripted(config, [] {
      create_for_writing(5, path);
      // Only the first write's answer is kept. In the table, a failed write answers 0 at once,
      // while a failed sync or close shows only in finish_writing. All three failures make
      // finish_writing answer 0.
      wrote = write_text(5, "0000000042");
      write_text(5, "0000000001");
      finished = finish_writing(5);
      after = write_text(5, "x");   // the slot is closed
    });
    EXPECT_EQ(wrote, c.writes_ok) << c.name;
    EXPECT_EQ(finished, c.finished) << c.name;
    EXPECT_EQ(after, 0) << c.name;
  }
  EXPECT_EQ(finish_writing(5), 0);   // not open
}

TEST(Folders, EntriesOfAFolder) {
  test::TempDir dir;
  dir.write("a", "");
  dir.write("b.tmp", "");
  std::filesystem::create_directories(dir.file("sub"));
  // Entries are names only, subfolders included. Their order is not fixed, hence the sort. A
  // missing path and a plain file both list nothing.
  std::vector<std::string> names = folder_entries(game_path(dir.str()) + "\\");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b.tmp", "sub"}));
  EXPECT_TRUE(folder_entries(dir.file("missing")).empty());
  EXPECT_TRUE(folder_entries(dir.file("a")).empty());
}

TEST(QueryFileSize, MissingFolderAndSizes) {
  test::TempDir dir;
  dir.write("empty", "");
  dir.write("five", "12345");
  struct Case {
    std::string path;
    int64_t size;
  };
  // The size query answers -1 for anything missing and -2 for a folder, with or without a closing
  // backslash. A file named with a closing backslash counts as missing, and so does the empty
  // path.
  const Case cases[] = {
      {dir.file("missing"), -1},
      {dir.str(), -2},
      {game_path(dir.str()) + "\\", -2},     // the game's folder test ends with a backslash
      {dir.file("empty"), 0},
      {game_path(dir.file("five")), 5},
      {game_path(dir.file("five")) + "\\", -1},
      {"", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(query_file_size(c.path), c.size) << c.path;
}

using test_account::EnvGuard;
using test_account::mode_of;

// The tests that make folders run with the umask 022.
class Umask {
 public:
  // The umask is process-wide, so the old mask is kept and put back when the guard ends.
  explicit Umask(mode_t mask) : old_(::umask(mask)) {}
  ~Umask() { ::umask(old_); }

 private:
  mode_t old_;
};

TEST(Folders, MakeOneLevelRemoveRename) {
  const Umask umask(022);
  test::TempDir dir;
  const std::string base = game_path(dir.str());
  // Only the last folder of a path is made, so "a\b" fails while "a" is missing. A closing
  // backslash is accepted once "a" exists.
  EXPECT_EQ(make_directory(base + "\\a\\b"), 0);   // one level only
  EXPECT_EQ(make_directory(base + "\\a"), 1);
  EXPECT_EQ(make_directory(base + "\\a"), 0);      // already there
  EXPECT_EQ(make_directory(base + "\\a\\b\\"), 1);
  EXPECT_EQ(query_file_size(base + "\\a\\b\\"), -2);
  // Under a umask of 022 alone a folder could keep group and other bits. The made folders are 0700
  // all the same.
  for (const char* made : {"a", "a/b"}) EXPECT_EQ(mode_of(dir.file(made)), 0700u) << made;

  dir.write("a/old.tmp", "new");
  dir.write("a/save", "old");
  // Renaming onto an existing file replaces it: "save" now holds the three bytes "new" and the old
  // name is gone.
  EXPECT_EQ(rename_file(base + "\\a\\old.tmp", base + "\\a\\save"), 1);
  EXPECT_EQ(query_file_size(base + "\\a\\old.tmp"), -1);
  EXPECT_EQ(query_file_size(base + "\\a\\save"), 3);
  EXPECT_EQ(rename_file(base + "\\a\\missing", base + "\\a\\x"), 0);

  EXPECT_EQ(remove_file(base + "\\a\\save"), 1);
  EXPECT_EQ(remove_file(base + "\\a\\save"), 0);
  EXPECT_EQ(remove_file(base + "\\a\\b"), 0);      // not a file
}

// The account's home as the password database has it.
std::string password_database_home() {
  // Answers empty when the account has no entry or the entry has no home.
  const passwd* entry = ::getpwuid(::getuid());
  return entry && entry->pw_dir ? entry->pw_dir : "";
}

TEST(ReadEnvVar, AppdataFallbackChain) {
  EnvGuard guard({"APPDATA", "XDG_DATA_HOME", "HOME"});
  const std::string account_data = password_database_home() + "/.local/share";
  ASSERT_EQ(account_data[0], '/') << "this account has no home in the password database";
  struct Case {
    const char* appdata;
    const char* xdg;
    const char* home;
    const char* expected;   // nullptr: the data folder of the account's home
  };
  const Case cases[] = {
      {"/a", "/x", "/h", "/a"},
      {nullptr, "/x", "/h", "/x"},
      {"", "/x", "/h", "/x"},   // empty counts as unset
      {nullptr, nullptr, "/h", "/h/.local/share"},
      {nullptr, "", "/h", "/h/.local/share"},
      // A relative one would lie in the working folder: it is ignored.
      {nullptr, "rel/x", "/h", "/h/.local/share"},
      {"rel/a", "/x", "/h", "/x"},
      {"rel/a", "rel/x", "/h", "/h/.local/share"},
      {nullptr, nullptr, "rel/h", nullptr},
      // No home in the environment: the account's.
      {nullptr, nullptr, nullptr, nullptr},
      {nullptr, nullptr, "", nullptr},
  };
  for (const Case& c : cases) {
    EnvGuard::set("APPDATA", c.appdata);
    EnvGuard::set("XDG_DATA_HOME", c.xdg);
    EnvGuard::set("HOME", c.home);
    const std::string expected = c.expected ? c.expected : account_data;
    // The lookup goes APPDATA, then XDG_DATA_HOME, then HOME with "/.local/share", then the
    // password database's home. Empty and relative values are skipped. The name "appdata" is
    // matched in either case.
    EXPECT_EQ(read_env_var("appdata"), expected);
    EXPECT_EQ(read_env_var("APPDATA"), expected);
  }
}

// The application-data folder is made whole, whichever of its folders are missing.
TEST(Folders, TheAppdataFolderIsMadeWithTheFoldersAboveIt) {
  EnvGuard guard({"APPDATA", "XDG_DATA_HOME", "HOME"});
  const Umask umask(022);
  struct Case {
    const char* name;
    const char* variable;                // set to the case's folder + the first `set` names
    std::vector<std::string> chain;      // the folders from the case's folder to the base
    size_t set;                          // how many of the chain the variable names
    size_t standing;                     // how many of the chain stand before
  };
  const std::vector<std::string> home_chain = {"home", ".local", "share"};
  const Case cases[] = {
      {"no home", "HOME", home_chain, 1, 0},
      {"a home without .local", "HOME", home_chain, 1, 1},
      {"a .local without share", "HOME", home_chain, 1, 2},
      {"everything stands", "HOME", home_chain, 1, 3},
      {"a data folder three folders deep", "XDG_DATA_HOME", {"x", "y", "data"}, 3, 0},
      {"an application-data folder under one that stands", "APPDATA", {"a", "b"}, 2, 1},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    std::string folder = dir.str(), named;
    std::vector<std::string> chain;
    // This builds the nested paths under the fresh folder. `named` is the path after the first
    // `set` of them, and the case's variable points there.
    for (size_t k = 0; k < c.chain.size(); ++k) {
      folder += "/" + c.chain[k];
      chain.push_back(folder);
      if (k + 1 == c.set) named = folder;
      // Folders that already exist are made 0751, so afterwards a mode of 0700 shows which folders
      // make_appdata_folder made and 0751 shows which it left alone. For example, with standing 2
      // under HOME, "home" and ".local" keep 0751 and only "share" is made.
      if (k < c.standing) {
        ASSERT_EQ(::mkdir(folder.c_str(), 0751), 0) << c.name;
        ::chmod(folder.c_str(), 0751);
      }
    }
    // The two other variables are unset, so the case's variable alone decides the folder.
    for (const char* variable : {"APPDATA", "XDG_DATA_HOME", "HOME"})
      EnvGuard::set(variable, variable == std::string(c.variable) ? named.c_str() : nullptr);
    // For HOME, `named` is ".../home", and the appdata path is ".../home/.local/share", the last
    // of the chain.
    ASSERT_EQ(read_env_var("appdata"), chain.back()) << c.name;
    EXPECT_EQ(make_appdata_folder(), 1) << c.name;
    for (size_t k = 0; k < chain.size(); ++k)
      EXPECT_EQ(mode_of(chain[k]), k < c.standing ? 0751u : 0700u) << c.name << ": " << chain[k];
    EXPECT_EQ(make_appdata_folder(), 1) << c.name << ", again";
  }

  // A file where a folder of the way belongs stops it, and stays as it is.
  test::TempDir dir;
  // A plain file named ".local" stands where HOME's chain needs a folder.
  dir.write(".local", "a file");
  EnvGuard::set("APPDATA", nullptr);
  EnvGuard::set("XDG_DATA_HOME", nullptr);
  EnvGuard::set("HOME", dir.str().c_str());
  EXPECT_EQ(make_appdata_folder(), 0);
  EXPECT_EQ(query_file_size(dir.file(".local")), 6);
}

TEST(ReadEnvVar, OtherNamesReadTheEnvironment) {
  EnvGuard guard({"MORVASK_TEST_VALUE"});
  EnvGuard::set("MORVASK_TEST_VALUE", "xyz");
  EXPECT_EQ(read_env_var("MORVASK_TEST_VALUE"), "xyz");
  EnvGuard::set("MORVASK_TEST_VALUE", nullptr);
  EXPECT_EQ(read_env_var("MORVASK_TEST_VALUE"), "");
}

TEST(FolderLocks, SharedLocksTogetherAnExclusiveOneAlone) {
  test::TempDir dir;
  const std::string folder = game_path(dir.str()) + "\\";
  // The second argument asks for an exclusive lock, and the third is how long to wait in
  // milliseconds. A nonzero answer is a handle for unlock_folder, and 0 means no lock.
  const int a = lock_folder(folder, 0, 0);
  const int b = lock_folder(folder, 0, 0);
  EXPECT_NE(a, 0);
  EXPECT_NE(b, 0);
  EXPECT_EQ(lock_folder(folder, 1, 0), 0);
  unlock_folder(a);
  EXPECT_EQ(lock_folder(folder, 1, 0), 0);
  unlock_folder(b);
  const int alone = lock_folder(folder, 1, 0);
  ASSERT_NE(alone, 0);

  // A shared lock waits for the exclusive one, for as long as it is told.
  const auto start = std::chrono::steady_clock::now();
  // With a wait of 50 ms the shared request fails only after at least that long.
  EXPECT_EQ(lock_folder(folder, 0, 50), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
  std::thread release([alone] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    unlock_folder(alone);
  });
  // The helper thread unlocks after 20 ms, well inside this wait, so the shared lock is granted.
  const int after = lock_folder(folder, 0, 10000);
  release.join();
  EXPECT_NE(after, 0);
  unlock_folder(after);

  // A process that ends lets its locks go, however it ends.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  // The child takes a shared lock, reports on the pipe whether it got it, and then sleeps until
  // killed. Reading the pipe makes the parent wait until the lock is held.
  test_child::Child holder([&] {
    const bool locked = lock_folder(folder, 0, 0) != 0;
    ::write(ready[1], locked ? "y" : "n", 1);
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    return false;
  });
  char locked = 0;
  ASSERT_EQ(::read(ready[0], &locked, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_EQ(locked, 'y');
  EXPECT_EQ(lock_folder(folder, 1, 0), 0);
  // A kill gives the child no chance to unlock, yet the exclusive lock is granted right after.
  holder.kill_now();
  const int free_again = lock_folder(folder, 1, 0);
  EXPECT_NE(free_again, 0);
  unlock_folder(free_again);

  // What is no folder cannot be locked; no lock is let go twice.
  dir.write("plain", "x");
  EXPECT_EQ(lock_folder(dir.file("missing"), 0, 0), 0);
  EXPECT_EQ(lock_folder(dir.file("plain"), 0, 0), 0);
  unlock_folder(0);
  unlock_folder(free_again);
}

// In the scripted driver relative paths start at the data folder and "appdata" is the
// configured folder.
void scripted_paths_entry();
std::string seen_appdata;
int64_t seen_size = 0;
void scripted_paths_entry() {
  // Run by run_scripted, which takes a plain function, so the answers pass through globals. The
  // relative path is resolved under data_dir, where the test wrote seven bytes.
  seen_appdata = read_env_var("appdata");
  seen_size = query_file_size("Levels\\1.mvk");
}

TEST(ScriptedFiles, DataFolderAndAppdata) {
  test::TempDir data, save;
  std::filesystem::create_directories(data.file("Levels"));
  data.write("Levels/1.mvk", "1234567");
  driver::ScriptedConfig config;
  config.data_dir = data.str();
  config.appdata_dir = save.str();
  driver::run_scripted(config, scripted_paths_entry);
  EXPECT_EQ(seen_appdata, save.str());
  EXPECT_EQ(seen_size, 7);
}

}  // namespace

// ---- The writer thread -----------------------------------------------------------------

namespace background {
std::mutex mutex;
std::condition_variable changed;
bool released = false;
std::vector<int> order;
std::vector<std::thread::id> threads;

void reset() {
  std::lock_guard<std::mutex> lock(mutex);
  released = false;
  order.clear();
  threads.clear();
}
// Each job records its number and its thread under the mutex. A holding job first waits until
// `released` is set, which keeps the writer thread busy so later jobs queue behind it.
std::function<void()> job(int k, bool hold = false) {
  return [k, hold] {
    std::unique_lock<std::mutex> lock(mutex);
    if (hold) changed.wait(lock, [] { return released; });
    order.push_back(k);
    threads.push_back(std::this_thread::get_id());
  };
}
std::vector<int> finished() {
  std::lock_guard<std::mutex> lock(mutex);
  return order;
}
}  // namespace background

TEST(BackgroundWrites, RunInOrderOffTheCallerAndAreWaitedFor) {
  background::reset();
  write_in_background(background::job(1, /*hold=*/true));
  // A job that throws does not stop the jobs after it: the order still reads 1 to 5.
  write_in_background([] { throw std::runtime_error("a failing write"); });
  for (int k = 2; k <= 5; ++k) write_in_background(background::job(k));
  // The caller went on while the first job still waits.
  EXPECT_TRUE(background::finished().empty());
  {
    std::lock_guard<std::mutex> lock(background::mutex);
    background::released = true;
  }
  background::changed.notify_all();
  // Returns only after every queued job has run, so the order can be read at once.
  wait_for_background_writes();
  EXPECT_EQ(background::finished(), (std::vector<int>{1, 2, 3, 4, 5}));
  for (std::thread::id id : background::threads) EXPECT_NE(id, std::this_thread::get_id());
}

bool done_on_return = false;
void scripted_background_entry() {
  // In a scripted run the job runs before write_in_background returns, so `finished` already holds
  // 7.
  write_in_background(background::job(7));
  done_on_return = background::finished() == std::vector<int>{7};
}

TEST(BackgroundWrites, AScriptedRunWritesAtOnceOnTheGamesThread) {
  background::reset();
  driver::ScriptedConfig config;
  driver::run_scripted(config, scripted_background_entry);
  EXPECT_TRUE(done_on_return);
  ASSERT_EQ(background::threads.size(), 1u);
  // The one recorded thread is the test's own, so the scripted entry and its write ran on the
  // caller's thread.
  EXPECT_EQ(background::threads[0], std::this_thread::get_id());
}
