/*
 * Draws each frame of the world in two parts. draw_scenery shifts every scenery item by the
 * player's scroll and skips items that fall outside the 800x600 screen, using picture sizes cached
 * until the sprite table version changes. draw_lighting lays the darkness overlay first, then
 * walks the lighting list: runs of tickers become one text group, lamp rows get random additive
 * light cones, and status lights and alarm lamps go to the level's hooks. Drawing a ticker also
 * advances it, so its scroll moves only while the lighting is drawn.
 */
#include "engine/world_draw.h"

#include "engine/level_definition.h"
#include "engine/levers.h"
#include "engine/play_state.h"
#include "engine/tension_music.h"
#include "engine/wrapping.h"
#include "platform/platform.h"
#include "platform/trace.h"
#include "shell/asset_numbers.h"
#include "shell/shell_state.h"

namespace {

// Characters of ticker text shown at once; a ticker goes back to 0 once pos reaches the text
// length minus this.
constexpr int32_t ticker_window = 20;
constexpr int32_t flicker_passes = 5;
constexpr int32_t screen_width = 800, screen_height = 600;

// The sizes of the pictures the scenery draws, asked once and kept while no picture is
// loaded or released, so that items off the screen cost nothing: most of a level's
// thousands of items are far from the screen in every frame.
struct PictureSize {
  int32_t w = -1, h = -1;   // -1: not asked yet
};
// Indexed by picture number and grown on demand; emptied whenever the sprite table reports another
// version.
std::vector<PictureSize> scenery_sizes;
int64_t scenery_sizes_version = -1;
constexpr int32_t largest_kept_size = 4095;   // pictures above are asked every time

// Callers pass only 0..largest_kept_size, so the vector never grows past 4096 entries.
PictureSize& kept_size(int32_t picture) {
  if (static_cast<size_t>(picture) >= scenery_sizes.size()) scenery_sizes.resize(picture + 1);
  return scenery_sizes[static_cast<size_t>(picture)];
}

// Visible when the top-left lies before the far screen edges and the far picture edges lie past 0.
// The sums are 64-bit, so a wrapped x near the int32 limit plus a width cannot overflow. Example:
// x = -50 with w = 60 gives 10 > 0 and is drawn; with w = 50 it gives 0 and is skipped.
bool on_screen(int32_t picture, int32_t x, int32_t y) {
  PictureSize asked;
  PictureSize& size = picture >= 0 && picture <= largest_kept_size ? kept_size(picture) : asked;
  // When size refers into the cache, this fills the cache entry, so the picture is asked only once
  // per sprite table version.
  if (size.w < 0) size = {sprite_pixel_width(picture), sprite_pixel_height(picture)};
  return x < screen_width && y < screen_height && int64_t{x} + size.w > 0 && int64_t{y} + size.h > 0;
}

void draw_with_mode(int32_t picture, int32_t x, int32_t y, DrawMode mode) {
  if (!on_screen(picture, x, y)) return;
  if (mode == DrawMode::keyed)
    blit_sprite_keyed(picture, x, y);
  else
    blit_sprite(picture, x, y);
}

// Each cone gets a random alpha and a small random shift right and down, so the five passes never
// line up. It is raised 10 pixels above the row.
void draw_cone(int32_t cone_x, int32_t row_y) {
  const int32_t alpha = random_upto(100);
  const int32_t dy = random_upto(5);
  const int32_t dx = random_upto(2);
  draw_sprite_alpha(picture::light_cone, wrap_sub(cone_x + dx, player.scroll_x),
                    wrap_sub(row_y - 10 + dy, player.scroll_y), alpha);
}

// tick climbs 0, 2, 4, 6, 8, 10, and at 10 pos steps one character, so pos moves once every six
// calls. Without text, last is 0 and pos stays at 0.
void advance_ticker(const Ticker& ticker) {
  if (!ticker.pos || !ticker.tick) return;
  const int32_t last = ticker.text ? text_length(*ticker.text) - ticker_window : 0;
  int32_t& pos = *ticker.pos;
  int32_t& tick = *ticker.tick;
  if (pos >= last) {
    pos = 0;
  } else if (tick == 10) {
    pos += 1;
    tick = 0;
  } else {
    tick += 2;
  }
}

// Draws the tickers items[first .. end) as one text group.
void draw_ticker_group(const std::vector<LightingItem>& items, size_t first, size_t end) {
  // Every ticker of the group is advanced before any is drawn, all inside one text bracket with
  // the ticker font.
  begin_text_drawing();
  for (size_t k = first; k < end; ++k) advance_ticker(std::get<Ticker>(items[k]));
  use_font(font::ticker);
  for (size_t k = first; k < end; ++k) {
    const Ticker& ticker = std::get<Ticker>(items[k]);
    if (!ticker.text || !ticker.pos) continue;
    draw_text_with_background(wrap_sub(ticker.x, player.scroll_x),
                              wrap_sub(ticker.y, player.scroll_y),
                              text_slice(*ticker.text, *ticker.pos, ticker_window),
                              ticker.colour, pack_rgb(0, 0, 0));
  }
  end_text_drawing();
}

}  // namespace

void draw_scenery() {
  const int64_t version = sprite_table_version();
  // A loaded or released picture changes the version; dropping the cache makes every size be asked
  // again.
  if (version != scenery_sizes_version) {
    scenery_sizes.clear();
    scenery_sizes_version = version;
  }
  const int32_t scroll_x = player.scroll_x;
  const int32_t scroll_y = player.scroll_y;
  for (const SceneryItem& item : level_scenery) {
    const int32_t sx = wrap_sub(item.x, scroll_x);
    const int32_t sy = wrap_sub(item.y, scroll_y);
    switch (item.kind) {
      case SceneryKind::fixed:
        draw_with_mode(item.picture, sx, sy, item.mode);
        break;
      case SceneryKind::door:
        // An open door shows its own picture; a closed door shows closed_picture.
        draw_with_mode(item.door_open() ? item.picture : item.closed_picture, sx, sy, item.mode);
        break;
      case SceneryKind::lever:
        // Levers are always keyed, whatever the item's mode, with the picture chosen by
        // lever_picture.
        draw_with_mode(lever_picture(item.picture), sx, sy, DrawMode::keyed);
        break;
      case SceneryKind::clock:
        if (item.minutes) draw_with_mode(*item.minutes, sx, sy, DrawMode::opaque);
        // The seconds digit is drawn 30 pixels right of the minutes; either digit may be absent.
        if (item.seconds) draw_with_mode(*item.seconds, wrap_add(sx, 30), sy, DrawMode::opaque);
        break;
    }
  }
}

void lamp_flicker(const LampRow& row) {
  begin_alpha_pass();
  set_alpha_blend_factors(blend_source_alpha, blend_one);
  // glow_pass is a session field, so it is left at flicker_passes + 1 after the loop. Each lamp
  // gets cones at x - 2 and x + 15.
  for (session.glow_pass = 1; session.glow_pass <= flicker_passes; session.glow_pass += 1) {
    for (int32_t x : row.lamps) {
      draw_cone(x - 2, row.y);
      draw_cone(x + 15, row.y);
    }
  }
  end_alpha_pass();
}

void draw_lighting() {
  begin_alpha_pass();
  // Covers the screen before any lighting item, so lights are drawn on top of the darkness.
  draw_sprite_alpha(picture::fade_overlay, 0, 0, session.darkness_alpha);
  end_alpha_pass();

  const std::vector<LightingItem>& items = level_lighting;
  static const LevelHooks no_hooks;
  // Without a current level the empty hooks are used, so status lights and alarm lamps are
  // skipped.
  const LevelHooks& hooks = current_level ? current_level->hooks : no_hooks;
  size_t k = 0;
  while (k < items.size()) {
    const LightingItem& item = items[k];
    if (std::holds_alternative<Ticker>(item)) {
      size_t end = k + 1;
      while (end < items.size() && std::holds_alternative<Ticker>(items[end])) ++end;
      draw_ticker_group(items, k, end);
      k = end;
      continue;
    }
    if (const auto* row = std::get_if<LampRow>(&item)) {
      lamp_flicker(*row);
    } else if (const auto* light = std::get_if<StatusLight>(&item)) {
      if (hooks.draw_status_light) hooks.draw_status_light(*light);
    } else if (const auto* alarm = std::get_if<AlarmLamps>(&item)) {
      if (hooks.draw_alarm_lamps) hooks.draw_alarm_lamps(*alarm);
    }
    ++k;
  }
}

void trace_world_fields() {
  trace_tension_music_fields();
  // Ticker positions under the level's own names.
  for (const LightingItem& item : level_lighting) {
    const auto* ticker = std::get_if<Ticker>(&item);
    if (!ticker) continue;
    // A counter is traced only when both its pointer and its name are set.
    if (ticker->pos && ticker->pos_name) trace_int(ticker->pos_name, ticker->pos);
    if (ticker->tick && ticker->tick_name) trace_int(ticker->tick_name, ticker->tick);
  }
}
