// Walking, running, jumping, crouching, walls, falls and the off-grid rule, played on
// the fixture level in the scripted driver.
#include <gtest/gtest.h>

#include <set>

#include "engine/movement.h"
#include "fixture_level.h"

using fixture::hold;
using fixture::PlayRun;

namespace {

// How often the player's picture changed over frames first..last (inclusive).
int picture_changes(const PlayRun& run, int first, int last, int32_t before) {
  // Counts frames whose picture differs from the frame before it, with before standing in for the
  // frame ahead of first; e.g. before 421 and pictures 421, 425, 425, 430 give 2.
  int changes = 0;
  int32_t previous = before;
  for (int n = first; n <= last; ++n) {
    if (run.players[n].player_sprite != previous) ++changes;
    previous = run.players[n].player_sprite;
  }
  return changes;
}

}  // namespace

// step times frames_per_cell is the 50-pixel cell in both rows below: 2 × 25 for the walk, 5 × 10
// for the run.
struct GaitCase {
  const char* name;
  bool shift;
  int32_t step;
  int frames_per_cell;
  int picture_steps;
  int32_t first_picture;
};

class CellGait : public ::testing::TestWithParam<GaitCase> {};

// One tap of the arrow carries the player exactly one cell, in the gait's number of
// frames, with the gait's picture steps.
TEST_P(CellGait, OneTapMovesOneCell) {
  const GaitCase& c = GetParam();
  PlayRun run;
  run.frames = 40;
  // The arrow (and Shift for the run) is held only in frame 0, so everything after comes from the
  // gait carrying on by itself.
  run.input = [&](int64_t n) {
    if (n == 0) {
      hold(KEY_RIGHT);
      if (c.shift) hold(KEY_LSHIFT);
    }
  };
  fixture::run_fixture(run);
  // Frame index that reaches the cell: 24 for the walk, 9 for the run.
  const int last = c.frames_per_cell - 1;
  for (int n = 0; n < last; ++n) {
    EXPECT_EQ(run.players[n].scroll_x, fixture::start_x + c.step * (n + 1)) << "frame " << n;
    // No frame before the last may rest on a multiple of 50, so the cell is crossed in equal steps
    // with no early stop.
    EXPECT_NE(run.players[n].scroll_x % 50, 0);
  }
  EXPECT_EQ(run.players[last].scroll_x, fixture::start_x + 50);
  // Both gait flags are cleared in the very frame that reaches the boundary, not a frame later.
  EXPECT_EQ(run.players[last].walking_right + run.players[last].running_right, 0);
  EXPECT_EQ(run.players[last].anim_ticks, 0);
  EXPECT_EQ(run.players[0].player_sprite, c.first_picture);
  // Counting from frame 1 against first_picture: the walk expects 6 picture changes over frames
  // 1..24 and the run 2 over frames 1..9.
  EXPECT_EQ(picture_changes(run, 1, last, c.first_picture), c.picture_steps);
  // Nothing moves after the cell.
  EXPECT_EQ(run.players[39].scroll_x, fixture::start_x + 50);
  // The gait's picture is replaced by the standing one once the cell is done.
  EXPECT_EQ(run.players[39].player_sprite, picture::stand_right);
}

INSTANTIATE_TEST_SUITE_P(Gaits, CellGait,
                         ::testing::Values(GaitCase{"walk", false, 2, 25, 6, 421},
                                           GaitCase{"run", true, 5, 10, 2, 457}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Walking, ShiftSwitchesGaitAtTheNextCellWithoutAStillFrame) {
  PlayRun run;
  run.frames = 60;
  run.input = [](int64_t n) {
    hold(KEY_RIGHT);
    // Shift goes down at frame 5, inside the first walk cell, and up at frame 40, inside the
    // second run cell.
    if (n >= 5 && n < 40) hold(KEY_LSHIFT);   // pressed mid-cell, released mid-run
  };
  fixture::run_fixture(run);
  int32_t previous = fixture::start_x;
  for (int n = 0; n < 60; ++n) {
    const int32_t x = run.players[n].scroll_x;
    // previous starts at start_x, so step is how far the player moved in frame n itself.
    const int32_t step = x - previous;
    previous = x;
    // 25 frames of 2 pixels: 800 -> 850 at frame 24; Shift pressed at frame 5 does not change this
    // cell.
    if (n < 25) EXPECT_EQ(step, 2) << "frame " << n;   // the first cell is walked out
    else if (n < 45) EXPECT_EQ(step, 5) << "frame " << n;   // runs from 850 on
    else EXPECT_GT(step, 0) << "frame " << n;
  }
  // Frames 25..44 run 20 × 5 = 100 pixels; the run cell under way when Shift is released at frame
  // 40 still ends at 950.
  EXPECT_EQ(run.players[44].scroll_x, 850 + 100);   // two run cells: 850 -> 950
  // The first frame after the run cell walks again, 950 + 2 = 952, with no frame standing still in
  // between.
  EXPECT_EQ(run.players[45].walking_right, 1);      // Shift up: walks from 950 on
  EXPECT_EQ(run.players[45].scroll_x, 952);
}

TEST(Walking, BothArrowsFromStandingStartNothing) {
  PlayRun run;
  run.frames = 30;
  run.input = [](int64_t) {
    hold(KEY_RIGHT);
    hold(KEY_LEFT);
  };
  fixture::run_fixture(run);
  // With both arrows held from standing no walk begins and the facing stays right.
  for (const PlayerState& p : run.players) {
    EXPECT_EQ(p.scroll_x, fixture::start_x);
    EXPECT_EQ(p.walking_right + p.walking_left + p.running_right + p.running_left, 0);
    EXPECT_EQ(p.facing_right, 1);
  }
}

TEST(Walking, SecondArrowDuringAWalkDoesNotStopItBeforeTheBoundary) {
  PlayRun run;
  run.frames = 30;
  run.input = [](int64_t n) {
    // The right arrow is held only in frame 0; from frame 3 the left arrow is held alone, yet the
    // walk right still runs to 850.
    if (n == 0) hold(KEY_RIGHT);
    if (n >= 3) hold(KEY_LEFT);
  };
  fixture::run_fixture(run);
  EXPECT_EQ(run.players[24].scroll_x, fixture::start_x + 50);
  EXPECT_EQ(run.players[24].walking_right, 0);
  // At the boundary the other arrow alone starts the walk back.
  EXPECT_EQ(run.players[25].walking_left, 1);
  EXPECT_EQ(run.players[25].facing_right, 0);
}

TEST(Walls, AWalkStopsOnTheCellBoundaryAndTheBlockedSideNeitherMovesNorTurns) {
  PlayRun run;
  run.frames = 200;
  // 300 pixels at 2 per frame is six 25-frame cells, 150 frames.
  run.input = [](int64_t) { hold(KEY_RIGHT); };   // walks 800 -> 1100, then stands
  fixture::run_fixture(run);
  // Checked on every frame: the player never passes wall_stop_x.
  for (int n = 0; n < 200; ++n) ASSERT_LE(run.players[n].scroll_x, fixture::wall_stop_x);
  // Frame 149 is the last of the six cells.
  EXPECT_EQ(run.players[149].scroll_x, fixture::wall_stop_x);   // six cells of 25 frames
  for (int n = 150; n < 200; ++n) {
    EXPECT_EQ(run.players[n].scroll_x, fixture::wall_stop_x);
    EXPECT_EQ(run.players[n].blocked_right, 1);
    EXPECT_EQ(run.players[n].walking_right, 0);
    // Standing at the wall, the blocked flag stays set, no walk restarts and the standing picture
    // is kept.
    EXPECT_EQ(run.players[n].player_sprite, picture::stand_right);
  }
}

TEST(Walls, PressingTowardsTheWallWhileFacingAwayDoesNotTurn) {
  PlayRun run;
  run.frames = 30;
  run.prepare = [] {
    player.scroll_x = fixture::wall_stop_x;
    // The player starts at the wall facing away from it.
    player.facing_right = 0;
  };
  run.input = [](int64_t n) {
    if (n >= 3) hold(KEY_RIGHT);   // the wall probes have run by then
  };
  fixture::run_fixture(run);
  for (int n = 3; n < 30; ++n) {
    EXPECT_EQ(run.players[n].scroll_x, fixture::wall_stop_x);
    // Holding the arrow towards the blocked side neither moves nor turns the player.
    EXPECT_EQ(run.players[n].facing_right, 0);
    EXPECT_EQ(run.players[n].walking_right, 0);
  }
}

// hold_frames is how long the key is held from frame 2; end_x is where the player must stand at
// frame 79.
struct OffGridCase {
  const char* name;
  int32_t start_x;
  int key;
  bool shift;
  int hold_frames;
  int32_t end_x;
};

class OffGrid : public ::testing::TestWithParam<OffGridCase> {};

// A motion that starts off the 50-pixel grid ends on the next multiple of 50 in its
// direction, so the stop test and the wall probes see it there.
TEST_P(OffGrid, AMotionRegainsTheGridAtTheNextMultiple) {
  const OffGridCase& c = GetParam();
  PlayRun run;
  run.frames = 80;
  run.prepare = [&] { player.scroll_x = c.start_x; };
  run.input = [&](int64_t n) {
    // Keys start at frame 2 so the run has played two frames before the motion.
    if (n >= 2 && n < 2 + c.hold_frames) {
      hold(c.key);
      if (c.shift) hold(KEY_LSHIFT);
    }
  };
  fixture::run_fixture(run);
  int32_t previous = c.start_x;
  // Largest per-frame move for the gait, signed by direction: e.g. the run right gives +5, the
  // walk left -2.
  const int32_t step = (c.shift ? 5 : 2) * (c.key == KEY_RIGHT ? 1 : -1);
  for (const PlayerState& p : run.players) {
    // Never jumps over a multiple of 50.
    const int32_t lo = std::min(previous, p.scroll_x), hi = std::max(previous, p.scroll_x);
    // Every integer strictly between two successive positions is checked, so skipping over a grid
    // point fails.
    for (int32_t x = lo + 1; x < hi; ++x) EXPECT_NE(x % 50, 0) << previous << " -> " << p.scroll_x;
    EXPECT_LE(std::abs(p.scroll_x - previous), std::abs(step));
    previous = p.scroll_x;
  }
  // At the end the player stands on end_x with every gait flag clear.
  EXPECT_EQ(run.players.back().scroll_x, c.end_x);
  EXPECT_EQ(run.players.back().walking_right + run.players.back().walking_left +
                run.players.back().running_right + run.players.back().running_left,
            0);
}

INSTANTIATE_TEST_SUITE_P(
    Motions, OffGrid,
    ::testing::Values(OffGridCase{"walk_left_tap", 1003, KEY_LEFT, false, 1, 1000},
                      OffGridCase{"walk_right_tap", 1047, KEY_RIGHT, false, 1, 1050},
                      OffGridCase{"run_right_tap", 1003, KEY_RIGHT, true, 1, 1050},
                      OffGridCase{"run_left_tap", 1007, KEY_LEFT, true, 1, 1000},
                      // Held towards the wall: stops at the wall, not inside it.
                      OffGridCase{"run_into_wall", 1003, KEY_RIGHT, true, 70, 1100},
                      OffGridCase{"walk_into_wall", 1031, KEY_RIGHT, false, 70, 1100}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OffGrid, StepTowardsGridNeverPassesAMultiple) {
  struct Case {
    int32_t x, step, expected;
  };
  // A step that would pass a multiple of 50 is cut to it (849 + 2 -> 850, 803 - 5 -> 800, -48 - 5
  // -> -50); one that does not reach a multiple is taken whole (844 + 5 -> 849, -3 - 5 -> -8), and
  // a start on a multiple moves the full step (850 + 5 -> 855).
  const Case cases[] = {{800, 2, 802},   {848, 2, 850}, {849, 2, 850}, {850, 5, 855},
                        {847, 5, 850},   {846, 5, 850}, {845, 5, 850}, {844, 5, 849},
                        {800, -2, 798},  {801, -2, 800}, {803, -5, 800}, {806, -5, 801},
                        {800, -5, 795},  {1, -5, 0},     {-3, -5, -8},  {-48, -5, -50}, {-3, 5, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(step_towards_grid(c.x, c.step), c.expected) << c.x << " by " << c.step;
}

TEST(OffGrid, AWalkCancelledByAFallLandsOffTheGridAndTheNextWalkEndsOnIt) {
  PlayRun run;
  run.frames = 90;
  run.prepare = [] {
    // Two cells right of the shallow pit, facing it, so the held left arrow walks the player into
    // the pit.
    player.scroll_x = fixture::shallow_pit_x + 100;
    player.facing_right = 0;
  };
  run.input = [](int64_t n) {
    if (n < 30) hold(KEY_LEFT);     // walks into the shallow pit and falls
    // A two-frame tap right after landing.
    if (n >= 60 && n < 62) hold(KEY_RIGHT);
  };
  fixture::run_fixture(run);
  const PlayerState& landed = run.players[55];
  EXPECT_EQ(landed.scroll_y, fixture::shallow_pit_floor_y);
  EXPECT_EQ(landed.death_state, 0);
  // The fall stopped the walk wherever it was, so the landing spot is off the grid.
  EXPECT_NE(landed.scroll_x % 50, 0);
  // The next walk regains the grid and stops there with its flag clear.
  EXPECT_EQ(run.players.back().scroll_x % 50, 0);
  EXPECT_EQ(run.players.back().walking_right, 0);
}

TEST(Jump, StandingJumpApexReturnAndRepeat) {
  PlayRun run;
  run.frames = 130;
  run.input = [](int64_t n) {
    // Space is held through frame 80, long enough for three take-offs.
    if (n < 81) hold(KEY_SPACE);
  };
  fixture::run_fixture(run);
  int32_t apex = fixture::storey_b_y;
  int apex_frame = -1;
  // Frames 0..38 are the first jump and its landing; the picture stays the standing one for a
  // standing jump.
  for (int n = 0; n < 39; ++n) {
    if (run.players[n].scroll_y < apex) {
      apex = run.players[n].scroll_y;
      apex_frame = n;
    }
    EXPECT_EQ(run.players[n].player_sprite, picture::stand_right) << n;
  }
  // Apex 104 pixels above storey B, reached in frame 18.
  EXPECT_EQ(apex, fixture::storey_b_y - 104);
  EXPECT_EQ(apex_frame, 18);   // after 19 frames
  // jump_counter starts at 9850 and drops 150 per frame: 9850 - 37 × 150 = 4300 at frame 37.
  EXPECT_EQ(run.players[37].jump_counter, 4300);
  EXPECT_EQ(run.players[38].scroll_y, fixture::storey_b_y);
  EXPECT_EQ(run.players[38].jump_counter, 0);
  // The landing frame shows fall_time 1, and frame 39 clears it, which lets frame 40 take off
  // again.
  EXPECT_EQ(run.players[38].fall_time, 1);
  EXPECT_EQ(run.players[39].fall_time, 0);
  // Space held: a take-off every 40 frames.
  std::vector<int> take_offs;
  for (int n = 0; n < 130; ++n)
    if (run.players[n].jump_counter == 10000 - 150) take_offs.push_back(n);
  // With Space still held a new jump starts every 40 frames: 0, 40, 80.
  EXPECT_EQ(take_offs, (std::vector<int>{0, 40, 80}));
  EXPECT_EQ(run.players[129].scroll_y, fixture::storey_b_y);
}

// The picture draw_player shows for each kind of jump.
TEST(Jump, PicturesOfStandingWalkingAndRunningJumps) {
  fixture::Folder folder;
  struct Case {
    const char* name;
    int32_t facing_right, walking, running;
    bool shift;
    int32_t expected;
  };
  const Case cases[] = {
      {"standing right", 1, 0, 0, false, 421}, {"standing left", 0, 0, 0, false, 439},
      {"standing, Shift", 1, 0, 0, true, 421},  {"walking right", 1, 1, 0, false, 421},
      {"walking left", 0, 1, 0, false, 439},    {"running right", 1, 0, 1, true, 460},
      {"running left", 0, 0, 1, true, 472},     {"running, Shift up", 1, 0, 1, false, 421},
  };
  fixture::in_driver(folder, [&] {
    for (const Case& c : cases) {
      player = PlayerState{};
      player.facing_right = c.facing_right;
      // Picks the flag pair on the side the case faces.
      int32_t& walk = c.facing_right ? player.walking_right : player.walking_left;
      int32_t& run_flag = c.facing_right ? player.running_right : player.running_left;
      walk = c.walking;
      run_flag = c.running;
      // A value inside a jump, so draw_player chooses a jump picture.
      player.jump_counter = 7000;
      // A walking pose is set first so the check sees draw_player replace it.
      player.player_sprite = c.facing_right ? 425 : 445;   // some walking pose
      // poll_keyboard follows so the Shift state of this case is read before draw_player.
      hold(KEY_LSHIFT, c.shift);
      poll_keyboard();
      draw_player();
      EXPECT_EQ(player.player_sprite, c.expected) << c.name;
    }
  });
}

struct FallCase {
  const char* name;
  int32_t x, y;
  // fall_time counts from 1 in the first fall frame, so frame fall_frames - 1 shows fall_frames.
  int32_t fall_frames;   // frames of free fall before the landing
  bool fatal;
};

class Falls : public ::testing::TestWithParam<FallCase> {};

TEST_P(Falls, LandingAfterMoreThanTenFramesKills) {
  const FallCase& c = GetParam();
  PlayRun run;
  run.frames = 40;
  run.prepare = [&] {
    player.scroll_x = c.x;
    player.scroll_y = c.y;
  };
  fixture::run_fixture(run);
  const PlayerState& last_fall = run.players[c.fall_frames - 1];
  EXPECT_EQ(last_fall.fall_time, c.fall_frames);
  EXPECT_EQ(last_fall.death_state, 0);
  const PlayerState& landing = run.players[c.fall_frames];
  EXPECT_EQ(landing.fall_time, 0);
  // The landing frame keeps the last fall frame's height and clears fall_time.
  EXPECT_EQ(landing.scroll_y, last_fall.scroll_y);
  EXPECT_EQ(landing.death_state, c.fatal ? 1 : 0);
  EXPECT_EQ(landing.deadly_fall, 1);   // set from the second fall frame on, kept
}

INSTANTIATE_TEST_SUITE_P(
    Drops, Falls,
    ::testing::Values(FallCase{"ten_frames", fixture::shallow_pit_x, 1575, 10, false},
                      FallCase{"eleven_frames", fixture::shallow_pit_x, 1550, 11, true},
                      FallCase{"one_storey", fixture::deep_pit_x, 1575, 12, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Falls, FromTheSecondFallFrameEveryActionIsCancelled) {
  PlayRun run;
  run.frames = 3;
  run.prepare = [] {
    player.scroll_x = fixture::shallow_pit_x + 50;
    player.scroll_y = 1600;
    // fall_time 2 makes the first run frame the third fall frame, with every action state set to
    // something nonzero.
    player.fall_time = 2;
    player.walking_left = 1;
    player.crouch_state = 2;
    player.lever_anim_active = 1;
    player.jump_counter = 5000;
    player.climb_up_step = 6;
    player.climb_down_step = 11;
    player.ladder_state = 3;
    player.anim_ticks = 0;
    player.player_sprite = 480;
    player.facing_right = 0;
  };
  fixture::run_fixture(run);
  const PlayerState& p = run.players[0];
  EXPECT_EQ(p.walking_left, 0);
  EXPECT_EQ(p.crouch_state, 0);
  EXPECT_EQ(p.lever_anim_active, 0);
  EXPECT_EQ(p.jump_counter, 0);
  EXPECT_EQ(p.climb_up_step, 0);
  EXPECT_EQ(p.climb_down_step, 0);
  EXPECT_EQ(p.ladder_state, 0);
  EXPECT_EQ(p.anim_ticks, 0);
  EXPECT_EQ(p.deadly_fall, 1);
  // draw_player showed the jump pose 439; the long fall advances it by one.
  EXPECT_EQ(p.player_sprite, 440);
  // The fall goes on: 2 + 1.
  EXPECT_EQ(p.fall_time, 3);
}

TEST(Falls, TheFallingPictureStartsAtTheTenthFrameAndStopsAtItsLast) {
  PlayRun run;
  run.frames = 30;
  run.prepare = [] {
    player.scroll_x = fixture::deep_pit_x;
    // 25 frames of 25 pixels above storey A, so the fall lasts past the frames checked.
    player.scroll_y = fixture::storey_a_y - 25 * 25;   // 25 frames above storey A
    player.facing_right = 0;
  };
  fixture::run_fixture(run);
  EXPECT_EQ(run.players[9].fall_time, 10);
  // Frame 9 is the tenth fall frame, where the falling picture begins.
  EXPECT_EQ(run.players[9].player_sprite, picture::fall_left_first);
  EXPECT_EQ(run.players[10].player_sprite, picture::fall_left_first + 1);
  // One picture per frame: frame 17 shows fall_left_last - 1, so fall_left_last - fall_left_first
  // is 9.
  EXPECT_EQ(run.players[17].player_sprite, picture::fall_left_last - 1);
  // From frame 18 the last picture is held while the fall goes on.
  for (int n = 18; n < 25; ++n)
    EXPECT_EQ(run.players[n].player_sprite, picture::fall_left_last) << n;
}

TEST(Crouch, DownAndUpTake35FramesAndReleasesDuringTheAnimationAreIgnored) {
  PlayRun run;
  run.frames = 110;
  // Ctrl tapped at 0 (released in frame 1), again in the middle of going down, again
  // once crouched (released in frame 41), and again while getting up.
  const std::set<int64_t> ctrl_down = {0, 10, 40, 50};
  run.input = [&](int64_t n) {
    if (ctrl_down.count(n)) hold(KEY_LCTRL);
  };
  fixture::run_fixture(run);
  EXPECT_EQ(run.players[0].crouch_state, 0);
  // Frames 1..34 go down (state 2); frame 35 is crouched (state 1), 35 frames in all.
  for (int n = 1; n <= 34; ++n) EXPECT_EQ(run.players[n].crouch_state, 2) << n;
  EXPECT_EQ(run.players[1].player_sprite, picture::crouch_right_first);
  EXPECT_EQ(run.players[34].player_sprite, picture::crouch_right_last);
  EXPECT_EQ(run.players[35].crouch_state, 1);
  // Six picture changes over frames 2..35 after the first crouch picture.
  EXPECT_EQ(picture_changes(run, 2, 35, picture::crouch_right_first), 6);
  // The tap at frame 40 starts getting up at 41; state 3 lasts to frame 74 and frame 75 is
  // standing.
  for (int n = 41; n <= 74; ++n) EXPECT_EQ(run.players[n].crouch_state, 3) << n;
  EXPECT_EQ(run.players[75].crouch_state, 0);
  EXPECT_EQ(run.players[76].player_sprite, picture::stand_right);
}

TEST(Crouch, CrouchedPlayerCannotWalkOrJump) {
  PlayRun run;
  run.frames = 60;
  run.input = [](int64_t n) {
    if (n == 0) hold(KEY_LCTRL);
    if (n > 40) {
      hold(KEY_RIGHT);
      hold(KEY_SPACE);
    }
  };
  fixture::run_fixture(run);
  // Arrow and Space from frame 41 leave the player crouched, in place and on the floor.
  EXPECT_EQ(run.players.back().crouch_state, 1);
  EXPECT_EQ(run.players.back().scroll_x, fixture::start_x);
  EXPECT_EQ(run.players.back().scroll_y, fixture::storey_b_y);
  EXPECT_EQ(run.players.back().jump_counter, 0);
}

namespace {
// Pointed to by the level's movement_lock hook; each test clears it after its run so no later test
// starts locked.
int32_t lock_flag = 0;
}

// While the level's movement lock is set a run under way stops at its next multiple of
// 50, and nothing new starts; gravity and ladders go on.
TEST(MovementLock, StopsARunAtTheNextCellAndStartsNothing) {
  LevelDefinition definition = fixture::fixture_definition();
  definition.hooks.movement_lock = &lock_flag;
  PlayRun run;
  run.definition = &definition;
  run.frames = 60;
  lock_flag = 0;
  run.input = [](int64_t n) {
    // Frame 3 is mid-cell: the run cell of 10 frames ends at start_x + 50 in frame 9.
    if (n == 3) lock_flag = 1;   // in the middle of the first run cell
    hold(KEY_RIGHT);
    hold(KEY_LSHIFT);
    // Jump from frame 20 and Ctrl taps at 20 and 30, all while locked.
    if (n >= 20) hold(KEY_SPACE);
    if (n == 20 || n == 30) hold(KEY_LCTRL);
  };
  fixture::run_fixture(run);
  lock_flag = 0;
  // The run already under way finishes its cell and its flag is cleared.
  EXPECT_EQ(run.players[9].scroll_x, fixture::start_x + 50);
  EXPECT_EQ(run.players[9].running_right, 0);
  // Nothing started after the lock: no move, no jump, no crouch through frame 59.
  for (int n = 10; n < 60; ++n) {
    EXPECT_EQ(run.players[n].scroll_x, fixture::start_x + 50);
    EXPECT_EQ(run.players[n].jump_counter, 0);
    EXPECT_EQ(run.players[n].crouch_state, 0);
  }
}

TEST(MovementLock, LaddersStillWork) {
  LevelDefinition definition = fixture::fixture_definition();
  definition.hooks.movement_lock = &lock_flag;
  PlayRun run;
  run.definition = &definition;
  run.frames = 20;
  // Locked from the start of the run.
  lock_flag = 1;
  run.prepare = [] { player.scroll_x = fixture::ladder_x; };
  run.input = [](int64_t) { hold(KEY_UP); };
  fixture::run_fixture(run);
  lock_flag = 0;
  // The ladder climb starts despite the lock and carries the player 60 pixels up by frame 19.
  EXPECT_EQ(run.players[7].ladder_state, 3);
  EXPECT_EQ(run.players[19].scroll_y, fixture::storey_b_y - 60);
}
