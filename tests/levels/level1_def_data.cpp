// Level 1's data as the engine receives it: texts, definition, manifest, world, tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "engine/tension_music.h"
#include "engine/level_definition.h"
#include "engine/world_draw.h"
#include "levels/level1/level1.h"

namespace {

// Each test starts from level 1 made current and reset to its start values, so the changes
// StartValuesComeBackAtEveryReset makes to the shared globals do not reach other tests; def is
// just another name for level_1.
class Level1Data : public ::testing::Test {
 protected:
  void SetUp() override {
    make_current_level(level_1);
    reset_to_start_values(level_1);
  }
  const LevelDefinition& def = level_1;
};

// ---- Texts --------------------------------------------------------------------------

TEST_F(Level1Data, TipsAreLatin1WithTheirLengths) {
  // Index 0 is unused because tips are numbered from 1.
  const int lengths[13] = {0, 63, 62, 43, 92, 81, 261, 72, 130, 97, 54, 72, 67};
  for (int k = 1; k <= 12; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(static_cast<int>(level1.tip_texts[k].size()), lengths[k]);
    // One byte per character: no UTF-8 lead bytes, no control characters.
    for (unsigned char c : level1.tip_texts[k]) {
      // 0xC3 is the UTF-8 lead byte of the accented letters these texts use, so its absence shows
      // they were not stored as UTF-8.
      EXPECT_NE(c, 0xC3);
      EXPECT_GE(c, 0x20);
    }
  }
  // Each literal is split after its \x escape because a following hex digit, such as the c in the
  // exit message, would otherwise join the escape.
  EXPECT_EQ(level1.tip_texts[1], "Bevor du anf\xE4" "ngst, lese bitte zuerst die folgenden Tipps durch.");
  EXPECT_EQ(level1.tip_texts[12], "Jetzt kennst du alle Informationen, die du wissen musst. Viel Spa\xDF" ".");
  EXPECT_EQ(level1.exit_sign_message, "Bist du dir ganz sicher, dass du abhauen m\xF6" "chtest?");
  // 50 bytes: each umlaut counts once.
  EXPECT_EQ(level1.exit_sign_message.size(), 50u);
}

TEST_F(Level1Data, TickerTextsAreBuiltFromGapsAndTips) {
  EXPECT_EQ(level1.ticker_gap, Text(30, ' '));
  // 1484 is 13 gaps of 30 plus the tip lengths, which add up to 1094; 110 is 30 + 50 + 30.
  ASSERT_EQ(level1.tips_text.size(), 1484u);
  ASSERT_EQ(level1.exit_sign_text.size(), 110u);
  // Walk the tips text: gap, tip 1, gap, ..., tip 12, gap.
  size_t at = 0;
  EXPECT_EQ(level1.tips_text.compare(at, 30, level1.ticker_gap), 0);
  at += 30;
  for (int k = 1; k <= 12; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(level1.tips_text.compare(at, level1.tip_texts[k].size(), level1.tip_texts[k]), 0);
    at += level1.tip_texts[k].size();
    EXPECT_EQ(level1.tips_text.compare(at, 30, level1.ticker_gap), 0);
    at += 30;
  }
  EXPECT_EQ(at, level1.tips_text.size());
  EXPECT_EQ(level1.exit_sign_text, level1.ticker_gap + level1.exit_sign_message + level1.ticker_gap);
}

// Every value touched below is first pushed away from its start value, so each expectation after
// the reset shows it was set back.
TEST_F(Level1Data, StartValuesComeBackAtEveryReset) {
  level1.tips_text = "x";
  level1.exit_sign_text.clear();
  level1.tips_pos = 700;
  level1.exit_sign_tick = 8;
  level1.door_usable[4] = 1;
  level1.door_usable[6] = 0;
  level1.barrier_on[2] = 0;
  tension_music.music_state = 2;
  tension_music.tension_volume = 55;
  level1.level1_spare = 9;
  // ball_slots, session, tension_music and player are not level1's own fields, yet the reset must
  // restore them too.
  ball_slots.ball_d_offset = 2601;
  session.ball_angle[1] = 3.5f;
  reset_to_start_values(def);

  EXPECT_EQ(level1.tips_text.size(), 1484u);
  EXPECT_EQ(level1.exit_sign_text.size(), 110u);
  EXPECT_EQ(level1.tips_pos, 0);
  EXPECT_EQ(level1.exit_sign_tick, 0);
  // Index 0 is unused; doors 5, 6, 7, 10, 11 and 14 start usable, the flags of the door items that
  // open_at_start lists further down.
  const int32_t doors[15] = {0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 1, 1, 0, 0, 1};
  for (int k = 1; k <= 14; ++k) EXPECT_EQ(level1.door_usable[k], doors[k]) << "door " << k;
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(level1.barrier_on[k], 1) << "barrier " << k;
  EXPECT_EQ(tension_music.music_state, 0);
  EXPECT_EQ(tension_music.tension_volume, 0);
  EXPECT_EQ(level1.level1_spare, 0);
  EXPECT_EQ(ball_slots.ball_d_offset, 0);
  EXPECT_EQ(session.ball_angle[1], 0.0f);
  EXPECT_EQ(player.scroll_x, 800);
  EXPECT_EQ(player.scroll_y, 1575);
}

// ---- Definition and manifest ----------------------------------------------------------

TEST_F(Level1Data, ScalarFields) {
  EXPECT_EQ(def.level_number, 1);
  // The backslash is part of the stored path; EXPECT_STREQ compares the characters, not the
  // pointer.
  EXPECT_STREQ(def.grid_file, "Levels\\1.mvk");
  EXPECT_EQ(def.music_sound, 102);
  // Copied into vectors so one comparison covers the whole list and prints both sides on failure.
  EXPECT_EQ(std::vector<int32_t>(def.escape_stop_sounds.begin(), def.escape_stop_sounds.end()),
            (std::vector<int32_t>{101, 102, 103, 104, 105}));
  EXPECT_EQ(def.darkness_alpha, 150);
  EXPECT_EQ(def.angle_step_count, 3);
  // Exact equality is expected: the stored value must be the same float as 0.05f.
  EXPECT_EQ(def.angle_steps[0], 0.05f);
  EXPECT_EQ(def.angle_steps[1], 0.04f);
  EXPECT_EQ(def.angle_steps[2], 0.07f);
  EXPECT_EQ(def.hooks.after_falls, &run_tension_music);
  EXPECT_EQ(def.hooks.after_passages, nullptr);
  EXPECT_EQ(def.hooks.after_barrier_draw, nullptr);
  EXPECT_EQ(def.hooks.extra_overlay, nullptr);
  EXPECT_EQ(def.hooks.movement_lock, nullptr);
  EXPECT_TRUE(def.barrier_timers.empty());
  EXPECT_EQ(def.level_end.next_screen, nullptr);
  EXPECT_EQ(def.level_end.next_level, 2);
  ASSERT_EQ(def.closed_after_passage.size(), 2u);
  // These compare addresses: the definition must point into level1.door_usable at the lift_door
  // and lift_top_door slots.
  EXPECT_EQ(def.closed_after_passage[0], &level1.door_usable[lift_door]);
  EXPECT_EQ(def.closed_after_passage[1], &level1.door_usable[lift_top_door]);
}

TEST_F(Level1Data, ManifestLoadsThe297PicturesInOrder) {
  std::vector<int32_t> listed;
  // Ranges include both ends; sorted with no equal neighbours means the expanded list rises
  // strictly, so no picture loads twice.
  for (const NumberRange& r : def.assets.pictures)
    for (int32_t n = r.first; n <= r.last; ++n) listed.push_back(n);
  EXPECT_EQ(def.assets.picture_count(), 297);
  EXPECT_EQ(listed.size(), 297u);
  EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
  EXPECT_EQ(std::adjacent_find(listed.begin(), listed.end()), listed.end());
  // The level draws every one of these; nothing it draws is missing.
  const std::set<int32_t> have(listed.begin(), listed.end());
  for (int32_t n : {101, 119, 120, 121, 122, 123, 124, 125, 196, 200, 201, 205, 209, 210, 245,
                    345, 352, 356, 365, 367, 370, 375, 376, 382, 392, 396, 403, 404, 420, 421,
                    520, 525, 608, 1000})
    EXPECT_TRUE(have.count(n)) << n;
  // These sit just outside the ranges, next to numbers the first list holds (126 after 125, 195
  // before 196), so they fix where each range ends.
  for (int32_t n : {126, 195, 202, 204, 246, 344, 353, 366, 368, 383, 391, 397, 402, 405, 419,
                    521, 524, 609, 999})
    EXPECT_FALSE(have.count(n)) << n;
  // Texture pictures must also be among the loaded pictures.
  for (int32_t n : def.assets.texture_pictures) EXPECT_TRUE(have.count(n)) << n;
  EXPECT_EQ(std::vector<int32_t>(def.assets.texture_pictures.begin(),
                                 def.assets.texture_pictures.end()),
            (std::vector<int32_t>{123, 124, 376}));
  EXPECT_EQ(std::vector<int32_t>(def.assets.sounds.begin(), def.assets.sounds.end()),
            (std::vector<int32_t>{101, 102, 103, 104, 105}));
}

TEST_F(Level1Data, KeyColours) {
  ASSERT_EQ(def.assets.key_colours.size(), 2u);
  const KeyColour& sign = def.assets.key_colours[0];
  EXPECT_EQ(sign.picture, 201);
  EXPECT_EQ(sign.count, 1);
  // Colours pack three byte values: the first unshifted, the second times 256, the third times
  // 65536.
  EXPECT_EQ(sign.colour, 255 + 256 * 100 + 65536 * 200);
  EXPECT_EQ(sign.time, KeyColourTime::right_after_its_load);
  const KeyColour& balls = def.assets.key_colours[1];
  EXPECT_EQ(balls.picture, 101);
  EXPECT_EQ(balls.count, 19);
  EXPECT_EQ(balls.colour, 248 + 256 * 177 + 65536 * 248);
  EXPECT_EQ(balls.time, KeyColourTime::after_all_pictures);
}

// ---- World --------------------------------------------------------------------------

TEST_F(Level1Data, SceneryCounts) {
  // 1743 + 87 + 14 + 10 + 0 = 1854, so every item falls into one of the counted kinds.
  ASSERT_EQ(level_scenery.size(), 1854u);
  const SceneryCounts counts = count_scenery(level_scenery);
  EXPECT_EQ(counts.fixed_opaque, 1743);
  EXPECT_EQ(counts.fixed_keyed, 87);
  EXPECT_EQ(counts.door, 14);
  EXPECT_EQ(counts.lever, 10);
  EXPECT_EQ(counts.clock, 0);
}

// Item numbers (1-based) of the door items, with the flag each shows.
struct DoorItem {
  int item;
  int flag;
};
// Item numbers are 1-based, hence the d.item - 1 index below.
constexpr DoorItem door_items[] = {
    {631, 11}, {632, 12}, {633, 13}, {634, 14}, {873, 9}, {874, 10}, {1144, 8},
    {1585, 1}, {1586, 2}, {1587, 3}, {1588, 4}, {1589, 5}, {1590, 6}, {1591, 7},
};

TEST_F(Level1Data, DoorItemsShowTheirFlags) {
  ASSERT_EQ(level_scenery.size(), 1854u);
  const std::set<int> open_at_start = {1589, 1590, 1591, 874, 631, 634};
  for (const DoorItem& d : door_items) {
    SCOPED_TRACE(d.item);
    const SceneryItem& it = level_scenery[d.item - 1];
    ASSERT_EQ(it.kind, SceneryKind::door);
    ASSERT_EQ(it.flag_count, 1);
    EXPECT_EQ(it.flags[0], &level1.door_usable[d.flag]);
    EXPECT_EQ(it.mode, DrawMode::keyed);
    // Open doors show picture 196 and closed ones 205; at start only the six listed items are
    // open.
    EXPECT_EQ(it.current_picture(), open_at_start.count(d.item) ? 196 : 205);
  }
}

TEST_F(Level1Data, EveryDoorRowHasItsDoorPicture) {
  // Each row's picture stands at its stand position plus (325, 150) and shows its flag.
  for (const DoorEntry& door : def.doors) {
    SCOPED_TRACE(door.stand_x);
    int found = 0;
    for (const SceneryItem& it : level_scenery) {
      if (it.kind != SceneryKind::door) continue;
      // Exactly one door item must stand at this offset, and it must read the same flag the row
      // requires first.
      if (it.x == door.stand_x + 325 && it.y == door.stand_y + 150) {
        ++found;
        EXPECT_EQ(it.flags[0], door.required_flags[0]);
      }
    }
    EXPECT_EQ(found, 1);
  }
}

TEST_F(Level1Data, EveryLeverRowHasItsLeverPicture) {
  std::map<int32_t, int> items_of;
  // For lever items the picture number is the lever's id, so this counts items per lever.
  for (const SceneryItem& it : level_scenery)
    if (it.kind == SceneryKind::lever) ++items_of[it.picture];
  for (const LeverEntry& lever : def.levers) {
    SCOPED_TRACE(lever.lever_id);
    EXPECT_EQ(items_of[lever.lever_id], 1);
    const auto at = std::find_if(level_scenery.begin(), level_scenery.end(), [&](const SceneryItem& it) {
      return it.kind == SceneryKind::lever && it.picture == lever.lever_id;
    });
    ASSERT_NE(at, level_scenery.end());
    EXPECT_EQ(at->x, lever.stand_x + 375);
    EXPECT_EQ(at->y, lever.stand_y + 275);
    EXPECT_EQ(at->mode, DrawMode::keyed);
    // Ids above 100 mark save levers, which play sound 105; the others play 104.
    const bool save = lever.lever_id > 100;
    EXPECT_EQ(lever.sound, save ? 105 : 104);
    if (save) {
      // Save levers only save, and have their sign at stand + (350, 175).
      ASSERT_EQ(lever.effects.size(), 1u);
      EXPECT_EQ(lever.effects[0].kind, LeverEffectKind::request_save);
      EXPECT_TRUE(std::any_of(level_scenery.begin(), level_scenery.end(), [&](const SceneryItem& it) {
        return it.kind == SceneryKind::fixed && it.picture == 200 && it.x == lever.stand_x + 350 &&
               it.y == lever.stand_y + 175;
      }));
    }
  }
}

TEST_F(Level1Data, LampBodiesMatchTheLampRows) {
  // Multisets keep repeated positions, so two lamps at one spot need two bodies there.
  std::multiset<std::pair<int32_t, int32_t>> bodies, lamps;
  for (const SceneryItem& it : level_scenery)
    if (it.kind == SceneryKind::fixed && it.picture == 375) bodies.insert({it.x, it.y});
  int tickers = 0;
  for (const LightingItem& item : level_lighting) {
    if (const LampRow* row = std::get_if<LampRow>(&item))
      for (int32_t x : row->lamps) lamps.insert({x, row->y});
    // Each ticker needs its text, pos and tick pointers set; none may be null.
    if (const Ticker* t = std::get_if<Ticker>(&item)) {
      ++tickers;
      EXPECT_NE(t->text, nullptr);
      EXPECT_NE(t->pos, nullptr);
      EXPECT_NE(t->tick, nullptr);
    }
  }
  EXPECT_EQ(bodies.size(), 28u);
  EXPECT_EQ(bodies, lamps);
  EXPECT_EQ(tickers, 2);
}

// ---- Tables -------------------------------------------------------------------------

TEST_F(Level1Data, StandPositionsAreUniqueFloorPositions) {
  std::set<std::pair<int32_t, int32_t>> door_stands;
  for (const DoorEntry& d : def.doors) {
    EXPECT_EQ(d.stand_x % 50, 0) << d.stand_x;
    // Floors are 300 apart, with stands 75 into each: 1575 is 5 × 300 + 75.
    EXPECT_EQ(d.stand_y % 300, 75) << d.stand_y;
    EXPECT_TRUE(door_stands.insert({d.stand_x, d.stand_y}).second) << d.stand_x;
    // A horizontal target lies a multiple of 5 from the stand; a vertical target plus 20 lands on
    // a floor, as 1555 + 20 = 1575.
    if (d.action == DoorAction::horizontal) { EXPECT_EQ((d.target - d.stand_x) % 5, 0); }
    if (d.action == DoorAction::vertical) { EXPECT_EQ((d.target + 20) % 300, 75); }
  }
  std::set<std::tuple<int32_t, int32_t, int>> lever_stands;
  for (const LeverEntry& l : def.levers) {
    EXPECT_EQ(l.stand_x % 50, 0) << l.lever_id;
    EXPECT_EQ(l.stand_y % 300, 75) << l.lever_id;
    // A lever takes its stand and the spot 50 to its right; the third value keeps the two sets
    // apart, so stands must differ from stands and right spots from right spots.
    EXPECT_TRUE(lever_stands.insert({l.stand_x, l.stand_y, 1}).second) << l.lever_id;
    EXPECT_TRUE(lever_stands.insert({l.stand_x + 50, l.stand_y, 0}).second) << l.lever_id;
  }
  // Exactly one exit, the door at (6150, 1575), open from the start.
  int exits = 0;
  for (const DoorEntry& d : def.doors)
    if (d.action == DoorAction::exit) {
      ++exits;
      EXPECT_EQ(d.stand_x, 6150);
      EXPECT_EQ(d.stand_y, 1575);
      // flags_allow is true right after the reset, so the exit is usable from the start.
      EXPECT_TRUE(d.flags_allow());
    }
  EXPECT_EQ(exits, 1);
}

TEST_F(Level1Data, PartnerDoorsLeadBackToEachOther) {
  // Every horizontal door's target is the stand position of a door on the same storey
  // that leads back.
  for (const DoorEntry& d : def.doors) {
    if (d.action != DoorAction::horizontal) continue;
    SCOPED_TRACE(d.stand_x);
    // The partner is the door standing at this door's target on the same storey.
    const auto back = std::find_if(def.doors.begin(), def.doors.end(), [&](const DoorEntry& e) {
      return e.stand_x == d.target && e.stand_y == d.stand_y;
    });
    ASSERT_NE(back, def.doors.end());
    EXPECT_EQ(back->action, DoorAction::horizontal);
    // Its target must lead back to this door's stand, so going through partner doors makes a round
    // trip.
    EXPECT_EQ(back->target, d.stand_x);
  }
}

}  // namespace
