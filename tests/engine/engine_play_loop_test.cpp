// The play frame on the fixture level: step order and the pause skip, the fade-in, the
// save and reload hand-offs, the death reset, Escape and the exit.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/play_loop.h"
#include "fixture_level.h"
#include "shell/handover.h"
#include "shell/save_file.h"

using fixture::hold;
using fixture::PlayRun;

namespace {

std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The hooks each frame ran, in their order.
std::map<int64_t, std::vector<std::string>> hooks_by_frame() {
  // Groups the fixture's recorded hook calls by frame, keeping call order within a frame; the map
  // keeps frames sorted, so rbegin gives the last frame any hook ran in.
  std::map<int64_t, std::vector<std::string>> frames;
  for (const fixture::HookCall& call : fixture::hook_calls) frames[call.frame].push_back(call.hook);
  return frames;
}

// A step a test runs from the after_falls or after_passages slot in a chosen frame.
std::function<void(int64_t)> step_in_frame;
int64_t frame_now = 0;
void after_falls_step() { if (step_in_frame) step_in_frame(frame_now); }

// Writes save slot 1 from start values changed only in x and the fixture flag, so later reads can
// tell save values from start values.
void write_save(const fixture::Folder& folder, int32_t x, int32_t flag) {
  const LevelDefinition definition = fixture::fixture_definition();
  fixture::in_driver(folder, [&] {
    reset_to_start_values(definition);
    player.scroll_x = x;
    fixture::fixture_flag = flag;
    write_save_file(1, save_fields_of(definition.variables));
  });
}

// An unpaused frame runs all four hooks; a paused frame runs only the last two.
const std::vector<std::string> unpaused_hooks = {"after_passages", "after_falls",
                                                 "after_barrier_draw", "extra_overlay"};
const std::vector<std::string> paused_hooks = {"after_barrier_draw", "extra_overlay"};

}  // namespace

TEST(PlayFrame, APausedFrameRunsOnlyTheStepsMarkedRunAndTheFadeInGoesOn) {
  fixture::Folder folder;
  PlayRun run;
  run.folder = &folder;
  run.frames = 70;
  run.input = [](int64_t n) {
    hold(KEY_RIGHT);
    // Frames 0 and 1 run unpaused; from frame 2 only the paused hooks appear.
    if (n == 0) hold(KEY_P);   // released in frame 1: paused from frame 1's pause step
  };
  fixture::run_fixture(run);
  const auto hooks = hooks_by_frame();
  EXPECT_EQ(hooks.at(0), unpaused_hooks);
  EXPECT_EQ(hooks.at(1), unpaused_hooks);
  for (int64_t n = 2; n < 70; ++n) EXPECT_EQ(hooks.at(n), paused_hooks) << n;
  // Frame 0 and 1 walked; then nothing moves.
  EXPECT_EQ(run.players[1].scroll_x, fixture::start_x + 4);
  EXPECT_EQ(run.players[69].scroll_x, fixture::start_x + 4);
  EXPECT_EQ(run.players[69].anim_ticks, run.players[1].anim_ticks);
  EXPECT_EQ(run.sessions[69].paused, 1);
  // Fade-in: 250 after the first frame, 0 after 51 frames, over in the next.
  for (int n = 0; n <= 50; ++n) EXPECT_EQ(run.sessions[n].fade_alpha, 250 - 5 * n) << n;
  EXPECT_EQ(run.sessions[50].fade_in_active, 1);
  EXPECT_EQ(run.sessions[51].fade_in_active, 0);
  EXPECT_EQ(run.sessions[51].fade_alpha, 0);
  // The pause overlay: +5 per paused frame up to 200.
  EXPECT_EQ(run.sessions[1].pause_alpha, 5);
  // 5 per paused frame from frame 1: 40 × 5 = 200, then held at 200.
  EXPECT_EQ(run.sessions[40].pause_alpha, 200);
  EXPECT_EQ(run.sessions[69].pause_alpha, 200);
}

TEST(PlayFrame, ASecondToggleReversesThePauseFadeFromWhereItStands) {
  PlayRun run;
  run.frames = 30;
  run.input = [](int64_t n) {
    // P at 0 pauses and P at 10 unpauses.
    if (n == 0 || n == 10) hold(KEY_P);
  };
  fixture::run_fixture(run);
  // After ten paused frames: 10 × 5 = 50.
  EXPECT_EQ(run.sessions[10].pause_alpha, 50);
  EXPECT_EQ(run.sessions[11].paused, 0);
  // Once unpaused the overlay fades back 5 per frame from 50, reaching 0 at frame 20.
  EXPECT_EQ(run.sessions[11].pause_alpha, 45);
  EXPECT_EQ(run.sessions[20].pause_alpha, 0);
  EXPECT_EQ(run.sessions[29].pause_alpha, 0);
  EXPECT_EQ(hooks_by_frame().at(12), unpaused_hooks);
}

TEST(PlayFrame, SaveAndReloadHandOffsRunOnPausedFrames) {
  fixture::Folder folder;
  PlayRun run;
  run.folder = &folder;
  run.frames = 20;
  run.input = [](int64_t n) {
    if (n == 0) hold(KEY_P);
    if (n == 5) {
      player.scroll_x = 1000;
      // Requested during a pause; the save step still runs and clears the request in the same
      // frame.
      session.save_requested = 1;
    }
    if (n == 10) {
      player.scroll_x = 600;
      fixture::fixture_flag = 0;
      // x and the flag are changed so reading the save back shows in both.
      reload_requested = 1;
    }
  };
  fixture::run_fixture(run);
  EXPECT_EQ(run.sessions[5].paused, 1);
  EXPECT_EQ(run.sessions[5].save_requested, 0);
  // Field 3 of the written save line holds the x set at frame 5.
  EXPECT_EQ(save_field_value(read_all(folder.save_file()), 3), 1000);
  EXPECT_EQ(run.players[9].scroll_x, 1000);
  EXPECT_EQ(run.players[10].scroll_x, 1000);   // read back in the same frame
  // The flag returns to 7, the start value the save from frame 5 carried.
  EXPECT_EQ(fixture::fixture_flag, 7);
  EXPECT_EQ(reload_requested, 0);
}

TEST(PlayFrame, DeathResetRestoresStartValuesAndTheSameFrameReadsTheSaveBack) {
  fixture::Folder folder;
  write_save(folder, 1050, 4);
  LevelDefinition definition = fixture::fixture_definition();
  // Replacing after_falls lets step_in_frame act in that slot, and the recorded hooks then show no
  // after_falls.
  definition.hooks.after_falls = after_falls_step;
  PlayRun run;
  run.folder = &folder;
  run.definition = &definition;
  run.frames = 80;
  run.input = [](int64_t n) {
    frame_now = n;
    if (n < 70) hold(KEY_RIGHT);
  };
  step_in_frame = [](int64_t n) {
    if (n == 60) {
      // Changes that death_reset must undo: a lever picture, the deadly fall flag and the fixture
      // flag.
      session.lever_sprite[3] = 206;
      player.deadly_fall = 1;
      fixture::fixture_flag = 0;
      death_reset();
    }
  };
  fixture::run_fixture(run);
  step_in_frame = nullptr;
  const auto hooks = hooks_by_frame();
  // death_reset fires before_death_reset and the frame then goes on with its later steps.
  EXPECT_EQ(hooks.at(60), (std::vector<std::string>{"after_passages", "before_death_reset",
                                                    "after_barrier_draw", "extra_overlay"}));
  const PlayerState& p = run.players[60];
  const LevelSession& s = run.sessions[60];
  EXPECT_EQ(p.scroll_x, 1050);              // from the save
  EXPECT_EQ(p.scroll_y, fixture::storey_b_y);
  EXPECT_EQ(p.walking_right, 0);
  EXPECT_EQ(p.deadly_fall, 0);
  EXPECT_EQ(s.lever_sprite[3], 403);
  // The reset set the fade to 255 and the same frame's fade step took 5 off.
  EXPECT_EQ(s.fade_alpha, 250);             // the fade-in began in the same frame
  EXPECT_EQ(s.fade_in_active, 1);
  EXPECT_EQ(reload_requested, 0);
  EXPECT_EQ(fixture::fixture_flag, 4);      // from the save
  // The level music is not restarted.
  for (const auto& ops : run.sounds)
    for (const std::string& op : ops) EXPECT_NE(op, "start 102 loop");
}

TEST(PlayFrame, EscapeInTheMiddleOfAWalkLeavesWithTheLevelSoundsHaltedAndNothingSaved) {
  fixture::Folder folder;
  write_save(folder, 1050, 4);
  const std::string save_before = read_all(folder.save_file());
  PlayRun run;
  run.folder = &folder;
  run.frames = 20;
  run.input = [](int64_t n) {
    hold(KEY_RIGHT);
    // Escape is down in frame 5 and acts in frame 6, once released.
    if (n == 5) hold(KEY_ESCAPE);   // released in frame 6
    if (n == 3) hold(KEY_P);        // and paused by then
  };
  fixture::run_fixture(run);
  // The level's sounds halted in list order, then the main menu starts with its music.
  EXPECT_EQ(run.sounds[6],
            (std::vector<std::string>{"halt 101", "halt 102", "halt 103", "start 1 loop"}));
  // Nothing was released before Escape took effect.
  for (int n = 0; n < 6; ++n)
    for (const std::string& op : run.sounds[n]) EXPECT_EQ(op.find("release"), std::string::npos);
  // The loop ended at the Escape step of frame 6, before its barrier step's hook.
  EXPECT_EQ(hooks_by_frame().rbegin()->first, 5);
  EXPECT_EQ(hooks_by_frame().at(5), paused_hooks);
  EXPECT_EQ(run.players[19].scroll_x, run.players[6].scroll_x);
  // Leaving by Escape writes no save.
  EXPECT_EQ(read_all(folder.save_file()), save_before);
  EXPECT_EQ(run.sessions[19].paused, 1);   // nothing reset
}

TEST(PlayFrame, TheExitHaltsTheMusicReleasesTheLevelsPicturesAndEndsTheLoop) {
  fixture::Folder folder;
  LevelDefinition definition = fixture::fixture_definition();
  definition.hooks.after_falls = after_falls_step;
  PlayRun run;
  run.folder = &folder;
  run.definition = &definition;
  run.frames = 10;
  // One PNG is written and loaded under four sprite numbers.
  const std::string picture = (folder.root / "data" / "Grafiken" / "900.png").string();
  int32_t loaded_before[4] = {}, loaded_after[4] = {};
  const int numbers[4] = {99, 100, 700, 701};
  run.prepare = [&] {
    driver::write_screenshot(picture);
    for (int i = 0; i < 4; ++i) {
      // Numbers 99 and 701 stay loaded after end_current_level, 100 and 700 are released.
      load_sprite_file(numbers[i], "Grafiken\\900.png", 0);
      loaded_before[i] = sprite_loaded(numbers[i]);
    }
  };
  run.input = [](int64_t n) { frame_now = n; };
  step_in_frame = [&](int64_t n) {
    if (n == 3) {
      // Called from the after_falls slot of frame 3, so only after_passages was recorded in that
      // frame.
      end_current_level();
      for (int i = 0; i < 4; ++i) loaded_after[i] = sprite_loaded(numbers[i]);
    }
  };
  fixture::run_fixture(run);
  step_in_frame = nullptr;
  EXPECT_EQ(std::vector<int32_t>(loaded_before, loaded_before + 4),
            (std::vector<int32_t>{1, 1, 1, 1}));
  EXPECT_EQ(std::vector<int32_t>(loaded_after, loaded_after + 4),
            (std::vector<int32_t>{1, 0, 0, 1}));
  ASSERT_FALSE(run.sounds[3].empty());
  // The level music is halted first.
  EXPECT_EQ(run.sounds[3].front(), "halt 102");
  // The rest of the frame did not run, nor any later play frame.
  EXPECT_EQ(hooks_by_frame().rbegin()->first, 3);
  EXPECT_EQ(hooks_by_frame().at(3), (std::vector<std::string>{"after_passages"}));
}

TEST(StartValues, ResetSetsEveryRecordAndLeavesWhatTheLevelDoesNotList) {
  LevelDefinition without_angles = fixture::fixture_definition();
  std::vector<LevelVariable> rows;
  for (const LevelVariable& row : without_angles.variables)
    if (!row.angle) rows.push_back(row);
  without_angles.variables = rows;
  // A start value for the ball slots that the reset must copy.
  without_angles.ball_slot_starts.ball_offset_y = 400;
  const LevelDefinition with_angles = fixture::fixture_definition();

  // Everything set to something else first.
  auto scramble = [] {
    // Fills every byte of player with 0x5A so the memcmp below shows the reset rewrote the whole
    // record.
    std::memset(static_cast<void*>(&player), 0x5A, sizeof player);
    session.ball_frame_counter = 9;
    session.paused = 1;
    session.exit_requested = 1;
    session.save_line = "x";
    session.lever_sprite[19] = 206;
    for (float& a : session.ball_angle) a = 2.5f;
    ball_slots = {1, 2, 3, 4, 5};
    fixture::fixture_flag = 0;
    continue_requested = 1;
    loading_frame = 20;
  };
  scramble();
  reset_to_start_values(without_angles);
  PlayerState expected;
  // Every field but these five must return to PlayerState's default.
  expected.scroll_x = fixture::start_x;
  expected.scroll_y = fixture::storey_b_y;
  expected.facing_right = 1;
  expected.player_sprite = 421;
  expected.at_floor_level = 1;
  EXPECT_EQ(std::memcmp(&player, &expected, sizeof player), 0);
  EXPECT_EQ(session.ball_frame_counter, 202);
  EXPECT_EQ(session.darkness_alpha, 150);
  EXPECT_EQ(session.glow_pass, 0);
  for (int32_t sprite : session.lever_sprite) EXPECT_EQ(sprite, 403);
  for (int32_t sprite : session.save_lever_sprite) EXPECT_EQ(sprite, 199);
  EXPECT_EQ(session.fade_alpha, 255);
  EXPECT_EQ(session.fade_in_active, 1);
  EXPECT_EQ(session.paused, 0);
  EXPECT_EQ(session.pause_alpha, 0);
  EXPECT_EQ(session.exit_requested, 0);
  EXPECT_EQ(session.save_line, "");
  EXPECT_EQ(session.save_requested, 0);
  // Without angle rows the scrambled 2.5 stays.
  EXPECT_EQ(session.ball_angle[1], 2.5f);   // not in this level's list
  EXPECT_EQ(ball_slots.ball_d_offset, 0);
  EXPECT_EQ(ball_slots.ball_offset_y, 400);
  EXPECT_EQ(fixture::fixture_flag, 7);
  // The hand-over flags and the loading picture are not part of the reset.
  EXPECT_EQ(continue_requested, 1);   // hand-over flags and the loading picture stay
  EXPECT_EQ(loading_frame, 20);

  scramble();
  reset_to_start_values(with_angles);
  // With the angle rows every angle returns to 0 and the ball slot start applies.
  for (float a : session.ball_angle) EXPECT_EQ(a, 0.0f);
  EXPECT_EQ(ball_slots.ball_offset_y, 0);
  // Cleared so it does not carry into later tests.
  continue_requested = 0;
}

struct BusyCase {
  const char* name;
  // Puts the player into an action before the run starts.
  void (*busy)();
};

class EscapeWhileBusy : public ::testing::TestWithParam<BusyCase> {};

// Escape leaves at once whatever the player is doing; nothing is reset.
TEST_P(EscapeWhileBusy, LeavesAtOnceAndResetsNothing) {
  PlayRun run;
  run.frames = 8;
  run.prepare = GetParam().busy;
  run.input = [](int64_t n) {
    // Escape down in frame 2, acting in frame 3 once released.
    if (n == 2) hold(KEY_ESCAPE);   // released in frame 3
  };
  fixture::run_fixture(run);
  // The first three sound ops of frame 3 halt the level sounds, whatever else follows.
  ASSERT_GE(run.sounds[3].size(), 3u);
  EXPECT_EQ(std::vector<std::string>(run.sounds[3].begin(), run.sounds[3].begin() + 3),
            (std::vector<std::string>{"halt 101", "halt 102", "halt 103"}));
  EXPECT_EQ(hooks_by_frame().rbegin()->first, 3);
  // The Escape step comes after after_falls and before after_barrier_draw.
  EXPECT_EQ(hooks_by_frame().at(3), (std::vector<std::string>{"after_passages", "after_falls"}));
  // The play state stays as the leaving frame left it.
  EXPECT_EQ(std::memcmp(&run.players[7], &run.players[3], sizeof(PlayerState)), 0);
}

INSTANTIATE_TEST_SUITE_P(
    States, EscapeWhileBusy,
    ::testing::Values(BusyCase{"crouching", [] { player.crouch_state = 2; }},
                      BusyCase{"jumping", [] { player.jump_counter = 8000; }},
                      BusyCase{"in_a_passage", [] { player.passage_state = 3; }},
                      BusyCase{"pulling_a_lever", [] { player.lever_anim_active = 1; }},
                      BusyCase{"dying", [] { player.death_state = 1; }},
                      BusyCase{"falling", [] {
                        // Placed over the deep pit, high up, so the player is still falling when
                        // Escape acts.
                        player.scroll_x = fixture::deep_pit_x;
                        player.scroll_y = 1000;
                      }}),
    [](const auto& info) { return std::string(info.param.name); });
