// The save file: its line format, the start-up validation, the readers and the
// crash-safe writer.
#include "shell/save_file.h"

#include <gtest/gtest.h>

#include <vector>

#include "support.h"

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

class SaveFileTest : public ::testing::Test {
 protected:
  TempDir appdata;
  fs::path file() const { return save_path(appdata.path()); }
  void SetUp() override { fs::create_directories(file().parent_path()); }
};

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
  EXPECT_FALSE(fs::exists(file().parent_path() / "Spielstand.tmp"));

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

TEST_F(SaveFileTest, AWriteThatCannotCompleteLeavesThePreviousSave) {
  const std::string old_line = line_for(2, {1, 2, 3});
  write_bytes(file(), old_line);
  // Something that cannot be written stands where the new line would be built.
  fs::create_directories(file().parent_path() / "Spielstand.tmp");
  int32_t x = 5;
  int32_t* const fields[] = {&x};
  const auto result = run_in_game(appdata.path(), [&] { write_save_file(2, fields); });
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(read_bytes(file()), old_line);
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
  };
  for (const Case& c : cases)
    EXPECT_EQ(save_field_value(c.line, c.k), c.value) << "'" << c.line << "' field " << c.k;
}

}  // namespace
