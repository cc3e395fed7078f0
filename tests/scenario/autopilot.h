// An autopilot for scripted runs of the real game: it plays a list of steps (menu
// clicks, walks, climbs, doors, levers, waits) frame by frame from the driver's
// on_frame callback, holding keys through driver::scripted_key, and keeps every key
// change it makes as a script event. The events it collected replay the same run from
// a plain input script.
//
// Steps, one per line ('#' starts a comment; coordinates are scroll_x / scroll_y):
//   new_game                     click "Neues Spiel" in the main menu
//   continue                     click "Fortsetzen" in the main menu
//   escape <screen>              once <screen> runs, press and release Escape
//   play <level>                 wait until the play loop of <level> runs
//   walk|run right|left <x>      walk (run) and stop standing at scroll_x x
//   jump right|left run|walk <takeoff x> <x> [chain]
//   climb up|down <y>            hold Up or Down until at scroll_y y
//   door <x> <y>                 release Up; the passage must end at (x, y)
//   exit <next level>            release Up at the exit; the next level's start must run
//   lever <id>                   release Return; lever id must be pulled
//   wait <frames>
//   until <name> <value> ...     wait until a variable has a value (names as for expect);
//                                with several pairs, until all of them hold at once
//   crouch | rise                release left Ctrl; wait until crouched (standing again)
//   swing <k> <from> <to> [<from> <to> ...]
//                                wait until ball_angle[k] modulo 2 pi lies in [from, to)
//                                (or in one of the further ranges)
//   timers <k> <from> <to> ...   wait until each barrier timer k (1-based) stands at a
//                                phase from..to of its period (see timer_phase)
//   tap <key>                    hold a key for one frame (names as in a script: P, Space)
//   screen <screen>              wait until <screen> runs
//   quit                         click "Beenden" in the main menu
//   mark                         note the frame (see marks())
//   die                          wait for a death and the reload after it
// A step that ends with the word "dies" (e.g. "climb up 2175 dies") ends at the death it
// leads to; any other death fails the run.
//   expect <name> <value>        a variable has a value now: the current level's variables
//                                by their names ("barrier_on[1]"), and see autopilot.cpp
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/level_rows.h"
#include "platform/driver.h"

namespace scenario {

class Autopilot {
 public:
  explicit Autopilot(const std::string& steps_text);

  // The on_frame callback: decides this frame's keys. False stops the run (all steps
  // done, or a step failed).
  bool frame(int64_t n);

  bool done() const { return next_ >= steps_.size() && !failed_; }
  bool failed() const { return failed_; }
  const std::string& message() const { return message_; }
  const std::vector<driver::ScriptEvent>& events() const { return events_; }
  int deaths() const { return deaths_; }
  // The events as script text.
  std::string script() const;
  // The frames at which the mark steps ran, in step order.
  const std::vector<int64_t>& marks() const { return marks_; }

 private:
  struct Step {
    int line = 0;
    std::string text;
    std::string cmd;
    std::vector<std::string> args;
  };
  bool run_step(const Step& s, int64_t n, unsigned& held);  // true when finished
  void fail(const std::string& why);
  void set_keys(unsigned held, int64_t n);
  void mouse(int x, int y, bool down, int64_t n);

  std::vector<Step> steps_;
  size_t next_ = 0;
  int phase_ = 0;      // progress inside the current step
  int counter_ = 0;    // frames inside the current phase
  bool took_off_ = false;
  unsigned keys_ = 0;  // keys held now
  bool button_ = false;
  bool failed_ = false;
  std::string message_;
  int deaths_ = 0;
  int last_death_state_ = 0;
  std::vector<driver::ScriptEvent> events_;
  std::vector<int64_t> marks_;
};

// Where a barrier timer stands in its period of 2 (limit + 1) frames: its counter while
// its group is on, limit + 1 + its counter while it is off.
int timer_phase(const BarrierGroupTimer& timer);

// The words of a step line, without its comment.
std::vector<std::string> step_words(const std::string& line);
// Whether an angle (modulo 2 pi) lies in one of a swing step's ranges: bounds holds the
// words after the ball's number, from to [from to ...], each range [from, to).
bool in_swing_ranges(double angle, std::span<const std::string> bounds);
// Whether a barrier timer's phase lies in a timers step's range from..to (a range with
// from > to wraps around).
bool in_timer_range(int phase, int from, int to);

// The screen the game runs now and its level, as the trace names them.
std::string current_screen();
int current_screen_level();

}  // namespace scenario
