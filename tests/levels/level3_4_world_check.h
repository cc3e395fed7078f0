// Shared by the world tests of levels 3 and 4: one row per run of the level's world
// table (its first, second and last item), and the check of an expanded list
// against those rows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/scenery.h"

namespace world_check {

// What an item shows: a fixed picture, a door (open, closed, flag; flag 0 stands for
// the four lock flags of level 3's locked lift), a lever by id, or a clock.
struct Look {
  SceneryKind kind = SceneryKind::fixed;
  int32_t picture = 0;
  int32_t closed = 0;
  int32_t flag = 0;
};
inline Look P(int32_t picture) { return {SceneryKind::fixed, picture, 0, 0}; }
inline Look D(int32_t open, int32_t closed, int32_t flag) {
  return {SceneryKind::door, open, closed, flag};
}
inline Look L(int32_t lever_id) { return {SceneryKind::lever, lever_id, 0, 0}; }
inline Look C() { return {SceneryKind::clock, 0, 0, 0}; }

struct RunEnds {
  int32_t first_item, last_item;  // 1-based, inclusive
  Look first;
  int32_t first_x, first_y;
  int32_t second_x, second_y;  // the item after the first (the first again for one item)
  Look last;
  int32_t last_x, last_y;
  DrawMode mode;
};
constexpr DrawMode O = DrawMode::opaque;
constexpr DrawMode K = DrawMode::keyed;

inline void expect_look(const SceneryItem& item, const Look& look) {
  EXPECT_EQ(item.kind, look.kind);
  EXPECT_EQ(item.picture, look.picture);
  if (look.kind != SceneryKind::door) return;
  EXPECT_EQ(item.closed_picture, look.closed);
  if (look.flag == 0) {
    ASSERT_EQ(item.flag_count, 4);
    for (int32_t k = 0; k < 4; ++k) {
      EXPECT_STREQ(item.flag_refs[k].name, "lock_flags");
      EXPECT_EQ(item.flag_refs[k].index, k + 1);
    }
  } else {
    ASSERT_EQ(item.flag_count, 1);
    EXPECT_STREQ(item.flag_refs[0].name, "door_usable");
    EXPECT_EQ(item.flag_refs[0].index, look.flag);
  }
}

// The rows must cover the list from its first to its last item without gaps.
inline void expect_runs(const std::vector<SceneryItem>& items, const std::vector<RunEnds>& rows) {
  int32_t next = 1;
  for (const RunEnds& r : rows) {
    SCOPED_TRACE("items " + std::to_string(r.first_item) + "-" + std::to_string(r.last_item));
    ASSERT_EQ(r.first_item, next);
    ASSERT_LE(r.last_item, static_cast<int32_t>(items.size()));
    const SceneryItem& first = items[r.first_item - 1];
    const SceneryItem& second = items[r.first_item < r.last_item ? r.first_item : r.first_item - 1];
    const SceneryItem& last = items[r.last_item - 1];
    expect_look(first, r.first);
    EXPECT_EQ(first.x, r.first_x);
    EXPECT_EQ(first.y, r.first_y);
    EXPECT_EQ(second.x, r.second_x);
    EXPECT_EQ(second.y, r.second_y);
    expect_look(last, r.last);
    EXPECT_EQ(last.x, r.last_x);
    EXPECT_EQ(last.y, r.last_y);
    // every item of a fixed run shows the same picture in the same mode
    for (int32_t i = r.first_item; i <= r.last_item; ++i) {
      EXPECT_EQ(items[i - 1].kind, first.kind) << "item " << i;
      EXPECT_EQ(items[i - 1].mode, r.mode) << "item " << i;
      if (first.kind == SceneryKind::fixed) {
        EXPECT_EQ(items[i - 1].picture, first.picture) << "item " << i;
      }
    }
    next = r.last_item + 1;
  }
  EXPECT_EQ(next - 1, static_cast<int32_t>(items.size()));
}

// The lamp rows of the lighting list must be exactly the keyed lamp bodies (picture 375)
// of the scenery, row by row in list order. Answers the number of rows and of lamps.
inline std::pair<size_t, size_t> expect_lamp_rows_on_bodies(const std::vector<SceneryItem>& items,
                                                            const std::vector<LightingItem>& lighting) {
  std::vector<std::pair<int32_t, std::vector<int32_t>>> bodies;  // by y, in list order
  for (const SceneryItem& item : items) {
    if (item.kind != SceneryKind::fixed || item.picture != 375) continue;
    EXPECT_EQ(item.mode, DrawMode::keyed);
    if (bodies.empty() || bodies.back().first != item.y) bodies.push_back({item.y, {}});
    bodies.back().second.push_back(item.x);
  }
  std::vector<std::pair<int32_t, std::vector<int32_t>>> rows;
  size_t lamps = 0;
  for (const LightingItem& li : lighting)
    if (const auto* row = std::get_if<LampRow>(&li)) {
      rows.push_back({row->y, row->lamps});
      lamps += row->lamps.size();
    }
  EXPECT_EQ(rows, bodies);
  return {rows.size(), lamps};
}

}  // namespace world_check
