// The balls of levels 3 and 4 beside the route model: a driver that plays a short key
// script on route::World frame by frame, keeps the balls moving by the level's rules and
// tests the player against them with the sizes the pictures are drawn to (ball: an opaque
// disc of diameter 80 centred in its 100 x 100 picture; player: opaque within x 20..79
// and rows 75..199 of the 100 x 200 picture, within x 25..74 on the ladder, and only rows
// 150..199 in the lowest crouch). The model has no crouch; the driver adds it, with the
// crouch rules of the engine (35 frames down, 35 up; every picture but the lowest counts
// as standing).
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <sstream>
#include <stdexcept>

#include "route_model.h"

namespace hazards {

struct Box {
  int x0, y0, x1, y1;  // world pixels, inclusive
};

inline Box player_box(const route::Player& p) {
  const int px = p.scroll_x + 325, py = p.scroll_y + 175, s = p.player_sprite;
  const bool ladder = s >= 495 && s <= 510;
  const bool low = s == 487 || s == 494;
  return {px + (ladder ? 25 : 20), py + (low ? 150 : 75), px + (ladder ? 74 : 79), py + 199};
}

// Whether a pixel of the box lies within the ball's disc (picture top-left at bx, by).
inline bool disc_touches(const Box& b, int bx, int by) {
  const double cx = bx + 50.0, cy = by + 50.0;
  const double nx = std::clamp(cx, b.x0 + 0.5, b.x1 + 0.5);
  const double ny = std::clamp(cy, b.y0 + 0.5, b.y1 + 0.5);
  return (nx - cx) * (nx - cx) + (ny - cy) * (ny - cy) <= 40.0 * 40.0;
}

// The balls of a level: their positions now, one step of their motion (which may read
// the level's variables, such as a release flag), and the phase of ball k as a player
// watching it would time a move (a frame of its circuit or swing).
struct Balls {
  std::function<std::vector<std::pair<int, int>>()> positions;
  std::function<void(const route::World&)> advance;
  std::function<int(int ball)> phase;
  long frames = 0;  // unpaused frames since the level start
};

class Driver {
 public:
  Driver(const route::Level& level, Balls balls)
      : level_(level), world_(level), balls_(std::move(balls)),
        last_flip_(level.timers.size(), 0), timer_key_(level.timers.size(), 1) {
    for (size_t i = 0; i < level.timers.size(); ++i)
      timer_key_[i] = world_.variable(level.timers[i].key);
  }

  route::World& world() { return world_; }
  const route::Player& player() const { return world_.player(); }
  long frames() const { return balls_.frames; }
  bool alive() const { return hit_.empty() && fault_.empty(); }
  std::string failure() const { return hit_.empty() ? fault_ : hit_; }

  // Places the player (a stand or ladder position reached by the route before).
  void place(int x, int y, bool facing_right, int ladder_state = 0) {
    route::Player& p = world_.player();
    p.scroll_x = x;
    p.scroll_y = y;
    p.facing_right = facing_right ? 1 : 0;
    p.ladder_state = ladder_state;
    p.player_sprite = ladder_state == 3 ? (facing_right ? 502 : 510) : (facing_right ? 421 : 439);
  }

  // The steps played so far, each with the frame count at its end.
  const std::vector<std::pair<std::string, long>>& steps() const { return steps_; }

  // How the driver's route steps read the phase of ball k ("wait ball k <phase>").
  void set_phase(std::function<int(int)> phase) { balls_.phase = std::move(phase); }

  // Lets the balls run on alone (the player elsewhere, out of reach) for n frames.
  void skip(long n) {
    for (long i = 0; i < n; ++i) advance_balls();
  }

  void frame(unsigned held, bool ctrl_released = false) {
    if (!alive()) return;
    crouch(ctrl_released);
    world_.frame(held);
    for (size_t i = 0; i < level_.timers.size(); ++i) {
      const int key = world_.variable(level_.timers[i].key);
      if (key != timer_key_[i]) last_flip_[i] = world_.frames();
      timer_key_[i] = key;
    }
    const route::Player& p = world_.player();
    if (p.death_state != 0) fault_ = "the model kills the player: " + world_.death_cause();
    if (p.death_state == 0 && p.passage_state == 0 && p.fall_time == 0) {
      const Box b = player_box(p);
      for (auto [bx, by] : balls_.positions())
        if (disc_touches(b, bx, by))
          hit_ = "hit by the ball at (" + std::to_string(bx) + ", " + std::to_string(by) +
                 ") at frame " + std::to_string(balls_.frames) + ": " + world_.describe();
    }
    advance_balls();
  }

  void wait(long n) {
    for (long i = 0; i < n && alive(); ++i) frame(0);
  }
  void wait_until(const std::function<bool()>& ready, long limit = 2000) {
    for (long i = 0; i < limit && alive() && !ready(); ++i) frame(0);
    if (alive() && !ready()) fault_ = "waited in vain";
  }

  // Walks or runs to x and stops there. With a take-off x, Space is held in the frame
  // whose move reaches it; with chain it stays held, so jumps follow each other.
  void move_to(bool right, bool run, int x, int takeoff = -1, bool chain = false) {
    const int s = right ? (run ? 5 : 2) : (run ? -5 : -2);
    const unsigned arrow = (right ? route::k_right : route::k_left) | (run ? route::k_shift : 0u);
    bool took_off = takeoff < 0;
    for (int n = 0; n < 5000 && alive(); ++n) {
      const route::Player& p = player();
      if (p.scroll_x == x && world_.stable()) return;
      const bool toward = right ? p.scroll_x < x : p.scroll_x > x;
      unsigned held = 0;
      if (toward && !(p.moving() && p.scroll_x + s == x)) held |= arrow;
      const int predicted = (p.moving() || (held & arrow)) ? p.scroll_x + s : p.scroll_x;
      if (!took_off && predicted == takeoff) {
        held |= route::k_space;
        took_off = true;
      } else if (chain && took_off && toward) {
        held |= route::k_space;
      }
      frame(held);
    }
    if (alive()) fault_ = "did not reach scroll_x " + std::to_string(x);
  }

  // Climbs to y (Up or Down held) and lets go there.
  void climb(bool up, int y) {
    for (int n = 0; n < 5000 && alive(); ++n) {
      const route::Player& p = player();
      if (p.scroll_y == y && p.climb_up_step == 0 && p.climb_down_step == 0 && p.ladder_state != 2) {
        frame(0);
        return;
      }
      frame(up ? route::k_up : route::k_down);
    }
    if (alive()) fault_ = "did not reach scroll_y " + std::to_string(y);
  }

  // Releases Return and plays the 25 frames of the pull.
  void lever(int id) {
    frame(route::k_return);
    frame(0);
    if (alive() && player().lever_anim_id != id) fault_ = "lever " + std::to_string(id) + " is not pulled";
    while (alive() && player().lever_anim_active) frame(0);
    frame(0);
  }

  // Releases Up at a door; the passage must end at (x, y), or end the level (exit).
  void door(int x, int y, bool exit = false) {
    frame(route::k_up);
    frame(0);
    if (alive() && player().passage_state == 0) fault_ = "no door opens here";
    for (int n = 0; n < 2000 && alive() && player().passage_state != 0; ++n) {
      if (exit && player().passage_state == 3) return;
      frame(0);
    }
    if (alive() && exit) fault_ = "the exit door does not end the level";
    if (alive() && (player().scroll_x != x || player().scroll_y != y))
      fault_ = "the passage ends at " + world_.describe();
    wait(3);
  }

  // Crouches down (to the lowest picture) or gets up again.
  void crouch_down() {
    frame(0, true);
    while (alive() && player().crouch_state == 2) frame(0);
  }
  void get_up() {
    frame(0, true);
    while (alive() && player().crouch_state == 3) frame(0);
  }

  // Whether every barrier with x in [x0, x1] is off in each of the frames `from` to `to`
  // after this one, as a player who has learnt the rhythm of the barrier timers sees it
  // (a timer of limit L flips its group every L + 1 frames; a barrier without a timer
  // keeps its flag).
  bool barriers_off(int x0, int x1, int from, int to) const {
    for (const route::Barrier& b : level_.barriers) {
      if (b.x < x0 || b.x > x1) continue;
      const int now = world_.variable(b.flag);
      int timer = -1;
      for (size_t i = 0; i < level_.timers.size(); ++i)
        for (const std::string& m : level_.timers[i].members)
          if (m == b.flag) timer = static_cast<int>(i);
      for (int d = from; d <= to; ++d) {
        int v = now;
        if (timer >= 0) {
          const long period = level_.timers[timer].limit + 1;
          const long since = world_.frames() - last_flip_[timer];
          const long flips = (since + d) / period - since / period;
          if (flips % 2) v = 1 - v;
        }
        if (v != 0) return false;
      }
    }
    return true;
  }

  // Plays a route's text: the steps of the route model (start, walk, run, jump, climb,
  // door, exit, lever, wait), crouch and getup, "wait ball <k> <phases>" (stand still
  // until ball k is at one of the phases: "t", "a..b", several joined by commas) and "wait barriers <x0> <x1> <from> <to>" (stand still
  // until the barriers at x0..x1 stay off in the frames from..to ahead). Returns false at
  // the first failure.
  bool play(const std::string& text, int* steps = nullptr) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (alive() && std::getline(in, line)) {
      ++number;
      std::istringstream words(line.substr(0, line.find('#')));
      std::vector<std::string> a;
      for (std::string w; words >> w;) a.push_back(w);
      if (a.empty()) continue;
      if (steps) ++*steps;
      auto num = [&](size_t i) { return i < a.size() ? std::stoi(a[i]) : -1; };
      const std::string& c = a[0];
      const bool right = a.size() > 1 && a[1] == "right";
      if (c == "start") place(num(1), num(2), a.at(3) == "right");
      else if (c == "walk" || c == "run") move_to(right, c == "run", num(2));
      else if (c == "jump") move_to(right, a.at(2) == "run", num(4), num(3), a.size() > 5 && a[5] == "chain");
      else if (c == "climb") climb(a.at(1) == "up", num(2));
      else if (c == "door") door(num(1), num(2));
      else if (c == "exit") door(0, 0, true);
      else if (c == "lever") lever(num(1));
      else if (c == "crouch") crouch_down();
      else if (c == "getup") get_up();
      else if (c == "wait" && a.size() == 2) wait(num(1));
      else if (c == "wait" && a.at(1) == "ball") {
        const int k = num(2);
        const std::vector<std::pair<int, int>> windows = phase_windows(a.at(3));
        wait_until([&] {
          const int ph = balls_.phase(k);
          for (auto [lo, hi] : windows)
            if (ph >= lo && ph <= hi) return true;
          return false;
        });
      } else if (c == "wait" && a.at(1) == "barriers") {
        const int x0 = num(2), x1 = num(3), from = num(4), to = num(5);
        wait_until([&] { return barriers_off(x0, x1, from, to); }, 5000);
      } else if (c == "wait") {
        const std::string var = a.at(1);
        const int v = num(2);
        wait_until([&] { return world_.variable(var) == v; }, 100000);
      } else {
        fault_ = "unknown step";
      }
      steps_.push_back({line.substr(0, line.find('#')), balls_.frames});
      if (!alive()) {
        const std::string why = failure();
        hit_.clear();
        fault_ = "route line " + std::to_string(number) + " \"" + line + "\": " + why;
      }
    }
    return alive();
  }

 private:
  // "t", "a..b" or several of them separated by commas.
  static std::vector<std::pair<int, int>> phase_windows(const std::string& text) {
    std::vector<std::pair<int, int>> out;
    std::istringstream in(text);
    for (std::string piece; std::getline(in, piece, ',');) {
      const size_t dots = piece.find("..");
      if (dots == std::string::npos) out.push_back({std::stoi(piece), std::stoi(piece)});
      else out.push_back({std::stoi(piece.substr(0, dots)), std::stoi(piece.substr(dots + 2))});
    }
    return out;
  }

  void advance_balls() {
    balls_.advance(world_);
    ++balls_.frames;
  }

  // The engine's crouch phase: a release of left Ctrl toggles, the pictures step every 5
  // frames (481..487 facing right, 488..494 facing left).
  void crouch(bool ctrl_released) {
    route::Player& p = world_.player();
    const int low = p.facing_right ? 487 : 494, high = p.facing_right ? 481 : 488;
    if (ctrl_released && !p.moving() && p.passage_state == 0 && p.lever_anim_active == 0 &&
        p.ladder_state == 0 && p.death_state < 1 && p.crouch_state < 2 && p.jump_counter == 0 &&
        p.fall_time == 0) {
      if (p.crouch_state == 0) {
        p.crouch_state = 2;
        p.player_sprite = high;
      } else {
        p.crouch_state = 3;
        p.player_sprite = low;
      }
      p.anim_ticks = 0;
    }
    if (p.crouch_state == 2 && ++p.anim_ticks == 5) {
      if (p.player_sprite == low) p.crouch_state = 1;
      else p.player_sprite += 1;
      p.anim_ticks = 0;
    } else if (p.crouch_state == 3 && ++p.anim_ticks == 5) {
      if (p.player_sprite == high) {
        p.crouch_state = 0;
        p.player_sprite = p.facing_right ? 421 : 439;
      } else {
        p.player_sprite -= 1;
      }
      p.anim_ticks = 0;
    }
  }

  const route::Level& level_;
  route::World world_;
  Balls balls_;
  std::vector<long> last_flip_;
  std::vector<int> timer_key_;
  std::vector<std::pair<std::string, long>> steps_;
  std::string hit_, fault_;
};

// A swinging ball: centre plus amplitude times the sine of its angle, which grows by a
// 32-bit float step every frame; a coordinate is rounded to the nearest integer.
struct SwingingBall {
  int centre_x, amplitude_x, centre_y, amplitude_y;
  float angle = 0.0f, step = 0.0f;
  std::pair<int, int> position() const {
    const double s = std::sin(static_cast<double>(angle));
    const int x = amplitude_x == 0 ? centre_x : centre_x + static_cast<int>(std::nearbyint(amplitude_x * s));
    const int y = amplitude_y == 0 ? centre_y : centre_y + static_cast<int>(std::nearbyint(amplitude_y * s));
    return {x, y};
  }
  void advance() { angle = angle + step; }
};

}  // namespace hazards
