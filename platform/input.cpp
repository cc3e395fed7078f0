// Keyboard and mouse: the polled state, the per-key-code release memory and the pointer.
#include <algorithm>
#include <cstring>

#include "platform/internal.h"

namespace plat {

InputState pending_input;

namespace {
// The key state the game sees, copied whole from pending_input by each poll_keyboard.
bool keys[256] = {};
// Per key code: a test of this code has seen the key held since its last release.
bool seen_held[256] = {};
int pointer_x = 0, pointer_y = 0;
bool button_down = false;

inline bool valid_key(int key) { return key >= 0 && key < 256; }

struct KeyName {
  const char* name;
  int code;
};
constexpr KeyName kKeyNames[] = {
    {"Escape", KEY_ESCAPE}, {"P", KEY_P},         {"Return", KEY_RETURN}, {"LCtrl", KEY_LCTRL},
    {"LShift", KEY_LSHIFT}, {"Space", KEY_SPACE}, {"Up", KEY_UP},         {"Down", KEY_DOWN},
    {"Left", KEY_LEFT},     {"Right", KEY_RIGHT},
};
}  // namespace

int key_from_name(const std::string& name) {
  for (const KeyName& k : kKeyNames)
    if (name == k.name) return k.code;
  return 0;
}

// Clearing seen_held too means a key held before the reset is never reported released after it.
void reset_input() {
  pending_input = InputState{};
  std::memset(keys, 0, sizeof keys);
  std::memset(seen_held, 0, sizeof seen_held);
  pointer_x = pointer_y = 0;
  button_down = false;
}

}  // namespace plat

using namespace plat;

void poll_keyboard() {
  // Live, the driver writes the real keys into pending_input first; scripted, the script's keys
  // stand as set.
  if (mode == Mode::Live) live_poll_keyboard(pending_input.keys);
  std::memcpy(keys, pending_input.keys, sizeof keys);
}

int key_down(int key) { return valid_key(key) && keys[key] ? 1 : 0; }

// Reports each release once, only if some call saw the key held: held at one call, up at a later
// one gives 1 there, then 0 until held again.
int key_released(int key) {
  if (!valid_key(key)) return 0;
  if (keys[key]) {
    seen_held[key] = true;
    return 0;
  }
  if (seen_held[key]) {
    seen_held[key] = false;
    return 1;
  }
  return 0;
}

void poll_mouse() {
  if (mode == Mode::Live) {
    live_poll_mouse(pending_input.mouse_x, pending_input.mouse_y, pending_input.button);
  }
  // Clamping pending_input itself keeps live motion adding from the edge: at x 799, moving right
  // by 10 stays 799.
  pending_input.mouse_x = std::clamp(pending_input.mouse_x, 0, kScreenW - 1);
  pending_input.mouse_y = std::clamp(pending_input.mouse_y, 0, kScreenH - 1);
  pointer_x = pending_input.mouse_x;
  pointer_y = pending_input.mouse_y;
  button_down = pending_input.button;
}

int mouse_pos_x() { return pointer_x; }
int mouse_pos_y() { return pointer_y; }
// Only button 1 is tracked; any other number gives 0.
int mouse_button_down(int button) { return button == 1 && button_down ? 1 : 0; }
