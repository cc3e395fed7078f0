// The save file: its line format, the start-up validation, the readers and the
// crash-safe writer (a full disk, a taken temporary name, a kill during the write, a
// failed start save, a second copy of the game), and special files where the save should
// be.
#include "shell/save_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "support.h"
#include "tests/common/account.h"
#include "tests/common/child_process.h"

namespace {

using namespace shell_test;

// Builds a save line from plain numbers, the way a reader of the format would.
std::string field(uint32_t value) {
  std::string digits = std::to_string(value);
  return std::string(10 - digits.size(), '0') + digits;
}

std::string line_for(uint32_t level, const std::vector<uint32_t>& values) {
  uint32_t sum = level;
  for (uint32_t v : values) sum += v;
  std::string line = field(sum) + field(level);
  for (uint32_t v : values) line += field(v);
  return line;
}

using driver::FileStep;

class SaveFileTest : public ::testing::Test {
 protected:
  TempDir appdata;
  fs::path file() const { return save_path(appdata.path()); }
  fs::path folder() const { return file().parent_path(); }
  void SetUp() override { fs::create_directories(folder()); }

  // The names in the save folder besides the save file, sorted.
  std::vector<std::string> other_entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder()))
      if (entry.path() != file()) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // write_save_file(level, {value}) with the disk failing as fault says; or the level's
  // start save with write_start_save.
  void write_one(int32_t level, int32_t value,
                 decltype(driver::ScriptedConfig::file_fault) fault = {},
                 void (*writer)(int32_t, SaveFields) = write_save_file) {
    int32_t x = value;
    int32_t* const fields[] = {&x};
    const auto result = run_in_game(
        appdata.path(), [&] { writer(level, SaveFields(fields)); }, {}, std::move(fault));
    EXPECT_EQ(result.exit_code, 0);
  }

  void start_up() { run_in_game(appdata.path(), [] { validate_save_file(); }); }

  // Dates every entry of the save folder besides the save file a day back: left-overs of
  // writes long over, as a later start finds them.
  void age_other_entries() const {
    for (const std::string& name : other_entries())
      fs::last_write_time(folder() / name, fs::file_time_type::clock::now() - std::chrono::hours(24));
  }
};

// A fault hook that fails every try of one step with error.
auto failing(FileStep failing_step, int error) {
  return [=](FileStep step, const std::string&) { return step == failing_step ? error : 0; };
}

TEST_F(SaveFileTest, WriteGivesTheLineOfTenCharacterFieldsWithItsChecksum) {
  int32_t values[29];
  for (int i = 0; i < 29; ++i) values[i] = i * 37;
  values[0] = 800;
  values[1] = 1575;
  values[2] = 1;
  values[3] = 421;
  values[28] = 2147483647;  // the checksum wraps past 2^31
  std::vector<int32_t*> refs;
  for (int32_t& v : values) refs.push_back(&v);

  run_in_game(appdata.path(), [&] { write_save_file(1, refs); });

  std::vector<uint32_t> expected;
  for (int32_t v : values) expected.push_back(static_cast<uint32_t>(v));
  const std::string line = read_bytes(file());
  EXPECT_EQ(line.size(), 310u);
  EXPECT_EQ(line, line_for(1, expected));
  EXPECT_TRUE(other_entries().empty());

  // The start-up validation accepts what the writer wrote.
  run_in_game(appdata.path(), [] { validate_save_file(); });
  EXPECT_TRUE(fs::exists(file()));
}

TEST_F(SaveFileTest, WritingAndReadingBackGivesEveryFieldUnchanged) {
  int32_t a = 800, b = 3075, c = 0, d = 421, e = 123456789, f = 2000000000, g = 7;
  int32_t* const fields[] = {&a, &b, &c, &d, &e, &f, &g};
  const int32_t before[] = {a, b, c, d, e, f, g};
  int32_t level_seen = 0;
  run_in_game(appdata.path(), [&] {
    write_save_file(4, fields);
    for (int32_t* p : fields) *p = -99;
    read_save_file(4, fields);
    level_seen = saved_level();
  });
  for (int i = 0; i < 7; ++i) EXPECT_EQ(*fields[i], before[i]) << "field " << i + 3;
  EXPECT_EQ(level_seen, 4);
}

TEST_F(SaveFileTest, ANewWriteReplacesALongerOldLineCompletely) {
  write_bytes(file(), line_for(3, std::vector<uint32_t>(59, 5)));
  int32_t x = 11;
  int32_t* const fields[] = {&x};
  run_in_game(appdata.path(), [&] { write_save_file(2, fields); });
  EXPECT_EQ(read_bytes(file()), line_for(2, {11}));
}

// Each step of a save that a full or broken disk can fail, and whether the new save
// stands after it.
struct FailingStep {
  const char* name;
  FileStep step;
  int error;
  bool new_save_stands;
};
const FailingStep kFailingSteps[] = {
    {"no room for the temporary file", FileStep::create, ENOSPC, false},
    {"the disk fills while the line is written", FileStep::write, ENOSPC, false},
    {"the sync to the disk fails", FileStep::sync, EIO, false},
    {"the close reports a lost write", FileStep::close, EIO, false},
    {"the rename fails", FileStep::rename, EIO, false},
    {"the folder sync fails after the rename", FileStep::sync_folder, EIO, true},
};

TEST_F(SaveFileTest, AFailingDiskLeavesThePreviousSaveAndNoTemporaryFile) {
  const std::string old_line = line_for(2, {1, 2, 3});
  for (const FailingStep& c : kFailingSteps) {
    write_bytes(file(), old_line);
    write_one(2, 5, failing(c.step, c.error));
    EXPECT_EQ(read_bytes(file()), c.new_save_stands ? line_for(2, {5}) : old_line) << c.name;
    EXPECT_TRUE(other_entries().empty()) << c.name;
    // The disk has room again: the next save is written and passes the start-up check.
    write_one(2, 6);
    start_up();
    EXPECT_EQ(read_bytes(file()), line_for(2, {6})) << c.name;
  }
}

// A level's start save that fails leaves no save at all: the save that stood is of
// another level (or an earlier game), and a reload must find no file.
TEST_F(SaveFileTest, AStartSaveThatFailsRemovesTheSaveThatStood) {
  for (const FailingStep& c : kFailingSteps) {
    for (int32_t old_level : {3, 1}) {
      write_bytes(file(), line_for(static_cast<uint32_t>(old_level), {4, 4}));
      write_one(1, 5, failing(c.step, c.error), write_start_save);
      if (c.new_save_stands)
        EXPECT_EQ(read_bytes(file()), line_for(1, {5})) << c.name;
      else
        EXPECT_FALSE(fs::exists(file())) << c.name << ", a save of level " << old_level;
      EXPECT_TRUE(other_entries().empty()) << c.name;
    }
  }
  // Written, it replaces the save that stood like any other save.
  write_bytes(file(), line_for(3, {4, 4}));
  write_one(1, 5, {}, write_start_save);
  EXPECT_EQ(read_bytes(file()), line_for(1, {5}));
}

// A second copy of the game, started while the first one writes a save, leaves that
// save's temporary file alone; once no copy writes, a left-over goes at the next start.
TEST_F(SaveFileTest, AnotherCopysStartUpLeavesTheTemporaryFileOfASaveBeingWritten) {
  write_bytes(file(), line_for(2, {1}));
  int at_rename[2], go_on[2];
  ASSERT_EQ(::pipe(at_rename), 0);
  ASSERT_EQ(::pipe(go_on), 0);
  test_child::Child first_copy([&] {
    write_one(2, 5, [&](FileStep step, const std::string&) {
      if (step == FileStep::rename) {
        char byte = 'r';
        ::write(at_rename[1], &byte, 1);
        ::read(go_on[0], &byte, 1);
      }
      return 0;
    });
    return true;
  });
  char byte = 0;
  ASSERT_EQ(::read(at_rename[0], &byte, 1), 1);
  ASSERT_EQ(other_entries().size(), 1u);   // the first copy's line, written and synced
  age_other_entries();                     // a write as slow as a stalled disk's
  start_up();                              // the second copy
  EXPECT_EQ(other_entries().size(), 1u);
  ::write(go_on[1], &byte, 1);
  EXPECT_EQ(first_copy.wait(std::chrono::seconds(10)), test_child::Outcome::passed);
  EXPECT_EQ(read_bytes(file()), line_for(2, {5}));
  EXPECT_TRUE(other_entries().empty());
  for (int fd : {at_rename[0], at_rename[1], go_on[0], go_on[1]}) ::close(fd);
}

// Where the save folder cannot be locked (here: another program holds it), the game
// still starts and saves; only left-overs wait for a start that can lock it.
TEST_F(SaveFileTest, ASaveFolderThatCannotBeLockedStillStartsAndSaves) {
  const std::string good = line_for(1, {7});
  write_bytes(file(), good);
  write_bytes(folder() / "Spielstand-a1b2c3.tmp", "0000000");
  age_other_entries();
  const int held = ::open(folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  start_up();
  EXPECT_EQ(read_bytes(file()), good);
  EXPECT_EQ(other_entries(), std::vector<std::string>{"Spielstand-a1b2c3.tmp"});
  write_one(1, 8);
  EXPECT_EQ(read_bytes(file()), line_for(1, {8}));
  ::close(held);
  start_up();
  EXPECT_TRUE(other_entries().empty());
}

TEST_F(SaveFileTest, ATemporaryFileThatCannotBeRemovedGoesAtTheNextStart) {
  const std::string old_line = line_for(1, {7});
  write_bytes(file(), old_line);
  write_one(1, 8, [](FileStep step, const std::string&) {
    return step == FileStep::write ? ENOSPC : step == FileStep::remove ? EIO : 0;
  });
  EXPECT_EQ(read_bytes(file()), old_line);
  ASSERT_EQ(other_entries().size(), 1u);
  age_other_entries();
  start_up();
  EXPECT_TRUE(other_entries().empty());
  EXPECT_EQ(read_bytes(file()), old_line);
}

TEST_F(SaveFileTest, ATakenTemporaryNameDoesNotStopTheSave) {
  // The fixed name of earlier versions is a folder, and the first names tried are taken.
  fs::create_directories(folder() / "Spielstand.tmp");
  int taken = 3;
  write_one(2, 5, [&](FileStep step, const std::string&) {
    return step == FileStep::create && taken-- > 0 ? EEXIST : 0;
  });
  EXPECT_EQ(read_bytes(file()), line_for(2, {5}));
  EXPECT_EQ(other_entries(), std::vector<std::string>{"Spielstand.tmp"});

  // With every name taken the save stays as it was.
  write_one(2, 6, failing(FileStep::create, EEXIST));
  EXPECT_EQ(read_bytes(file()), line_for(2, {5}));
}

// Left-overs are the temporary names of old writes; a temporary file written a moment
// ago may belong to a copy of the game that writes without the folder's lock.
TEST_F(SaveFileTest, TheStartUpRemovesOnlyLeftOverTemporaryFiles) {
  const std::string good = line_for(1, {800, 1575});
  write_bytes(file(), good);
  for (const char* name : {"Spielstand.tmp", "Spielstand-a1b2c3.tmp", "Spielstand-zzzzzz.tmp"})
    write_bytes(folder() / name, "0000000");
  std::vector<std::string> kept = {"Notizen.txt", "Spielstand-1.tmp", "Spielstand-abcdef.bak",
                                   "Spielstand-folder.tmp"};
  for (const std::string& name : kept) write_bytes(folder() / name, "x");
  fs::remove(folder() / "Spielstand-folder.tmp");
  fs::create_directories(folder() / "Spielstand-folder.tmp");
  age_other_entries();
  write_bytes(folder() / "Spielstand-n0w4bc.tmp", "0000000");
  kept.push_back("Spielstand-n0w4bc.tmp");
  // A file dated ahead of the clock is no left-over either.
  write_bytes(folder() / "Spielstand-later1.tmp", "0000000");
  fs::last_write_time(folder() / "Spielstand-later1.tmp",
                      fs::file_time_type::clock::now() + std::chrono::hours(1));
  kept.push_back("Spielstand-later1.tmp");
  std::sort(kept.begin(), kept.end());
  start_up();
  EXPECT_EQ(other_entries(), kept);
  EXPECT_EQ(read_bytes(file()), good);
}

TEST_F(SaveFileTest, AKillDuringASaveLeavesTheOldOrTheNewSaveWhole) {
  // A child writes saves of 29 equal values 1, 2, 3, ... as fast as it can and is killed
  // at a different moment each time; the file must then hold one of those lines whole.
  constexpr int kills = 40;
  constexpr int field_count = 29;
  auto line_of = [](uint32_t k) { return line_for(1, std::vector<uint32_t>(field_count, k)); };
  int cut_in_the_middle = 0;
  uint32_t last_seen = 0;
  for (int kill = 0; kill < kills; ++kill) {
    write_bytes(file(), line_of(last_seen));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    test_child::Child writer([&] {
      ::close(ready[0]);
      run_in_game(appdata.path(), [&] {
        int32_t values[field_count];
        std::vector<int32_t*> refs;
        for (int32_t& v : values) refs.push_back(&v);
        ::write(ready[1], "r", 1);
        for (int32_t k = static_cast<int32_t>(last_seen) + 1;; ++k) {
          std::fill(std::begin(values), std::end(values), k);
          write_save_file(1, refs);
        }
      });
      return false;
    });
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(200 + 173 * kill));
    writer.kill_now();

    const std::string line = read_bytes(file());
    const uint32_t k = static_cast<uint32_t>(save_field_value(line, 2 + field_count));
    EXPECT_EQ(line, line_of(k)) << "kill " << kill;
    EXPECT_GE(k, last_seen) << "kill " << kill;
    last_seen = k;
    if (!other_entries().empty()) ++cut_in_the_middle;
    age_other_entries();
    start_up();
    EXPECT_TRUE(other_entries().empty()) << "kill " << kill;
    EXPECT_EQ(read_bytes(file()), line) << "kill " << kill;
  }
  RecordProperty("kills_during_a_write", cut_in_the_middle);
  RecordProperty("saves_written", static_cast<int>(last_seen));
}

TEST_F(SaveFileTest, ASpecialFileAtTheSavePathIsASaveThatCannotBeOpened) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
  };
  const Case cases[] = {
      {"a FIFO", [](const fs::path& p) { ::mkfifo(p.c_str(), 0644); }},
      {"a link to a FIFO",
       [](const fs::path& p) {
         ::mkfifo((p.string() + ".fifo").c_str(), 0644);
         fs::create_symlink(p.filename().string() + ".fifo", p);
       }},
      {"a link to a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
  };
  for (const Case& c : cases) {
    fs::remove_all(folder());
    fs::create_directories(folder());
    c.make(file());
    const fs::file_type type = fs::status(file()).type();
    // Nothing waits for a writer that never comes: each reader answers at once, as for a
    // save that cannot be opened, and the start-up leaves the file alone.
    const auto outcome = test_child::run_in_child([&] {
      int32_t level = -1;
      int32_t a = 17;
      bool exists = false;
      int32_t* const fields[] = {&a};
      run_in_game(appdata.path(), [&] {
        validate_save_file();
        level = saved_level();
        read_save_file(1, fields);
        exists = save_file_exists();
      });
      return level == 0 && a == 17 && exists;
    });
    EXPECT_EQ(outcome, test_child::Outcome::passed) << c.name;
    EXPECT_EQ(fs::status(file()).type(), type) << c.name;
    // A save replaces it with a plain file.
    write_one(1, 9);
    if (!fs::is_regular_file(fs::symlink_status(file()))) {
      ADD_FAILURE() << c.name << ": the save did not replace it";
      continue;
    }
    EXPECT_EQ(read_bytes(file()), line_for(1, {9})) << c.name;
  }
}

TEST_F(SaveFileTest, AWriteIntoAMissingFolderIsIgnored) {
  fs::remove_all(file().parent_path());
  int32_t x = 5;
  int32_t* const fields[] = {&x};
  const auto result = run_in_game(appdata.path(), [&] { write_save_file(1, fields); });
  EXPECT_TRUE(result.ended_by_program);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_FALSE(fs::exists(file()));
}

struct ValidationCase {
  const char* name;
  std::string content;  // empty name of content with folder=true: a folder
  bool folder;
  bool kept;
};

TEST_F(SaveFileTest, ValidationDeletesOnlyAFileWhoseChecksumDiffers) {
  const std::string good = line_for(1, {800, 1575, 1, 421});
  std::string wrong = good;
  wrong[9] = wrong[9] == '9' ? '8' : '9';
  const ValidationCase cases[] = {
      {"valid", good, false, true},
      {"wrong checksum", wrong, false, false},
      {"empty", "", false, true},
      {"short last field counts its characters", field(12 + 34) + field(12) + "34", false, true},
      {"short last field missing from the sum", field(12) + field(12) + "34", false, false},
      {"extra fields are summed", line_for(1, std::vector<uint32_t>(40, 3)), false, true},
      {"only the first line", good + "\r\n" + field(1), false, true},
      {"a NUL ends the line", good + std::string(1, '\0') + field(1), false, true},
      {"damaged digits read up to the first other character",
       field(1 + 12) + field(1) + "0000012abc", false, true},
      {"blanks and a sign", field(8) + "        +3" + "         5", false, true},
      {"a folder in its place", "", true, true},
  };
  for (const ValidationCase& c : cases) {
    fs::remove_all(file());
    if (c.folder)
      fs::create_directories(file());
    else
      write_bytes(file(), c.content);
    const auto result = run_in_game(appdata.path(), [] { validate_save_file(); });
    EXPECT_EQ(result.exit_code, 0) << c.name;
    EXPECT_EQ(fs::exists(file()), c.kept) << c.name;
  }
  // A missing file stays missing and nothing fails.
  fs::remove_all(file());
  EXPECT_EQ(run_in_game(appdata.path(), [] { validate_save_file(); }).exit_code, 0);
  EXPECT_FALSE(fs::exists(file()));
}

TEST_F(SaveFileTest, SavedLevelAndExistence) {
  struct Case {
    const char* name;
    int kind;  // 0 missing, 1 file, 2 folder
    std::string content;
    int32_t level;
    bool exists;
  };
  const Case cases[] = {
      {"missing", 0, "", 0, false},
      {"a folder", 2, "", 0, true},
      {"empty", 1, "", 0, true},
      {"level 3", 1, line_for(3, {1, 2}), 3, true},
      {"level 0", 1, line_for(0, {1}), 0, true},
      {"level 7", 1, line_for(7, {1}), 7, true},
      {"checksum not tested", 1, field(999) + field(2), 2, true},
  };
  for (const Case& c : cases) {
    fs::remove_all(file());
    if (c.kind == 1) write_bytes(file(), c.content);
    if (c.kind == 2) fs::create_directories(file());
    int32_t level = -1;
    bool exists = false;
    run_in_game(appdata.path(), [&] {
      level = saved_level();
      exists = save_file_exists();
    });
    EXPECT_EQ(level, c.level) << c.name;
    EXPECT_EQ(exists, c.exists) << c.name;
  }
}

TEST_F(SaveFileTest, ReadFillsTheFieldsItHasAndZeroBeyondTheLine) {
  // Two saved values and the start of a third: the rest of the level's fields read 0.
  write_bytes(file(), field(0) + field(2) + field(640) + field(75) + "00012");
  int32_t v[5] = {9, 9, 9, 9, 9};
  int32_t* const fields[] = {&v[0], &v[1], &v[2], &v[3], &v[4]};
  run_in_game(appdata.path(), [&] { read_save_file(2, fields); });
  EXPECT_EQ(v[0], 640);
  EXPECT_EQ(v[1], 75);
  EXPECT_EQ(v[2], 12);
  EXPECT_EQ(v[3], 0);
  EXPECT_EQ(v[4], 0);
}

TEST_F(SaveFileTest, ReadIgnoresExtraFields) {
  write_bytes(file(), line_for(1, {5, 6, 7, 8}));
  int32_t a = 0, b = 0;
  int32_t* const fields[] = {&a, &b};
  run_in_game(appdata.path(), [&] { read_save_file(1, fields); });
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 6);
}

TEST_F(SaveFileTest, ReadOfAMissingFileChangesNothing) {
  int32_t a = 17;
  int32_t* const fields[] = {&a};
  const auto result = run_in_game(appdata.path(), [&] { read_save_file(1, fields); });
  EXPECT_EQ(a, 17);
  EXPECT_EQ(result.exit_code, 0);
}

TEST_F(SaveFileTest, ASaveOfAnotherLevelEndsTheProgramBeforeAnyFieldChanges) {
  write_bytes(file(), line_for(2, {5}));
  int32_t a = 17;
  int32_t* const fields[] = {&a};
  bool returned = false;
  const auto result = run_in_game(appdata.path(), [&] {
    read_save_file(1, fields);
    returned = true;
  });
  EXPECT_TRUE(result.ended_by_program);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_FALSE(returned);
  EXPECT_EQ(a, 17);
}

TEST(SaveFieldValue, ReadsEachFieldByTheFieldRule) {
  struct Case {
    std::string line;
    int k;
    int32_t value;
  };
  const Case cases[] = {
      {"00000008000000001575", 1, 800},
      {"00000008000000001575", 2, 1575},
      {"00000008000000001575", 3, 0},      // past the end
      {"0000000800000", 2, 0},             // a short slice of zeros
      {"000000080000012", 2, 12},          // a short slice
      {"   \t   -42", 1, -42},
      {"+000000007", 1, 7},
      {"00012x4567", 1, 12},
      {"abcdefghij", 1, 0},
      {"-", 1, 0},
      {"4294967295", 1, -1},               // the low 32 bits
      {"9999999999", 1, static_cast<int32_t>(9999999999LL & 0xFFFFFFFF)},
      {"", 1, 0},
      // Fields whose first character lies past 2^31: a field past the end, not a wrapped
      // position somewhere in the line.
      {"0000000042", 214748366, 0},
      {"0000000042", INT_MAX, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(save_field_value(c.line, c.k), c.value) << "'" << c.line << "' field " << c.k;
}

}  // namespace

// Outside a scripted run the write is finished on the writer thread: every read after it,
// whatever its kind, sees the new save, and so does the next process.
TEST_F(SaveFileTest, AReadRightAfterABackgroundWriteSeesThatSave) {
  const test_account::EnvGuard environment({"APPDATA"});
  test_account::EnvGuard::set("APPDATA", appdata.path().c_str());
  for (int32_t k = 1; k <= 12; ++k) {
    int32_t value = k;
    int32_t* const fields[] = {&value};
    const int32_t level = 1 + k % 4;
    if (k % 3 == 2) fs::remove(file());   // the existence check has to wait for the write
    write_save_file(level, fields);
    value = 0;
    switch (k % 3) {
      case 0: EXPECT_EQ(saved_level(), level) << k; break;
      case 1: read_save_file(level, fields); EXPECT_EQ(value, k); break;
      case 2: EXPECT_TRUE(save_file_exists()) << k; break;
    }
  }
  wait_for_background_writes();
  EXPECT_EQ(read_bytes(file()), line_for(1, {12}));
  EXPECT_TRUE(other_entries().empty());
}
