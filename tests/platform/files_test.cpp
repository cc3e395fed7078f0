// File slots, line reading, sizes, folders and the environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "helpers.h"
#include "platform/platform.h"

namespace {

// The game writes paths with backslashes; the tests do the same.
std::string game_path(const std::string& host) {
  std::string p = host;
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

TEST(ReadTextLine, LineEnds) {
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
    dir.write("lines.txt", c.bytes);
    ASSERT_EQ(open_for_reading(3, game_path(dir.file("lines.txt"))), 1) << c.name;
    std::vector<std::string> got;
    while (!at_end_of_file(3) && got.size() < 10) got.push_back(read_text_line(3));
    close_file_slot(3);
    EXPECT_EQ(got, c.lines) << c.name;
  }
}

TEST(ReadTextLine, ByteLinesReadTheSame) {
  test::TempDir dir;
  dir.write("f", std::string("1\r\n2\r3\0", 7));
  ASSERT_EQ(open_for_reading(1, dir.file("f")), 1);
  EXPECT_EQ(read_byte_line(1), "1");
  EXPECT_EQ(read_byte_line(1), "2");
  EXPECT_EQ(read_byte_line(1), "3");
  EXPECT_EQ(at_end_of_file(1), 1);
  EXPECT_EQ(read_byte_line(1), "");   // reading on at the end gives empty lines
  close_file_slot(1);
}

TEST(FileSlots, FailuresAnswerZero) {
  test::TempDir dir;
  EXPECT_EQ(open_for_reading(1, dir.file("missing")), 0);
  EXPECT_EQ(open_for_reading(1, dir.str()), 0);                       // a folder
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
  EXPECT_EQ(query_file_size(path), 20);
  ASSERT_EQ(open_for_reading(2, path), 1);
  EXPECT_EQ(read_text_line(2), "00000000420000000001");
  EXPECT_EQ(at_end_of_file(2), 1);
  close_file_slot(2);
}

TEST(QueryFileSize, MissingFolderAndSizes) {
  test::TempDir dir;
  dir.write("empty", "");
  dir.write("five", "12345");
  struct Case {
    std::string path;
    int64_t size;
  };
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

TEST(Folders, MakeOneLevelRemoveRename) {
  test::TempDir dir;
  const std::string base = game_path(dir.str());
  EXPECT_EQ(make_directory(base + "\\a\\b"), 0);   // one level only
  EXPECT_EQ(make_directory(base + "\\a"), 1);
  EXPECT_EQ(make_directory(base + "\\a"), 0);      // already there
  EXPECT_EQ(make_directory(base + "\\a\\b\\"), 1);
  EXPECT_EQ(query_file_size(base + "\\a\\b\\"), -2);

  dir.write("a/old.tmp", "new");
  dir.write("a/save", "old");
  EXPECT_EQ(rename_file(base + "\\a\\old.tmp", base + "\\a\\save"), 1);
  EXPECT_EQ(query_file_size(base + "\\a\\old.tmp"), -1);
  EXPECT_EQ(query_file_size(base + "\\a\\save"), 3);
  EXPECT_EQ(rename_file(base + "\\a\\missing", base + "\\a\\x"), 0);

  EXPECT_EQ(remove_file(base + "\\a\\save"), 1);
  EXPECT_EQ(remove_file(base + "\\a\\save"), 0);
  EXPECT_EQ(remove_file(base + "\\a\\b"), 0);      // not a file
}

// Sets or clears environment variables for one test and restores them after.
class EnvGuard {
 public:
  explicit EnvGuard(std::vector<std::string> names) : names_(std::move(names)) {
    for (const std::string& n : names_) {
      const char* v = std::getenv(n.c_str());
      saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
    }
  }
  ~EnvGuard() {
    for (size_t i = 0; i < names_.size(); ++i) {
      if (saved_[i]) setenv(names_[i].c_str(), saved_[i]->c_str(), 1);
      else unsetenv(names_[i].c_str());
    }
  }
  static void set(const char* name, const char* value) {
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }

 private:
  std::vector<std::string> names_;
  std::vector<std::optional<std::string>> saved_;
};

TEST(ReadEnvVar, AppdataFallbackChain) {
  EnvGuard guard({"APPDATA", "XDG_DATA_HOME", "HOME"});
  struct Case {
    const char* appdata;
    const char* xdg;
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"/a", "/x", "/h", "/a"},
      {nullptr, "/x", "/h", "/x"},
      {"", "/x", "/h", "/x"},   // empty counts as unset
      {nullptr, nullptr, "/h", "/h/.local/share"},
      {nullptr, "", "/h", "/h/.local/share"},
      {nullptr, nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    EnvGuard::set("APPDATA", c.appdata);
    EnvGuard::set("XDG_DATA_HOME", c.xdg);
    EnvGuard::set("HOME", c.home);
    EXPECT_EQ(read_env_var("appdata"), c.expected);
    EXPECT_EQ(read_env_var("APPDATA"), c.expected);
  }
}

TEST(ReadEnvVar, OtherNamesReadTheEnvironment) {
  EnvGuard guard({"MORVASK_TEST_VALUE"});
  EnvGuard::set("MORVASK_TEST_VALUE", "xyz");
  EXPECT_EQ(read_env_var("MORVASK_TEST_VALUE"), "xyz");
  EnvGuard::set("MORVASK_TEST_VALUE", nullptr);
  EXPECT_EQ(read_env_var("MORVASK_TEST_VALUE"), "");
}

// In the scripted driver relative paths start at the data folder and "appdata" is the
// configured folder.
void scripted_paths_entry();
std::string seen_appdata;
int64_t seen_size = 0;
void scripted_paths_entry() {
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
