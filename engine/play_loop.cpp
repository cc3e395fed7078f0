#include "engine/play_loop.h"

#include "engine/doors.h"
#include "engine/hazards.h"
#include "engine/ladders.h"
#include "engine/levers.h"
#include "engine/movement.h"
#include "engine/world_draw.h"
#include "platform/trace.h"
#include "shell/asset_numbers.h"
#include "shell/game.h"
#include "shell/handover.h"
#include "shell/save_file.h"
#include "shell/screen_list.h"
#include "shell/screens.h"

namespace {
// The numbers of a level's pictures and sounds; the shell's own lie below them and stay
// loaded for the whole run.
constexpr int level_pictures_first = 100, level_pictures_last = 700;
constexpr int level_sounds_first = 101, level_sounds_last = 110;

void run(void (*hook)()) {
  if (hook) hook();
}
const LevelDefinition& level() { return *current_level; }

// Acts on a level end a phase or hook asked for; true when the frame ends here.
bool level_ended() {
  if (frame_requests.level_end) {
    frame_requests.level_end = false;
    end_current_level();
  }
  return screen_handed_over();
}
}  // namespace


void run_play_loop(const LevelDefinition& definition) {
  // Entered from the level start, which made the level current; a play started on its
  // own gets its scenery and lighting expanded here (bad data ends it as at a level start).
  if (current_level != &definition && !make_current_level(definition).empty()) end_program();
  trace_screen("play", definition.level_number);
  fill_screen(0);
  frame_requests = FrameRequests{};
  start_sound(definition.music_sound, 1);
  while (!screen_handed_over()) run_play_frame();
}

// The frame. Steps 5..17 are skipped as one block while paused; a step that hands over
// (the exit, Escape, a level's own end) ends the frame at once.
void run_play_frame() {
  const LevelHooks& hooks = level().hooks;
  present_frame();                                     //  1
  fill_screen(0);
  draw_scenery();
  draw_lighting();                                     //  2
  poll_keyboard();                                     //  3
  draw_player();                                       //  4
  if (!session.paused) {                               //  5  pause test
    update_walk_run();                                 //  6
    update_crouch();                                   //  7
    update_jump();                                     //  8
    apply_long_fall();                                 //  9
    update_doors();                                    // 10
    if (level_ended()) return;
    run(hooks.after_passages);                         // 11
    if (level_ended()) return;
    update_levers();                                   // 12
    update_ladders();                                  // 13
    update_death();                                    // 14
    if (frame_requests.death_reset) {
      frame_requests.death_reset = false;
      death_reset();
    }
    test_hazard_collisions();                          // 15
    probe_walls();                                     // 16
    apply_floor_and_gravity();
    run(hooks.after_falls);                            // 17
    if (level_ended()) return;
  }
  toggle_pause();                                      // 18
  write_requested_save();                              // 19
  reload_after_death();                                // 20
  run_fade_in();                                       // 21
  leave_on_escape();                                   // 22
  if (screen_handed_over()) return;
  draw_barriers();                                     // 23
  run(hooks.after_barrier_draw);                       // 24
  draw_balls();                                        // 25
  if (!session.paused) update_balls();                 // 26
  draw_final_overlays();                               // 27
}

void toggle_pause() {
  if (key_released(KEY_P)) session.paused = 1 - session.paused;
  if (session.paused == 1 && session.pause_alpha != 200) session.pause_alpha += 5;
  if (session.paused == 0 && session.pause_alpha != 0) session.pause_alpha -= 5;
}

// The level's save guard is asked here, after every phase of the frame has run, so that
// it judges the state the save would hold, whichever phase changed it.
void write_requested_save() {
  if (session.save_requested != 1) return;
  const auto allowed = level().hooks.save_allowed;
  if (!allowed || allowed()) write_save_file(level().level_number, level_save_fields);
  session.save_requested = 0;
}

void reload_after_death() {
  if (reload_requested != 1) return;
  read_save_file(level().level_number, level_save_fields);
  reload_requested = 0;
}

void run_fade_in() {
  if (session.fade_in_active != 1) return;
  if (session.fade_alpha == 0) session.fade_in_active = 0;
  else session.fade_alpha -= 5;
}

void leave_on_escape() {
  if (!key_released(KEY_ESCAPE)) return;
  for (int32_t sound : level().escape_stop_sounds) halt_sound(sound);
  hand_over(run_main_menu);
}

void draw_final_overlays() {
  begin_alpha_pass();
  draw_sprite_alpha(picture::fade_overlay, 0, 0, session.fade_alpha);
  run(level().hooks.extra_overlay);
  draw_sprite_alpha(picture::pause_overlay, 0, 0, session.pause_alpha);
  end_alpha_pass();
}

void death_reset() {
  run(level().hooks.before_death_reset);
  reset_to_start_values(level());
  reload_requested = 1;
}

void end_current_level() {
  const LevelDefinition& definition = level();
  halt_sound(definition.music_sound);
  for (int n = level_pictures_first; n <= level_pictures_last; ++n)
    if (sprite_loaded(n)) release_sprite(n);
  for (int n = level_sounds_first; n <= level_sounds_last; ++n)
    if (sound_loaded(n)) release_sound(n);
  const LevelEnd& end = definition.level_end;
  hand_over(end.next_screen ? end.next_screen : level_start_screen(end.next_level));
}
