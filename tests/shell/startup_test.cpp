// Start-up: the device chain and its messages, the save folders and the start-up
// validation, the data-file tests, the display, and the way into the main menu.
#include <gtest/gtest.h>

#include <cstdlib>

#include "shell/game.h"
#include "shell/integrity.h"
#include "support.h"
#include "tests/common/account.h"

namespace {

using namespace shell_test;

// Each test gets a fresh fixture folder and an empty app-data folder. config() caps the run at 3
// frames, so a start that reaches the menu is stopped by the frame limit and not by the program.
struct StartupTest : ::testing::Test {
  FixtureData data;
  TempDir appdata;
  driver::ScriptedConfig config() const {
    driver::ScriptedConfig c = config_for(data, appdata.path());
    c.max_frames = 3;
    return c;
  }
};

// Three frames with ended_by_program false means the start passed every check and kept running
// frames.
TEST_F(StartupTest, AnIntactFolderReachesTheMenuWithItsTitleAndSaveFolders) {
  const auto result = run_game(&data.expectation, config());
  EXPECT_EQ(result.frames, 3);  // still running when the run was stopped
  EXPECT_FALSE(result.ended_by_program);
  EXPECT_EQ(driver::scripted_window_title(), "Morvask 1.0.1");
  EXPECT_TRUE(driver::scripted_error_boxes().empty());
  EXPECT_TRUE(fs::is_directory(appdata.path() / "Quenlit" / "Morvask"));
}

// Failing device k must produce exactly one box with that device's message and stop before
// anything later: no frame, no window title and no save folder.
TEST_F(StartupTest, AFailingDeviceShowsItsMessageAndEndsBeforeTheNextOne) {
  struct Case {
    int device;
    const char* title;
    const char* text;
  };
  const Case cases[] = {
      {1, "DirectX-Fehler", "Grafik-Initialisierung fehlgeschlagen."},
      {2, "DirectX-Fehler", "Maus-Initialisierung fehlgeschlagen."},
      {3, "DirectX-Fehler", "Tastatur-Initialisierung fehlgeschlagen."},
      {4, "DirectX-Fehler", "Sound-Initialisierung fehlgeschlagen."},
      {5, "3D-Hardware-Fehler", "Initialisierung fehlgeschlagen."},
  };
  // Every case reuses the same app-data folder, so the save-folder check also shows that no
  // earlier case created it.
  for (const Case& c : cases) {
    driver::ScriptedConfig cfg = config();
    cfg.failing_device = c.device;
    const auto result = run_game(&data.expectation, cfg);
    EXPECT_TRUE(result.ended_by_program) << c.device;
    EXPECT_EQ(result.exit_code, 0) << c.device;
    EXPECT_EQ(result.frames, 0) << c.device;
    ASSERT_EQ(driver::scripted_error_boxes().size(), 1u) << c.device;
    EXPECT_EQ(driver::scripted_error_boxes()[0].first, c.title);
    EXPECT_EQ(driver::scripted_error_boxes()[0].second, c.text);
    EXPECT_EQ(driver::scripted_window_title(), "") << c.device;
    // The start-up ends before it reaches the save folders.
    EXPECT_FALSE(fs::exists(appdata.path() / "Quenlit")) << c.device;
  }
}

// Device 6 ends the start with no error box at all, unlike devices 1 to 5.
TEST_F(StartupTest, ADisplayThatCannotOpenEndsSilently) {
  driver::ScriptedConfig cfg = config();
  cfg.failing_device = 6;
  const auto result = run_game(&data.expectation, cfg);
  EXPECT_TRUE(result.ended_by_program);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.frames, 0);
  EXPECT_TRUE(driver::scripted_error_boxes().empty());
}

// The damage is applied to a fresh folder after copying its expectation, so the run compares the
// damaged files against the sums and sizes of the intact ones; the empty window title shows the
// end came before the display opened.
TEST_F(StartupTest, AChangedOrMissingDataFileEndsSilentlyBeforeTheDisplayOpens) {
  struct Case {
    const char* name;
    std::function<void(FixtureData&)> damage;
  };
  const Case cases[] = {
      {"grid 3 changed by one byte",
       [](FixtureData& d) {
         std::string s = read_bytes(d.grid(3));
         // Grid 3 starts with '.', so adding one turns 46 into 47 and moves the sum by exactly
         // one.
         s[0] = static_cast<char>(s[0] + 1);
         write_bytes(d.grid(3), s);
       }},
      {"grid 4 missing", [](FixtureData& d) { fs::remove(d.grid(4)); }},
      {"grid 1 emptied", [](FixtureData& d) { write_bytes(d.grid(1), ""); }},
      {"grid 2 a folder",
       [](FixtureData& d) {
         fs::remove(d.grid(2));
         fs::create_directories(d.grid(2));
       }},
      {"picture 439 missing", [](FixtureData& d) { fs::remove(d.picture(439)); }},
      {"picture 101 one byte longer",
       [](FixtureData& d) { write_bytes(d.picture(101), read_bytes(d.picture(101)) + "x"); }},
  };
  for (const Case& c : cases) {
    FixtureData fresh;
    const IntegrityExpectation expected = fresh.expectation;
    c.damage(fresh);
    driver::ScriptedConfig cfg = config_for(fresh, appdata.path());
    cfg.max_frames = 3;
    const auto result = run_game(&expected, cfg);
    EXPECT_TRUE(result.ended_by_program) << c.name;
    EXPECT_EQ(result.exit_code, 0) << c.name;
    EXPECT_EQ(result.frames, 0) << c.name;
    EXPECT_EQ(driver::scripted_window_title(), "") << c.name;
    EXPECT_TRUE(driver::scripted_error_boxes().empty()) << c.name;
  }
}

TEST_F(StartupTest, GridSumsIgnoreLineEnds) {
  // All four variants carry the same 11 non-line-end bytes, with LF, CRLF or CR line ends and with
  // or without a final line end, so each sum must equal that of the first variant.
  const std::string variants[] = {
      "..##\n#..H\n####",
      "..##\n#..H\n####\n",
      "..##\r\n#..H\r\n####\r\n",
      "..##\r#..H\r####",
  };
  const int32_t expected = independent_byte_sum(variants[0]);
  for (const std::string& v : variants) {
    write_bytes(data.grid(1), v);
    int32_t sum = -1;
    bool opened = false;
    // The call runs inside a scripted run whose data folder is the fixture's, and the backslash
    // path "Levels\\1.mvk" is expected to reach grid(1).
    run_in_game(appdata.path(), [&] { opened = grid_file_byte_sum(3, "Levels\\1.mvk", sum); },
                data.dir.path());
    EXPECT_TRUE(opened);
    EXPECT_EQ(sum, expected);
  }
  // High bytes count as 128..255.
  write_bytes(data.grid(1), "\xE4\xFF");
  int32_t sum = 0;
  run_in_game(appdata.path(), [&] { grid_file_byte_sum(3, "Levels\\1.mvk", sum); },
              data.dir.path());
  EXPECT_EQ(sum, 0xE4 + 0xFF);
}

TEST_F(StartupTest, AWrongChecksumIsDeletedAndAGoodSaveKept) {
  const fs::path save = save_path(appdata.path());
  write_bytes(save, "00000000050000000001000000000");  // 5 is not 1 + 0
  // The same path is reused with a second save file, so the test shows a good save being kept, not
  // just a bad one being removed.
  run_game(&data.expectation, config());
  EXPECT_FALSE(fs::exists(save));

  write_bytes(save, "00000000050000000001000000004");
  run_game(&data.expectation, config());
  EXPECT_TRUE(fs::exists(save));
}

TEST_F(StartupTest, AFileWhereTheSaveFolderBelongsDoesNotStopTheStart) {
  // A plain file named Quenlit stands where the save folder would be created; the start must still
  // reach three frames.
  write_bytes(appdata.path() / "Quenlit", "not a folder");
  const auto result = run_game(&data.expectation, config());
  EXPECT_EQ(result.frames, 3);
  EXPECT_FALSE(result.ended_by_program);
}

TEST_F(StartupTest, WithoutAnAppdataFolderTheSaveGoesUnderTheXdgDataFolder) {
  TempDir xdg;
  {
    // The run happens inside this block, so it sees APPDATA unset and XDG_DATA_HOME pointing at
    // the xdg folder.
    const test_account::EnvGuard environment({"APPDATA", "XDG_DATA_HOME"});
    test_account::EnvGuard::set("APPDATA", nullptr);
    test_account::EnvGuard::set("XDG_DATA_HOME", xdg.path().c_str());
    // An empty app-data path gives the game no app-data folder, so it must fall back to the
    // environment.
    driver::ScriptedConfig cfg = config_for(data, "");
    cfg.max_frames = 3;
    run_game(&data.expectation, cfg);
  }
  EXPECT_TRUE(fs::is_directory(xdg.path() / "Quenlit" / "Morvask"));
}

// Runs against the real data folder with a nullptr expectation, the shipped table, and is skipped
// until that folder exists.
TEST(ShippedData, TheShippedFolderPassesItsOwnIntegrityTable) {
  if (!fs::exists(fs::path(MORVASK_DATA_DIR) / "Levels" / "1.mvk"))
    GTEST_SKIP() << "the data folder has not been generated yet";
  TempDir appdata;
  driver::ScriptedConfig cfg;
  cfg.data_dir = MORVASK_DATA_DIR;
  cfg.appdata_dir = appdata.path().string();
  cfg.max_frames = 3;
  const auto result = run_game(nullptr, cfg);
  EXPECT_EQ(result.frames, 3);
  EXPECT_EQ(driver::scripted_window_title(), "Morvask 1.0.1");
}

}  // namespace
