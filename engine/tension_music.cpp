#include "engine/tension_music.h"

#include "engine/wrapping.h"
#include "platform/platform.h"
#include "platform/trace.h"
#include "shell/handover.h"

TensionMusic tension_music;

namespace {
void set_crossfade_volumes() {
  set_sound_volume_percent(tension_music.level_music_sound,
                           wrap_sub(100, tension_music.tension_volume));
  set_sound_volume_percent(tension_music.tension_sound, tension_music.tension_volume);
}
}  // namespace

void update_tension_music() {
  TensionMusic& m = tension_music;
  if (m.music_state == 1) {
    start_sound(m.tension_sound, 1);
    set_sound_volume_percent(m.tension_sound, 0);
    m.music_state = 2;
  }
  if (m.music_state == 2 && m.tension_volume != 100) {
    m.tension_volume = wrap_add(m.tension_volume, 1);
    set_crossfade_volumes();
  }
  if (m.music_state == 3) {
    if (m.tension_volume == 0) {
      m.music_state = 0;
      halt_sound(m.tension_sound);
    } else {
      m.tension_volume = wrap_sub(m.tension_volume, 1);
      set_crossfade_volumes();
    }
  }
}

void run_tension_music() {
  TensionMusic& m = tension_music;
  // A continued level or a reload after a death may bring back a tension music that
  // was playing when the game was saved; nothing plays it yet, so start it where the
  // crossfade stood.
  // The save a death reset asks for is read later in the same frame; wait for it.
  const bool restore_now = m.restore_pending && reload_requested == 0;
  if (restore_now) m.restore_pending = 0;
  if (restore_now && !m.tension_playing && (m.music_state == 2 || m.music_state == 3)) {
    start_sound(m.tension_sound, 1);
    set_sound_volume_percent(m.tension_sound, m.tension_volume);
    set_sound_volume_percent(m.level_music_sound, wrap_sub(100, m.tension_volume));
    m.tension_playing = 1;
  }
  // A lever asking for the tension music while it plays lets it go on rising from
  // where it is instead of starting it again from silence.
  if (m.music_state == 1 && m.tension_playing) m.music_state = 2;
  update_tension_music();
  m.tension_playing = m.music_state == 2 || m.music_state == 3 ? 1 : 0;
}

void trace_tension_music_fields() {
  trace_int("music_state", &tension_music.music_state);
  trace_int("tension_volume", &tension_music.tension_volume);
}
