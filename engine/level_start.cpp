/*
 * Starts a level on two threads. run_level_start, on the caller's thread, loads the grid, sets the
 * start values and writes or reads the save. It then starts a worker thread with the loader and
 * shows the loading animation until assets_ready reads 1, clears the flag and enters the play
 * loop. load_level_assets is the worker's side: the integrity test, the pictures with their key
 * colours, the sounds and the sprite decoding, ending with a release store of assets_ready. An
 * optional step hook, held in an atomic, is called as each loader step begins.
 */
#include "engine/level_start.h"

#include <atomic>

#include "engine/hazards.h"
#include "engine/level_grid.h"
#include "engine/play_loop.h"
#include "engine/world_draw.h"
#include "platform/trace.h"
#include "shell/asset_numbers.h"
#include "shell/game.h"
#include "shell/handover.h"
#include "shell/integrity.h"
#include "shell/save_file.h"

namespace {
Text picture_path(int32_t n) { return "Grafiken\\" + format_decimal(n) + ".png"; }
Text sound_path(int32_t n) { return "Sounds\\" + format_decimal(n) + ".ogg"; }

void set_key_colours(const AssetManifest& assets, KeyColourTime time, int32_t just_loaded) {
  for (const KeyColour& key : assets.key_colours) {
    if (key.time != time) continue;
    for (int32_t k = 0; k < key.count; ++k) {
      const int32_t n = key.picture + k;
      if (time == KeyColourTime::right_after_its_load && n != just_loaded) continue;
      set_sprite_key_color(n, key.colour);
    }
  }
}

// Atomic because a test may set it while the loader thread reads it; the release store in
// set_loader_step_hook pairs with the acquire load in begin_step.
std::atomic<LoaderStepHook> step_hook{nullptr};

void begin_step(LoaderStep step, int32_t number = 0) {
  // With no hook set, the step passes without a call.
  if (LoaderStepHook hook = step_hook.load(std::memory_order_acquire)) hook(step, number);
}

void register_trace_fields(const LevelDefinition& definition) {
  trace_play_state_fields();
  trace_hazard_fields();
  trace_world_fields();
}
}  // namespace

void advance_loading_frame() {
  // Wraps from picture::loading_last back to picture::loading_first; any other value, even one
  // outside that range, just goes up by one.
  loading_frame = loading_frame == picture::loading_last ? picture::loading_first : loading_frame + 1;
}

void set_loader_step_hook(LoaderStepHook hook) { step_hook.store(hook, std::memory_order_release); }

void load_level_assets(const LevelDefinition& definition) {
  begin_step(LoaderStep::integrity_tests);
  // A failed integrity test ends the program before any picture is loaded.
  if (!data_files_intact()) end_program();
  const AssetManifest& assets = definition.assets;
  for (const NumberRange& range : assets.pictures) {
    for (int32_t n = range.first; n <= range.last; ++n) {
      begin_step(LoaderStep::picture, n);
      // A texture picture is loaded with flag 1 and gets an alpha sprite at once, before its key
      // colour is set.
      const bool texture = assets.is_texture(n);
      load_sprite_file(n, picture_path(n), texture ? 1 : 0);
      if (texture) make_alpha_sprite(n);
      set_key_colours(assets, KeyColourTime::right_after_its_load, n);
    }
  }
  begin_step(LoaderStep::key_colours);
  // The remaining key colours wait until every picture of every range is loaded.
  set_key_colours(assets, KeyColourTime::after_all_pictures, 0);
  for (int32_t n : assets.sounds) {
    begin_step(LoaderStep::sound, n);
    load_sound_file(n, sound_path(n));
  }
  // Every picture decoded now, while the loading screen runs, so that no play frame waits
  // for one.
  begin_step(LoaderStep::decode_pictures);
  finish_loading_sprites();
  begin_step(LoaderStep::ready);
  // The release store makes everything the loader wrote before it visible to the thread that reads
  // the flag with acquire.
  assets_ready.store(1, std::memory_order_release);
}

void run_level_start(const LevelDefinition& definition, void (*loader)(int)) {
  trace_screen("level_start", definition.level_number);
  fill_screen(0);
  load_level_grid(definition.grid_file);
  // Scenery or lighting data that does not add up ends the game like damaged data files.
  if (!make_current_level(definition).empty()) end_program();
  reset_to_start_values(definition);
  register_trace_fields(definition);
  // A fresh start writes the start save. A continue instead reads the saved fields over the start
  // values and clears the request, so the next level start is fresh again.
  if (continue_requested == 0) {
    write_start_save(definition.level_number, level_save_fields);
  } else {
    read_save_file(definition.level_number, level_save_fields);
    continue_requested = 0;
  }
  // The loader gets the level number; the loop below is the only wait for it.
  start_worker_thread(loader, definition.level_number);
  // The loading screen: one picture per frame until the loader's flag is seen.
  for (;;) {
    assets_ready_traced = assets_ready.load(std::memory_order_acquire);
    present_frame();
    fill_screen(0);
    advance_loading_frame();
    blit_sprite(loading_frame, loading_picture_x, loading_picture_y);
    // The flag is read again after the frame is drawn; it is reset to 0 so the next level start
    // waits for its own loader.
    if (assets_ready.load(std::memory_order_acquire) == 1) {
      assets_ready.store(0, std::memory_order_relaxed);
      assets_ready_traced = 0;
      break;
    }
  }
  run_play_loop(definition);
}
