// Level 4's save line: the start save of a newly reached level 4, the order of the 40
// fields, and what a death reset brings back before the save is read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/level_definition.h"
#include "levels/level4/level4.h"
#include "platform/driver.h"
#include "shell/save_file.h"

namespace fs = std::filesystem;

namespace {

std::string field(int64_t v) {
  std::string s = std::to_string(v);
  return std::string(10 - s.size(), '0') + s;
}

// A save line for level 4 from the values of fields 3..40.
std::string line_of(const std::vector<int64_t>& values) {
  int64_t sum = 4;
  for (int64_t v : values) sum += v;
  std::string line = field(sum) + field(4);
  for (int64_t v : values) line += field(v);
  return line;
}

class Level4Save : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    root = fs::temp_directory_path() / ("morvask-level4-save-" + std::to_string(rd()));
    fs::create_directories(root / "Quenlit" / "Morvask");
    config.appdata_dir = root.string();
    config.data_dir = MORVASK_DATA_DIR;
  }
  void TearDown() override { fs::remove_all(root); }

  fs::path save_path() const { return root / "Quenlit" / "Morvask" / "Spielstand.mvk"; }
  std::string saved() const {
    std::ifstream in(save_path(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void put(const std::string& line) const { std::ofstream(save_path(), std::ios::binary) << line; }
  void run(void (*entry)()) { driver::run_scripted(config, entry); }

  fs::path root;
  driver::ScriptedConfig config;
};

const LevelDefinition& def() { return level_4; }

void start_fresh() {
  make_current_level(def());
  reset_to_start_values(def());
}

TEST_F(Level4Save, ANewlyReachedLevel4WritesItsStartSave) {
  run([] {
    start_fresh();
    write_save_file(4, level_save_fields);
  });
  const std::string line = saved();
  ASSERT_EQ(line.size(), 400u);
  EXPECT_EQ(line.substr(0, 10), "0000005117");
  EXPECT_EQ(line.substr(10, 10), "0000000004");
  // Position, facing, picture; the ball fields (ball_offset_y 400, patrol_phase 1); the
  // 12 door flags; the 8 barriers; the flash and the alarm off; the clocks at 1:25.
  EXPECT_EQ(line, line_of({900, 3075, 1, 421, 0, 0, 0, 0, 0, 400, 0, 0, 0, 1,
                           1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 0, 1,
                           1, 1, 1, 1, 1, 1, 1, 1,
                           0, 0, 137, 161}));
}

TEST_F(Level4Save, FieldsComeBackInTheirOrder) {
  // Every field a distinct value; a continue read puts each into its own variable.
  std::vector<int64_t> values;
  for (int k = 3; k <= 40; ++k) values.push_back(1000 + k);
  put(line_of(values));
  static std::vector<int32_t> got;
  got.clear();
  run([] {
    start_fresh();
    read_save_file(4, level_save_fields);
    const Level4Variables& v = level4;
    got = {player.scroll_x, player.scroll_y, player.facing_right, player.player_sprite,
           ball_slots.ball_d_offset, ball_slots.ball_release_1, ball_slots.ball_release_2,
           v.ball_release_3, ball_slots.ball_offset_x, ball_slots.ball_offset_y,
           v.drop_offset_1, v.drop_offset_2, v.drop_offset_3, v.patrol_phase};
    for (int k = 1; k <= 12; ++k) got.push_back(v.door_usable[k]);
    // Barriers 7 and 8 come first, then 1 to 5, then 6; the flash before the alarm.
    for (int k : {7, 8, 1, 2, 3, 4, 5, 6}) got.push_back(v.barrier_on[k]);
    for (int32_t x : {v.alarm_flash_alpha, v.alarm_active, v.countdown_minutes, v.countdown_seconds})
      got.push_back(x);
  });
  ASSERT_EQ(got.size(), values.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], values[i]) << "field " << i + 3;
}

TEST_F(Level4Save, ADeathResetRestoresTheStartValuesButNotTheBalls) {
  static bool checked = false;
  checked = false;
  run([] {
    start_fresh();
    Level4Variables& v = level4;
    v.alarm_active = v.alarm_blink_phase = v.countdown_running = v.countdown_ended = 1;
    v.alarm_flash_alpha = 50;
    v.countdown_minutes = v.countdown_seconds = 136;
    v.barrier_group_a_counter = 33;
    v.barrier_group_b_counter = 77;
    v.barrier_on[7] = 0;
    v.door_usable[2] = v.door_usable[3] = 0;
    v.finishing = 1;
    v.finish_music_volume = 12;
    for (int k = 0; k < 3; ++k) session.ball_angle[k] = 1.5f + k;
    reset_to_start_values(def());
    EXPECT_EQ(v.alarm_active + v.alarm_blink_phase + v.countdown_running + v.countdown_ended, 0);
    EXPECT_EQ(v.alarm_flash_alpha, 0);
    EXPECT_EQ(v.countdown_minutes, 137);
    EXPECT_EQ(v.countdown_seconds, 161);
    EXPECT_EQ(v.barrier_group_a_counter + v.barrier_group_b_counter, 0);
    EXPECT_EQ(v.barrier_on[7], 1);
    EXPECT_EQ(v.door_usable[2] + v.door_usable[3], 2);
    EXPECT_EQ(v.finishing, 0);
    EXPECT_EQ(v.finish_music_volume, 100);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(session.ball_angle[k], 1.5f + k);
    checked = true;
  });
  EXPECT_TRUE(checked);
}

}  // namespace
