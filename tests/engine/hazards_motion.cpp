// Ball motion, barrier timers, and what a pause freezes.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "engine/tension_music.h"
#include "engine/hazards.h"
#include "engine/world_draw.h"
#include "world_fixture.h"

namespace {

using wfx::history;
using wfx::vars;

// Checks the hazard engine frame by frame: swinging balls placed by the sine of a float angle
// chosen by index, patrol balls going round a rectangle, released balls running their legs and
// then resting, the ball picture counter, barrier group timers, and what a pause stops. Most tests
// fill a wfx::Setup with tables, hooks, start values and a per-frame callback, call wfx::run, and
// then read wfx::history, where each Snapshot holds the state one frame left. Callbacks press and
// release KEY_P to toggle the pause, and the frame of the release decides which frames are frozen.
// Some checks instead set the scroll and angles directly and call ball_screen_position without
// running the loop.
TEST(RoundHalfEven, ExactHalvesGoToTheEvenNeighbour) {
  struct Case {
    double x;
    int32_t rounded;
  };
  // The 2.4999 and 2.5001 cases show that only exact halves go to the even neighbour, negatives
  // mirror the positives, and 1234.5 versus 1235.5 shows the rule far from zero.
  const Case cases[] = {{0.5, 0},   {1.5, 2},    {2.5, 2},    {-0.5, 0},   {-1.5, -2},
                        {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {-2.5001, -3}, {7.0, 7},
                        {-7.0, -7}, {1234.5, 1234}, {1235.5, 1236}};
  for (const Case& c : cases) EXPECT_EQ(round_half_even(c.x), c.rounded) << c.x;
}

TEST(SwingingBall, PositionFromTheFloatAngleAndItsAmplitudes) {
  // The scroll is global state; the expect lambda below subtracts these same 3000 and 2000.
  player.scroll_x = 3000;
  player.scroll_y = 2000;
  struct Case {
    float angle;
    HazardBall ball;
  };
  // The cases cover an amplitude of 0 on one or both axes (the branch that adds no sine), a
  // negative amplitude, a negative angle and an angle past a full turn.
  const Case cases[] = {
      {0.0f, HazardBall::swinging(0, 4100, 250, 2250, 200)},
      {1.0f, HazardBall::swinging(0, 4100, 250, 2250, 200)},
      {-2.3f, HazardBall::swinging(0, 3800, 200, 2650, -100)},
      {12.7f, HazardBall::swinging(0, 5550, 150, 2700, 0)},
      {0.3f, HazardBall::swinging(0, 5550, 0, 2700, 0)},
  };
  for (const Case& c : cases) {
    session.ball_angle[0] = c.angle;
    const ScreenPoint p = ball_screen_position(c.ball);
    // The sine is taken in double from the float angle, and nearbyint in the default rounding mode
    // sends ties to the even neighbour, matching round_half_even.
    const double s = std::sin(static_cast<double>(c.angle));
    auto expect = [&](int32_t centre, int32_t scroll, int32_t amplitude) {
      // With no amplitude the expected position is centre minus scroll. Example, first case on y:
      // 2250 - 2000 = 250.
      if (amplitude == 0) return centre - scroll;
      // Example, first case on x at angle 0: (4100 - 3000) + 250 * 0 = 1100.
      return static_cast<int32_t>(std::nearbyint((centre - scroll) + amplitude * s));
    };
    EXPECT_EQ(p.x, expect(c.ball.centre_x, 3000, c.ball.amplitude_x)) << c.angle;
    EXPECT_EQ(p.y, expect(c.ball.centre_y, 2000, c.ball.amplitude_y)) << c.angle;
  }
  // The angle index chooses the angle.
  session.ball_angle[0] = 0.0f;
  // 1.5707964f is the float nearest a quarter turn, so its sine rounds to 1 and the expected x is
  // 3000 - 3000 + 100 = 100. Slot 0 holds 0, so reading the wrong slot would give x 0.
  session.ball_angle[2] = 1.5707964f;
  EXPECT_EQ(ball_screen_position(HazardBall::swinging(2, 3000, 100, 2000, 0)).x, 100);
}

TEST(SwingingBall, AnglesAreSteppedAsFloat32InUnpausedFrames) {
  wfx::Setup setup;
  setup.angle_steps[0] = 0.05f;
  setup.angle_steps[1] = 0.04f;
  setup.angle_steps[2] = 0.07f;
  // Only the first two angles are stepped, so angle 2 keeps the 0.25 written before play.
  setup.angle_step_count = 2;   // the third angle has no step
  setup.before_play = [] { session.ball_angle[2] = 0.25f; };
  // 1001 frames make history[999] the state after 1000 stepped frames, matching the 1000 additions
  // below.
  setup.max_frames = 1001;
  wfx::run(setup);
  float a = 0.0f, b = 0.0f;
  double wide = 0.0;
  for (int k = 0; k < 1000; ++k) {
    // Each step is a float32 addition, done in the same order as the engine, so the EXPECT_EQ
    // checks below can demand exact float equality.
    a = a + 0.05f;
    b = b + 0.04f;
    wide += static_cast<double>(0.05f);
  }
  EXPECT_EQ(history[999].ball_angle[0], a);
  EXPECT_EQ(history[999].ball_angle[1], b);
  EXPECT_EQ(history[999].ball_angle[2], 0.25f);
  // Float32 steps lose precision against a wide sum; the trace keeps that drift.
  EXPECT_NE(static_cast<double>(a), wide);
}

TEST(PatrolBall, CircuitOf142FramesWithOneStillFrameAtEachTurningCorner) {
  // Patrol over x 0..400 and y 0..300 in steps of 10: 40 moves right, 30 down, one still frame, 40
  // back, 30 up, one still frame, which gives 142 frames.
  const HazardBall balls[] = {HazardBall::patrol(5000, 500, 400, 10, 0, 300, 10, &vars.patrol_phase)};
  wfx::Setup setup;
  setup.balls = balls;
  setup.start_values = [] { vars.patrol_phase = 1; };
  // Three full circuits plus a few frames, so the periodicity check below compares at least two
  // whole circuits.
  setup.max_frames = 3 * 142 + 5;
  wfx::run(setup);
  // Offsets before frame 0: (0, 0).
  std::vector<std::pair<int32_t, int32_t>> at = {{0, 0}};
  // at[k] holds the offsets after frame k - 1; at[0] is the start.
  for (const wfx::Snapshot& s : history) at.emplace_back(s.balls.ball_offset_x, s.balls.ball_offset_y);
  std::vector<std::pair<int32_t, int32_t>> still;
  // In the first circuit each frame either moves 10 on exactly one axis or stands still, and the
  // still frames are collected in order.
  for (size_t k = 1; k <= 142; ++k) {
    const int32_t dx = at[k].first - at[k - 1].first, dy = at[k].second - at[k - 1].second;
    if (dx == 0 && dy == 0) {
      still.push_back(at[k]);
    } else {
      EXPECT_TRUE((std::abs(dx) == 10 && dy == 0) || (dx == 0 && std::abs(dy) == 10)) << k;
    }
  }
  const std::vector<std::pair<int32_t, int32_t>> corners = {{400, 300}, {0, 0}};
  EXPECT_EQ(still, corners);
  // Each position repeats 142 frames later.
  for (size_t k = 0; k + 142 < at.size(); ++k) ASSERT_EQ(at[k], at[k + 142]) << k;
  // at[40] follows 40 moves of 10 along x; at[70] follows 30 more along y. history[70] is the
  // still frame at that corner, where the phase turns to 2.
  EXPECT_EQ(at[40], std::make_pair(400, 0));
  EXPECT_EQ(at[70], std::make_pair(400, 300));
  EXPECT_EQ(history[70].vars.patrol_phase, 2);
  // Its picture position follows the offsets.
  EXPECT_EQ(history[69].balls.ball_offset_y, 300);
}

TEST(PatrolBall, StepsTowardsAFarSideAbove) {
  // Level 3's ball: home at 400, far side 0, vertical step 5.
  const HazardBall balls[] = {HazardBall::patrol(5000, 500, 900, 10, 400, 0, 5, &vars.patrol_phase)};
  wfx::Setup setup;
  setup.balls = balls;
  setup.start_values = [] { vars.patrol_phase = 1; };
  // The vertical home is 400, so the offset starts there; with the x step of 10 and the y step of
  // 5, x reaches 900 after 90 frames (history[89]) and y reaches 0 after 80 more (history[169]).
  setup.before_play = [] { ball_slots.ball_offset_y = 400; };
  setup.max_frames = 350;
  wfx::run(setup);
  EXPECT_EQ(history[89].balls.ball_offset_x, 900);
  EXPECT_EQ(history[169].balls.ball_offset_y, 0);
  EXPECT_EQ(history[170].vars.patrol_phase, 2);
  // Back again: 90 frames along x and 80 along y end at history[340], then history[341] is the
  // still frame at home, where the phase returns to 1.
  EXPECT_EQ(history[341].balls.ball_offset_y, 400);
  EXPECT_EQ(history[341].balls.ball_offset_x, 0);
  EXPECT_EQ(history[341].vars.patrol_phase, 1);
}

TEST(ReleasedBall, LegsOneAfterAnotherThenTheOffsetRestMark) {
  // Two legs: offset[1] moves along y by 5 up to 200, then offset[2] along x by 6 up to 702.
  const BallLeg legs[] = {{&vars.offset[1], BallAxis::y, 5, 200}, {&vars.offset[2], BallAxis::x, 6, 702}};
  const HazardBall balls[] = {
      HazardBall::released(1100, 4000, &vars.release[1], legs, RestRule::rest_mark_offset)};
  wfx::Setup setup;
  setup.balls = balls;
  constexpr int64_t F = 10;   // released by the frame's start
  setup.on_frame = [](int64_t n) {
    if (n == F) vars.release[1] = 1;
    // Setting the music state to 2 after the rest shows that later frames at rest do not write 3
    // again.
    if (n == F + 200) tension_music.music_state = 2;
    return true;
  };
  setup.max_frames = F + 300;
  wfx::run(setup);
  EXPECT_EQ(history[F - 1].vars.offset[1], 0);
  EXPECT_EQ(history[F].vars.offset[1], 5);
  // 200 / 5 = 40 frames (F .. F + 39) for the first leg; the second leg starts moving in F + 40.
  EXPECT_EQ(history[F + 39].vars.offset[1], 200);
  EXPECT_EQ(history[F + 39].vars.offset[2], 0);
  EXPECT_EQ(history[F + 40].vars.offset[2], 6);
  // 702 / 6 = 117 frames for the second leg, F + 40 .. F + 156.
  EXPECT_EQ(history[F + 156].vars.offset[2], 702);   // 157 frames of motion
  EXPECT_EQ(history[F + 156].music_state, 0);
  // With rest_mark_offset the rest frame adds one pixel and sets the music state to 3 in that same
  // frame.
  EXPECT_EQ(history[F + 157].vars.offset[2], 703);   // one pixel further: at rest
  EXPECT_EQ(history[F + 157].music_state, 3);
  EXPECT_EQ(history[F + 157].vars.release[1], 1);
  // At rest it stays, and does not set the music state again.
  EXPECT_EQ(history.back().vars.offset[2], 703);
  EXPECT_EQ(history.back().vars.offset[1], 200);
  EXPECT_EQ(history.back().music_state, 2);
  // Its position: base plus the leg offset of each axis.
  player.scroll_x = 0;
  player.scroll_y = 0;
  vars.offset[1] = 200;
  vars.offset[2] = 703;
  const ScreenPoint p = ball_screen_position(balls[0]);
  EXPECT_EQ(p.x, 1803);
  EXPECT_EQ(p.y, 4200);
}

TEST(ReleasedBall, ReleaseRestMarkAndASecondRelease) {
  // One leg in steps of 1 up to 300 takes 300 frames, F .. F + 299.
  const BallLeg legs[] = {{&vars.offset[3], BallAxis::y, 1, 300}};
  const HazardBall balls[] = {
      HazardBall::released(3400, 900, &vars.release[2], legs, RestRule::rest_mark_release)};
  wfx::Setup setup;
  setup.balls = balls;
  constexpr int64_t F = 5;
  setup.on_frame = [](int64_t n) {
    // The second release writes 1 again while the ball is already at its end; by the end of that
    // frame the release is back to 2 with the offset unchanged.
    if (n == F || n == F + 350) vars.release[2] = 1;
    return true;
  };
  setup.max_frames = F + 360;
  wfx::run(setup);
  EXPECT_EQ(history[F + 299].vars.offset[3], 300);
  EXPECT_EQ(history[F + 299].vars.release[2], 1);
  EXPECT_EQ(history[F + 300].vars.release[2], 2);
  EXPECT_EQ(history[F + 300].vars.offset[3], 300);
  // Released again at rest: at rest again one frame later, without moving.
  EXPECT_EQ(history[F + 350].vars.release[2], 2);
  EXPECT_EQ(history[F + 350].vars.offset[3], 300);
}

TEST(ReleasedBall, WaitsWhileItsReleaseIsZero) {
  const BallLeg legs[] = {{&vars.offset[0], BallAxis::x, 5, 100}};
  const HazardBall balls[] = {
      HazardBall::released(5000, 900, &vars.release[0], legs, RestRule::rest_mark_offset)};
  wfx::Setup setup;
  setup.balls = balls;
  setup.max_frames = 50;
  // The test never writes release[0], so no leg moves and no rest mark sets the music state.
  wfx::run(setup);
  EXPECT_EQ(history.back().vars.offset[0], 0);
  EXPECT_EQ(history.back().music_state, 0);
}

TEST(BallPicture, CounterRunsAThirtySixFrameCycle) {
  wfx::Setup setup;
  setup.max_frames = 80;
  wfx::run(setup);
  // The counter runs through 203 .. 238, 36 values, then starts again at 203.
  EXPECT_EQ(history[0].ball_frame_counter, 203);
  EXPECT_EQ(history[35].ball_frame_counter, 238);
  EXPECT_EQ(history[36].ball_frame_counter, 203);
  for (size_t k = 0; k + 36 < history.size(); ++k)
    ASSERT_EQ(history[k].ball_frame_counter, history[k + 36].ball_frame_counter);
}

TEST(BarrierTimer, FlipsInTheLimitPlusFirstUnpausedFrame) {
  int32_t* const group_a[] = {&vars.barrier_on[1], &vars.barrier_on[2]};
  int32_t* const group_b[] = {&vars.barrier_on[3]};
  // Timer 0 has a limit of 5 and flips both flags of group_a; timer 1 has a limit of 0 and flips
  // barrier_on[3].
  const BarrierGroupTimer timers[] = {{&vars.counter[0], 5, &vars.barrier_on[1], group_a},
                                      {&vars.counter[1], 0, &vars.barrier_on[3], group_b}};
  wfx::Setup setup;
  setup.barrier_timers = timers;
  setup.hooks.after_barrier_draw = update_barrier_timers;
  // group_a starts on. barrier_on[3] is not set here, and the checks below expect it to read 1
  // after frame 0.
  setup.start_values = [] { vars.barrier_on[1] = vars.barrier_on[2] = 1; };
  setup.on_frame = [](int64_t n) {
    // P released in frames 20 and 40. The pause key is read before the timer hook, so
    // the timers stand still in frames 20 .. 39.
    if (n == 18 || n == 38) wfx::press(KEY_P);
    if (n == 20 || n == 40) wfx::release(KEY_P);
    return true;
  };
  setup.max_frames = 70;
  wfx::run(setup);
  // The counter rises by one in each unpaused frame: 5 after frame 4, and in frame 5 it passes the
  // limit, the group flips and the counter goes back to 0. That gives a period of limit + 1 = 6:
  // flips in 5, 11 and 17.
  EXPECT_EQ(history[4].vars.barrier_on[1], 1);
  EXPECT_EQ(history[4].vars.counter[0], 5);
  EXPECT_EQ(history[5].vars.barrier_on[1], 0);   // the sixth frame
  EXPECT_EQ(history[5].vars.barrier_on[2], 0);
  EXPECT_EQ(history[5].vars.counter[0], 0);
  EXPECT_EQ(history[11].vars.barrier_on[1], 1);
  EXPECT_EQ(history[17].vars.barrier_on[1], 0);
  // A limit of 0 flips in every frame.
  EXPECT_EQ(history[0].vars.barrier_on[3], 1);
  EXPECT_EQ(history[1].vars.barrier_on[3], 0);
  // Frozen while paused: flips at 5, 11, 17, then (counter 2 after frame 19) at 43.
  for (int k = 20; k <= 39; ++k) {
    ASSERT_EQ(history[k].vars.counter[0], history[19].vars.counter[0]) << k;
    ASSERT_EQ(history[k].vars.barrier_on[3], history[19].vars.barrier_on[3]) << k;
  }
  // After 17 the counter is 1 in 18 and 2 in 19, frozen through 39, then 3 in 40, 4 in 41, 5 in
  // 42, and flips in 43.
  EXPECT_EQ(history[40].vars.counter[0], 3);
  EXPECT_EQ(history[42].vars.barrier_on[1], 0);
  EXPECT_EQ(history[43].vars.barrier_on[1], 1);
}

TEST(Pause, FreezesBallsButNotBarrierOrLampFlicker) {
  const HazardBall balls[] = {HazardBall::swinging(0, 1000, 100, 1600, 0),
                              HazardBall::patrol(700, 1600, 100, 10, 0, 50, 10, &vars.patrol_phase)};
  const Barrier barriers[] = {{1300, 1600, &vars.barrier_on[1]}};
  wfx::Setup setup;
  setup.balls = balls;
  setup.barriers = barriers;
  setup.angle_steps[0] = 0.05f;
  setup.angle_step_count = 1;
  setup.lighting = {LampRow{1650, {1000, 1100}}};
  setup.start_values = [] {
    vars.barrier_on[1] = 1;
    vars.patrol_phase = 1;
  };
  std::vector<std::vector<uint32_t>> barrier_area, lamp_area;
  setup.on_frame = [&](int64_t n) {
    if (n == 8) wfx::press(KEY_P);
    // The pause turns on with this release and is never released again, so frames 10 .. 19 are all
    // paused.
    if (n == 10) wfx::release(KEY_P);   // balls stand still from frame 10 on
    // Pixels read at the start of frames 13 .. 16 show what the paused frames 12 .. 15 drew.
    if (n >= 13 && n <= 16) {
      std::vector<uint32_t> b, l;
      for (int x = 500; x < 550; ++x) b.push_back(driver::scripted_pixel(x, 100));
      for (int x = 190; x < 260; ++x)
        for (int y = 70; y < 200; y += 7) l.push_back(driver::scripted_pixel(x, y));
      barrier_area.push_back(b);
      lamp_area.push_back(l);
    }
    return true;
  };
  setup.max_frames = 20;
  wfx::run(setup);
  // The angle, the picture counter and the patrol offset all keep frame 9's values.
  for (int k = 10; k < 19; ++k) {
    EXPECT_EQ(history[k].ball_angle[0], history[9].ball_angle[0]);
    EXPECT_EQ(history[k].ball_frame_counter, history[9].ball_frame_counter);
    EXPECT_EQ(history[k].balls.ball_offset_x, history[9].balls.ball_offset_x);
  }
  // Frame 9 was the last unpaused frame, so it still stepped the counter.
  EXPECT_NE(history[9].ball_frame_counter, history[8].ball_frame_counter);
  // Paused frames still draw the jittering barrier and the flickering cones.
  int barrier_changes = 0, lamp_changes = 0;
  // Adjacent samples are compared; any difference shows that the barrier and cones were redrawn
  // differently while paused.
  for (size_t k = 1; k < barrier_area.size(); ++k) {
    barrier_changes += barrier_area[k] != barrier_area[k - 1];
    lamp_changes += lamp_area[k] != lamp_area[k - 1];
  }
  EXPECT_GT(barrier_changes, 0);
  EXPECT_GT(lamp_changes, 0);
}

}  // namespace

namespace {

TEST(Trace, TableVariablesAreTraced) {
  // A released ball stepping 5 up to 20, released from the start: 5, 10, 15 and 20 in frames 0 ..
  // 3, then 21 in frame 4 from the offset rest mark.
  const BallLeg legs[] = {{&vars.offset[0], BallAxis::x, 5, 20}};
  const HazardBall balls[] = {
      HazardBall::swinging(0, 5000, 10, 500, 0),
      HazardBall::released(5000, 500, &vars.release[0], legs, RestRule::rest_mark_offset)};
  const Barrier barriers[] = {{5000, 500, &vars.barrier_on[1]}};
  int32_t* const group[] = {&vars.barrier_on[1]};
  const BarrierGroupTimer timers[] = {{&vars.counter[0], 3, &vars.barrier_on[1], group}};
  const std::string path = std::string(MORVASK_BINARY_DIR) + "/test-data/hazards_trace.jsonl";
  wfx::Setup setup;
  setup.balls = balls;
  setup.barriers = barriers;
  setup.barrier_timers = timers;
  setup.hooks.after_barrier_draw = update_barrier_timers;
  // A ticker with a 30-character text makes the ticker fields appear in the trace.
  setup.lighting = {wfx::ticker(0, 0, 0, 0)};
  wfx::ticker_text[0] = std::string(30, 'a');
  setup.start_values = [] { vars.release[0] = 1; };
  setup.trace_path = path;
  setup.max_frames = 6;
  wfx::run(setup);
  std::ifstream in(path);
  std::string line, last;
  // Lines containing "exit" are skipped, so last keeps the last other line.
  while (std::getline(in, line))
    if (line.find("\"exit\"") == std::string::npos) last = line;
  // The trace names the released ball, the second entry of balls, as ball_2 and its only leg as
  // leg_1.
  for (const char* field : {"\"barrier_1_on\":", "\"barrier_timer_1_counter\":", "\"ball_2_release\":",
                            "\"ball_2_leg_1_offset\":", "\"music_state\":", "\"tension_volume\":",
                            "\"ticker_0_pos\":", "\"ticker_0_tick\":", "\"passage_state\":",
                            "\"death_state\":", "\"lever_sprite\":"})
    EXPECT_NE(last.find(field), std::string::npos) << field << " in " << last;
  EXPECT_NE(last.find("\"ball_2_leg_1_offset\":21"), std::string::npos) << last;
}

}  // namespace
