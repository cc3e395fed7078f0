/*
 * Drives the game through a text script of steps, one frame at a time, by sending simulated keys
 * and mouse input to the scripted driver while reading player, level and screen state. The
 * constructor turns the text into steps, each a command word plus arguments, with '#' comments
 * removed and blank lines skipped. frame is called once per frame: it runs the current step
 * through run_step and moves on to the next step whenever one finishes, then applies the keys that
 * step wants held through set_keys. phase_, counter_ and took_off_ belong to the running step and
 * are reset after each step. fail keeps only the first failure, and every input sent is also
 * stored in events_, which script prints as text.
 */
#include "engine/tension_music.h"
#include "autopilot.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/level_definition.h"
#include "engine/world_draw.h"
#include "levels/level1/level1.h"
#include "platform/internal.h"

namespace scenario {

namespace {

// Each key is a separate bit, so one unsigned value can hold any set of keys at once; key_info
// maps each bit to a driver key code and a name.
enum Key : unsigned {
  k_left = 1, k_right = 2, k_up = 4, k_down = 8, k_shift = 16, k_space = 32, k_return = 64,
  k_escape = 128, k_ctrl = 256, k_p = 512
};

struct KeyInfo {
  unsigned bit;
  int code;
  const char* name;
};
// set_keys, script and the tap step all look keys up in this table.
constexpr KeyInfo key_info[] = {
    {k_left, KEY_LEFT, "Left"},     {k_right, KEY_RIGHT, "Right"}, {k_up, KEY_UP, "Up"},
    {k_down, KEY_DOWN, "Down"},     {k_shift, KEY_LSHIFT, "LShift"}, {k_space, KEY_SPACE, "Space"},
    {k_return, KEY_RETURN, "Return"}, {k_escape, KEY_ESCAPE, "Escape"},
    {k_ctrl, KEY_LCTRL, "LCtrl"},     {k_p, KEY_P, "P"},
};

bool moving() {
  return player.walking_right || player.running_right || player.walking_left ||
         player.running_left;
}
// Walk, run and jump steps end only in this state; scroll_y must leave remainder 75 when divided
// by 300, as 375 or 675 do.
bool stable() {
  return !moving() && player.jump_counter == 0 && player.fall_time == 0 &&
         player.scroll_y % 300 == 75 && player.passage_state == 0 && player.death_state == 0;
}

std::string describe() {
  std::ostringstream s;
  s << "at (" << player.scroll_x << ", " << player.scroll_y << ") facing "
    << (player.facing_right ? "right" : "left") << ", sprite " << player.player_sprite
    << ", ladder " << player.ladder_state << ", fall " << player.fall_time << ", death "
    << player.death_state << ", passage " << player.passage_state;
  return s.str();
}

// current_screen and current_screen_level search this trace line as text.
std::string trace_now() { return plat::trace_line(0, {"level"}, {}); }

// A variable of the current level by its name, "name" or "name[index]".
const int32_t* level_variable(const std::string& name) {
  if (!current_level) return nullptr;
  const VariableTable table = current_level->variables;
  // For "tiles[3]" the name "tiles" and index 3 are passed, the index read by atoi; a name without
  // a bracket passes index -1.
  const size_t open = name.find('[');
  if (open == std::string::npos) return find_level_variable(table, name, -1);
  return find_level_variable(table, name.substr(0, open), std::atoi(name.c_str() + open + 1));
}

// Numbers the expect and until steps can look at.
const int32_t* named(const std::string& name) {
  // Level variables are looked up first, so one with the same name hides the player, music and
  // ball fields below.
  if (const int32_t* v = level_variable(name)) return v;
  if (name == "scroll_x") return &player.scroll_x;
  if (name == "scroll_y") return &player.scroll_y;
  if (name == "facing_right") return &player.facing_right;
  if (name == "music_state") return &tension_music.music_state;
  if (name == "tension_volume") return &tension_music.tension_volume;
  if (name == "ball_release_1") return &ball_slots.ball_release_1;
  if (name == "ball_release_2") return &ball_slots.ball_release_2;
  if (name == "ball_d_offset") return &ball_slots.ball_d_offset;
  // "door_usable" has 11 characters, so substr(12) also skips one separator: "door_usable_2" gives
  // index 2; "barrier_on" likewise uses substr(11).
  if (name.rfind("door_usable", 0) == 0) return &level1.door_usable[std::stoi(name.substr(12))];
  if (name.rfind("barrier_on", 0) == 0) return &level1.barrier_on[std::stoi(name.substr(11))];
  return nullptr;
}

}  // namespace

// Maps a timer onto one period: while key is 1 the phase is counter, otherwise limit + 1 +
// counter, so the off part follows the on part; with limit 50 and counter 10 while off, the phase
// is 61. A null key counts as off and a null counter as 0.
int timer_phase(const BarrierGroupTimer& timer) {
  const bool on = timer.key && *timer.key == 1;
  const int counter = timer.counter ? *timer.counter : 0;
  return on ? counter : timer.limit + 1 + counter;
}

// Everything from the first '#' is dropped, and the rest is split on whitespace.
std::vector<std::string> step_words(const std::string& line) {
  std::istringstream in(line.substr(0, line.find('#')));
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Bounds are read in pairs as half-open ranges [low, high), and an unpaired last bound is ignored;
// "0 1 3 4" accepts 0.5 or 3.2 but not 1.0.
bool in_swing_ranges(double angle, std::span<const std::string> bounds) {
  for (size_t i = 0; i + 1 < bounds.size(); i += 2)
    if (angle >= std::atof(bounds[i].c_str()) && angle < std::atof(bounds[i + 1].c_str())) return true;
  return false;
}

// When from > to the range wraps: from 90 to 10 accepts 95 and 5 but not 50.
bool in_timer_range(int phase, int from, int to) {
  return from <= to ? phase >= from && phase <= to : phase >= from || phase <= to;
}

std::string current_screen() {
  const std::string t = trace_now();
  const size_t at = t.find("\"screen\":\"");
  if (at == std::string::npos) return "";
  // 10 is the length of the "screen":" prefix; the name runs up to the next quote.
  const size_t from = at + 10;
  return t.substr(from, t.find('"', from) - from);
}

int current_screen_level() {
  const std::string t = trace_now();
  const size_t at = t.find("\"level\":");
  // 8 is the length of "level":; atoi reads the number that follows, and 0 is returned when the
  // key is absent.
  return at == std::string::npos ? 0 : std::atoi(t.c_str() + at + 8);
}

// number counts every line, including blank and comment-only ones, so a step's line matches its
// position in the script text.
Autopilot::Autopilot(const std::string& steps_text) {
  std::istringstream in(steps_text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    Step s;
    s.line = number;
    s.text = line.substr(0, line.find('#'));
    std::vector<std::string> words = step_words(s.text);
    if (words.empty()) continue;
    s.cmd = words.front();
    s.args.assign(words.begin() + 1, words.end());
    steps_.push_back(s);
  }
}

// Only the first failure is kept; the message names the current step, or the last one when next_
// has already passed the end.
void Autopilot::fail(const std::string& why) {
  if (failed_) return;
  failed_ = true;
  const Step& s = steps_[next_ < steps_.size() ? next_ : steps_.size() - 1];
  message_ = "step line " + std::to_string(s.line) + " \"" + s.text + "\": " + why + " (" +
             describe() + ")";
}

// Only keys whose state differs from keys_ are sent, each recorded as a KeyDown or KeyUp event at
// frame n.
void Autopilot::set_keys(unsigned held, int64_t n) {
  for (const KeyInfo& k : key_info) {
    const bool want = held & k.bit, have = keys_ & k.bit;
    if (want == have) continue;
    driver::scripted_key(k.code, want);
    driver::ScriptEvent e;
    e.frame = static_cast<int>(n);
    e.kind = want ? driver::ScriptEvent::KeyDown : driver::ScriptEvent::KeyUp;
    e.key = k.code;
    events_.push_back(e);
  }
  keys_ = held;
}

// A move is always sent and recorded; a press or release follows only when the button state
// changes.
void Autopilot::mouse(int x, int y, bool down, int64_t n) {
  driver::ScriptEvent e;
  e.frame = static_cast<int>(n);
  e.kind = driver::ScriptEvent::MouseMove;
  e.x = x;
  e.y = y;
  driver::scripted_mouse_move(x, y);
  events_.push_back(e);
  if (down != button_) {
    driver::scripted_mouse_button(down);
    e.kind = down ? driver::ScriptEvent::Press : driver::ScriptEvent::Release;
    events_.push_back(e);
    button_ = down;
  }
}

// Each event becomes one line: the frame, then "down Left", "up Left", "mouse x y", "press" or
// "release".
std::string Autopilot::script() const {
  std::ostringstream s;
  for (const driver::ScriptEvent& e : events_) {
    s << e.frame << ' ';
    switch (e.kind) {
      case driver::ScriptEvent::KeyDown:
      case driver::ScriptEvent::KeyUp:
        s << (e.kind == driver::ScriptEvent::KeyDown ? "down " : "up ");
        for (const KeyInfo& k : key_info)
          if (k.code == e.key) s << k.name;
        break;
      case driver::ScriptEvent::MouseMove: s << "mouse " << e.x << ' ' << e.y; break;
      case driver::ScriptEvent::Press: s << "press"; break;
      case driver::ScriptEvent::Release: s << "release"; break;
    }
    s << '\n';
  }
  return s.str();
}

// Returns true while steps remain and false after a failure or once all steps are done; a death is
// counted on each change of death_state from 0 to nonzero.
bool Autopilot::frame(int64_t n) {
  if (failed_) return false;
  if (player.death_state != 0 && last_death_state_ == 0) ++deaths_;
  last_death_state_ = player.death_state;
  unsigned held = 0;
  // Finished steps hand over to the next one in the same frame.
  for (int guard = 0; guard < 1000 && next_ < steps_.size(); ++guard) {
    held = 0;
    if (!run_step(steps_[next_], n, held)) break;
    if (failed_) return false;
    ++next_;
    phase_ = 0;
    counter_ = 0;
    took_off_ = false;
  }
  if (failed_) return false;
  // Any key missing from held is released, so a step that sets nothing lets go of every key.
  set_keys(held, n);
  return next_ < steps_.size();
}

// Returns true when the step has finished; held collects the keys wanted this frame. counter_
// counts the frames spent in the step, starting at 1.
bool Autopilot::run_step(const Step& s, int64_t n, unsigned& held) {
  // A missing argument fails the run and yields 0.
  auto num = [&](size_t i) {
    if (i >= s.args.size()) {
      fail("missing value");
      return 0;
    }
    return std::atoi(s.args[i].c_str());
  };
  auto right = [&](size_t i) { return i < s.args.size() && s.args[i] == "right"; };
  const std::string& c = s.cmd;
  ++counter_;

  // A step whose last word is "dies" ends at the death it leads to; any other death ends
  // the run.
  if (!s.args.empty() && s.args.back() == "dies" && player.death_state != 0) return true;
  if (c != "die" && player.death_state != 0) {
    fail("the player dies");
    return false;
  }

  // The press lands at (400, 300) for a new game or (400, 240) to continue; the step ends once the
  // main menu is gone.
  if (c == "new_game" || c == "continue") {
    // The button is let go in the frame after the press, in which the menu takes the
    // choice; a button still held when the menu is left would be the first thing the
    // menu sees when the game comes back to it.
    const int y = c == "new_game" ? 300 : 240;
    if (phase_ == 0) {
      if (current_screen() != "main_menu") return false;
      mouse(400, y, true, n);
      phase_ = 1;
      return false;
    }
    if (phase_ == 1) {
      mouse(400, y, false, n);
      phase_ = 2;
    }
    return current_screen() != "main_menu";
  }
  // Escape is held for one frame once the named screen shows, released in the next, and the step
  // ends when the screen changes.
  if (c == "escape") {
    const std::string screen = s.args.empty() ? "" : s.args[0];
    if (phase_ == 0) {
      if (current_screen() != screen) return false;
      held = k_escape;
      phase_ = 1;
      return false;
    }
    if (phase_ == 1) {
      phase_ = 2;
      return false;  // released this frame
    }
    if (current_screen() == screen) {
      if (counter_ > 100) fail("Escape does not leave " + screen);
      return false;
    }
    return true;
  }
  if (c == "play") {
    if (current_screen() == "play" && current_screen_level() == num(0)) return true;
    if (counter_ > 20000) fail("the level does not start");
    return false;
  }
  // The arguments are walk or run <dir> <x>, and jump <dir> <walk|run> <takeoff> <x> [chain].
  if (c == "walk" || c == "run" || c == "jump") {
    const bool r = right(0);
    const bool run = c == "run" || (c == "jump" && s.args.size() > 1 && s.args[1] == "run");
    const int x = c == "jump" ? num(3) : num(1);
    const int takeoff = c == "jump" ? num(2) : -1;
    const bool chain = c == "jump" && s.args.size() > 4 && s.args[4] == "chain";
    if (c != "jump") took_off_ = true;
    if (player.scroll_x == x && stable()) return true;
    // The per-frame change of scroll_x the step assumes: 2 when walking and 5 when running,
    // negative toward the left.
    const int step = r ? (run ? 5 : 2) : (run ? -5 : -2);
    const unsigned arrow = (r ? k_right : k_left) | (run ? k_shift : 0u);
    const bool toward = r ? player.scroll_x < x : player.scroll_x > x;
    // The arrow is held while short of x, but let go when the player is already moving and one
    // more step lands exactly on x.
    if (toward && !(moving() && player.scroll_x + step == x)) held |= arrow;
    const int predicted = (moving() || (held & arrow)) ? player.scroll_x + step : player.scroll_x;
    // Space is pressed in the frame whose predicted position equals takeoff: walking right from
    // 100 with takeoff 102 predicts 102 and jumps.
    if (!took_off_ && predicted == takeoff) {
      held |= k_space;
      took_off_ = true;
    } else if (chain && took_off_ && toward) {
      held |= k_space;
    }
    if (counter_ > 5000) fail("did not reach scroll_x " + std::to_string(x));
    return false;
  }
  if (c == "climb") {
    const bool up = !s.args.empty() && s.args[0] == "up";
    const int y = num(1);
    // Once y is reached with no climb in progress, one frame passes with no key held before the
    // step ends.
    if (phase_ == 1) return true;  // the key was let go for one frame
    if (player.scroll_y == y && player.climb_up_step == 0 && player.climb_down_step == 0 &&
        player.ladder_state != 2) {
      phase_ = 1;
      return false;
    }
    held = up ? k_up : k_down;
    if (counter_ > 3000) fail("did not reach scroll_y " + std::to_string(y));
    return false;
  }
  // Up is held for one frame and released for one, after which a passage must have started.
  if (c == "door" || c == "exit") {
    if (phase_ == 0) {
      held = k_up;
      phase_ = 1;
      return false;
    }
    if (phase_ == 1) {
      phase_ = 2;
      return false;
    }
    if (phase_ == 2) {
      if (player.passage_state == 0) {
        fail("no door opens here");
        return false;
      }
      phase_ = 3;
    }
    if (c == "exit") {
      if (current_screen() == "level_start" && current_screen_level() == num(0)) return true;
      if (counter_ > 1000) fail("the exit does not lead to level " + std::to_string(num(0)));
      return false;
    }
    // A door step then checks that the passage ended at (num(0), num(1)), resets counter_, and
    // finishes on the fourth frame after that.
    if (phase_ == 3) {
      if (player.passage_state != 0) return false;
      if (player.scroll_x != num(0) || player.scroll_y != num(1)) {
        fail("the passage ends elsewhere");
        return false;
      }
      phase_ = 4;
      counter_ = 0;
    }
    return counter_ > 3;
  }
  // Return is held for one frame and released for one; lever_anim_id must then equal the lever
  // number, and the step ends when the animation stops.
  if (c == "lever") {
    if (phase_ == 0) {
      held = k_return;
      phase_ = 1;
      return false;
    }
    if (phase_ == 1) {
      phase_ = 2;
      return false;
    }
    if (phase_ == 2) {
      if (player.lever_anim_id != num(0)) {
        fail("lever " + s.args[0] + " is not pulled here");
        return false;
      }
      phase_ = 3;
    }
    return player.lever_anim_active == 0;
  }
  // Because counter_ is already 1 in the first frame, "wait 3" ends in the step's fourth frame.
  if (c == "wait") return counter_ > num(0);
  if (c == "until") {
    // Several names with their values wait until all of them hold in one frame.
    bool all = true;
    // The i == 0 test makes an until without arguments reach the lookup once and fail as an
    // unknown variable.
    for (size_t i = 0; i < s.args.size() || i == 0; i += 2) {
      const int32_t* v = i < s.args.size() ? named(s.args[i]) : nullptr;
      if (!v) {
        fail("unknown variable");
        return false;
      }
      if (*v == num(i + 1)) continue;
      all = false;
      if (counter_ > 5000) fail(s.args[i] + " stays " + std::to_string(*v));
    }
    return all;
  }
  if (c == "crouch" || c == "rise") {
    // Left Ctrl is let go in the second frame; the step ends when the pose is reached.
    if (phase_ == 0) {
      held = k_ctrl;
      phase_ = 1;
      return false;
    }
    if (phase_ == 1) {
      if (player.crouch_state < 2) {
        if (counter_ > 3) fail("left Ctrl does not " + c);
        return false;
      }
      phase_ = 2;
    }
    return player.crouch_state == (c == "crouch" ? 1 : 0);
  }
  if (c == "swing") {
    const int k = num(0);
    // fmod keeps the sign, so a negative angle stays negative and only matches ranges below zero.
    const double a = std::fmod(static_cast<double>(session.ball_angle[k]), 2 * M_PI);
    // Further pairs of bounds give more ranges, any of which will do.
    const std::span<const std::string> bounds(s.args);
    if (in_swing_ranges(a, bounds.subspan(std::min<size_t>(1, bounds.size())))) return true;
    if (counter_ > 2000) fail("the ball never swings there");
    return false;
  }
  // Waits for death_state to become nonzero, then to return to 0, then 61 more frames.
  if (c == "die") {
    if (phase_ == 0) {
      if (player.death_state != 0) phase_ = 1;
      if (counter_ > 2000) fail("the player does not die");
      return false;
    }
    if (phase_ == 1) {
      if (player.death_state != 0) return false;
      phase_ = 2;
      counter_ = 0;
    }
    return counter_ > 60;  // the fade-in after the reload
  }
  if (c == "expect") {
    const int32_t* v = s.args.empty() ? nullptr : named(s.args[0]);
    if (!v) {
      fail("unknown variable");
      return false;
    }
    // A mismatch fails the run, but the step still returns true; frame then sees failed_ and
    // stops.
    if (*v != num(1)) fail(s.args[0] + " is " + std::to_string(*v));
    return true;
  }
  if (c == "quit") {
    // "Beenden": pressed once the menu runs, let go in the next frame, in which the menu
    // takes the choice; the menu then fades out and the program ends.
    if (phase_ == 0) {
      if (current_screen() != "main_menu") return false;
      // The press lands at (400, 360), and the release follows in the next frame.
      mouse(400, 360, true, n);
      phase_ = 1;
      return false;
    }
    mouse(400, 360, false, n);
    return true;
  }
  if (c == "tap") {
    // tap <key>: held for one frame, let go in the next.
    if (phase_ == 0) {
      // Key names must match the table exactly, such as "Space" or "LCtrl".
      for (const KeyInfo& k : key_info)
        if (!s.args.empty() && s.args[0] == k.name) held = k.bit;
      if (!held) {
        fail("no key " + (s.args.empty() ? std::string() : s.args[0]));
        return false;
      }
      phase_ = 1;
      return false;
    }
    return true;  // let go this frame
  }
  if (c == "timers") {
    // timers <k> <from> <to> [...]: each barrier timer k (1-based, in the level's table)
    // stands at a phase from..to of its period (a range with from > to wraps around).
    bool all = true;
    // Arguments come in triples; a triple without both bounds fails as a missing timer.
    for (size_t i = 0; i < s.args.size(); i += 3) {
      const int k = num(i);
      if (!current_level || k < 1 || k > static_cast<int>(current_level->barrier_timers.size()) ||
          i + 2 >= s.args.size()) {
        fail("no barrier timer " + s.args[i]);
        return false;
      }
      const int p = timer_phase(current_level->barrier_timers[k - 1]);
      if (!in_timer_range(p, num(i + 1), num(i + 2))) all = false;
    }
    if (all) return true;
    if (counter_ > 20000) fail("the barriers never get there");
    return false;
  }
  if (c == "screen") {
    if (!s.args.empty() && current_screen() == s.args[0]) return true;
    if (counter_ > 20000) fail("the screen never runs");
    return false;
  }
  if (c == "mark") {
    // Records the current frame number and finishes without using up a frame.
    marks_.push_back(n);
    return true;
  }
  fail("unknown step " + c);
  return false;
}

}  // namespace scenario
