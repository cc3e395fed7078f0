// Level 1's save line: the start save of a new game, the field order, the spare field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tension_music.h"
#include "engine/level_definition.h"
#include "engine/world_draw.h"
#include "levels/level1/level1.h"
#include "platform/driver.h"
#include "save_lines.h"
#include "shell/save_file.h"

namespace {

// A save line for level 1 from the values of fields 3..31.
std::string line_of(const std::vector<int64_t>& values) { return save_lines::line_of(1, values); }

using Level1Save = save_lines::SaveFolderTest;

void start_fresh() {
  make_current_level(level_1);
  reset_to_start_values(level_1);
}

TEST_F(Level1Save, NewGameStartSave) {
  run([] {
    start_fresh();
    write_save_file(1, save_fields_of(level_1.variables));
  });
  const std::string line = saved();
  ASSERT_EQ(line.size(), 310u);
  EXPECT_EQ(line.substr(0, 10), "0000002807");
  // Position, facing, picture; the ball variables; the 14 door flags; the 3 barriers;
  // music_state, the spare field and tension_volume.
  EXPECT_EQ(line, line_of({800, 1575, 1, 421, 0, 0, 0, 0, 0,
                           0, 0, 0, 0, 1, 1, 1, 0, 0, 1, 1, 0, 0, 1,
                           1, 1, 1, 0, 0, 0}));
}

TEST_F(Level1Save, FieldsComeBackInTheirOrder) {
  // Every field a distinct value; a continue read puts each into its own variable.
  std::vector<int64_t> values;
  for (int k = 3; k <= 31; ++k) values.push_back(1000 + k);
  put(line_of(values));
  static std::vector<int32_t> got;
  got.clear();
  run([] {
    start_fresh();
    read_save_file(1, save_fields_of(level_1.variables));
    got = {player.scroll_x, player.scroll_y, player.facing_right, player.player_sprite,
           ball_slots.ball_d_offset, ball_slots.ball_release_1, ball_slots.ball_release_2,
           ball_slots.ball_offset_x, ball_slots.ball_offset_y};
    for (int k = 1; k <= 14; ++k) got.push_back(level1.door_usable[k]);
    for (int k = 1; k <= 3; ++k) got.push_back(level1.barrier_on[k]);
    got.push_back(tension_music.music_state);
    got.push_back(level1.level1_spare);
    got.push_back(tension_music.tension_volume);
  });
  ASSERT_EQ(got.size(), values.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], values[i]) << "field " << i + 3;
}

TEST_F(Level1Save, SpareFieldOnlyPassesThrough) {
  std::vector<int64_t> values = {3200, 2175, 0, 439, 2601, 1, 1, 703, 200,
                                 0, 0, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1,
                                 0, 0, 0, 2, 4321, 100};
  put(line_of(values));
  run([] {
    start_fresh();
    read_save_file(1, save_fields_of(level_1.variables));
    write_save_file(1, save_fields_of(level_1.variables));
  });
  EXPECT_EQ(saved(), line_of(values));
}

}  // namespace
