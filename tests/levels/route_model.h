// A frame-exact model of the player's movement on a level grid (walking, running,
// jumping, gravity and falls, walls, ladders, doors and lifts, levers and the flags they
// set, barriers and barrier timers; no balls), and a runner for route files: a route is
// a list of steps (stand positions, facing, keys) that the model plays and checks.
//
// The model follows the movement, ladder, door and lever rules frame by frame in the
// order of the play frame, so a route that passes here is a real way through the level
// as far as the grid and the tables go. Balls are left out: the hard steps around them
// are proved on the real engine.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace route {

using Grid = std::vector<std::string>;  // 81 rows of 151 chars: '.', '#', 'H', '4'

enum class DoorAction { horizontal, vertical, exit };

struct Door {
  int stand_x, stand_y;
  std::vector<std::string> flags;  // all must be 1, e.g. "door_usable[4]"
  DoorAction action;
  int target;  // horizontal: scroll_x; vertical: scroll_y (destination - 20)
};

struct LeverEffect {
  std::string flag;  // variable name, e.g. "door_usable[9]"
  int value;
  std::string guard;  // applied only while this variable is 0 (empty: always)
};

struct Lever {
  int id;
  int stand_x, stand_y;  // facing right; facing left at stand_x + 50
  std::vector<LeverEffect> effects;
};

struct Barrier {
  int x, y;
  std::string flag;  // e.g. "barrier_on[3]"
};

struct BarrierTimer {
  int limit;
  std::string key;
  std::vector<std::string> members;
};

enum class BallMotion { swinging, patrol, released };

struct BallLeg {
  std::string offset;  // variable name
  bool x_axis;
  int step, end;
};

struct Ball {
  BallMotion motion;
  // swinging: angle index, centre and amplitude per axis
  int angle_index = 0;
  int centre_x = 0, amplitude_x = 0, centre_y = 0, amplitude_y = 0;
  // patrol
  int base_x = 0, base_y = 0, span_x = 0, step_x = 0, y_home = 0, y_far = 0, step_y = 0;
  // released (base_x, base_y as above)
  std::string release;
  std::vector<BallLeg> legs;
  bool rest_mark_release = false;  // else rest_mark_offset
};

// Pixel test of two pictures at world positions (true when an opaque pixel of each
// covers the same place); balls are tested only when the level has one.
using OverlapTest = std::function<bool(int picture_a, int ax, int ay, int picture_b, int bx, int by)>;

class World;

struct Level {
  int number = 0;
  Grid grid;
  int start_x = 0, start_y = 0;
  bool start_facing_right = true;
  std::vector<Door> doors;
  std::vector<Lever> levers;
  std::vector<Barrier> barriers;
  std::vector<BarrierTimer> timers;
  std::map<std::string, int> variables;    // start values of every flag named above
  std::vector<std::string> closed_after_passage;
  // Further hazards (balls), tested where the engine tests them (only while alive, not
  // falling and not in a passage): a non-empty answer names what hit the player.
  std::function<std::string(const World&)> hazards;
  std::vector<Ball> balls;
  float angle_steps[3] = {0, 0, 0};
  OverlapTest overlap;  // without one, balls are not tested
};

enum Key : unsigned {
  k_left = 1, k_right = 2, k_up = 4, k_down = 8, k_shift = 16, k_space = 32, k_return = 64,
  k_ctrl = 128
};

struct Player {
  int scroll_x = 0, scroll_y = 0;
  int facing_right = 1;
  int walking_right = 0, running_right = 0, walking_left = 0, running_left = 0;
  int jump_counter = 0;
  int fall_time = 0;
  int crouch_state = 0;
  int climb_up_step = 0, climb_down_step = 0;
  int blocked_right = 0, blocked_left = 0;
  int ladder_state = 0;
  int at_floor_level = 1;
  int passage_state = 0, passage_target_x = 0, passage_target_y = 0, passage_direction = 0;
  int lever_anim_active = 0, lever_anim_id = 0, lever_anim_done = 0;
  int anim_ticks = 0;
  int player_sprite = 421;
  int deadly_fall = 0;
  int death_state = 0;
  int exit_requested = 0;
  bool moving() const { return walking_right || running_right || walking_left || running_left; }
};

// The model of one level: its grid, tables, variables and the player.
class World {
 public:
  explicit World(const Level& level);

  // Runs one frame with the given keys held.
  void frame(unsigned held);

  int cell_at(int x, int y) const;  // 0 empty, 1 solid, 2 ladder, 3 fourth kind
  bool standing() const;            // on a floor, not moving, no jump or fall
  bool stable() const;              // standing, or hanging still at a floor position
  const Player& player() const { return p_; }
  Player& player() { return p_; }
  int variable(const std::string& name) const;
  float ball_angle(int k) const { return angles_[k]; }
  // World position of ball i's picture now.
  std::pair<int, int> ball_position(size_t i) const;
  long frames() const { return frames_; }
  std::string death_cause() const { return death_cause_; }
  std::string describe() const;  // position and state, for messages

 private:
  void draw_player(unsigned held);
  void walk_run(unsigned held);
  void crouch(unsigned released);
  void jump(unsigned held);
  void long_fall();
  void doors(unsigned released);
  void levers(unsigned released);
  void ladders(unsigned held);
  void barriers();
  void walls();
  void floor_and_gravity();
  void timers();
  void update_balls();
  void start_dying(const std::string& cause);
  const Lever* lever_at() const;

  const Level& level_;
  std::map<std::string, int> vars_;
  Player p_;
  unsigned previous_held_ = 0;
  long frames_ = 0;
  std::vector<int> timer_counters_;
  float angles_[3] = {0, 0, 0};
  int ball_frame_counter_ = 202;
  int patrol_x_ = 0, patrol_y_ = 0, patrol_phase_ = 1;
  std::string death_cause_;
};

struct StepResult {
  bool ok = true;
  std::string message;  // on failure: the step, its line and what went wrong
};

struct RouteResult {
  bool ok = true;
  std::string message;
  int steps = 0;       // step lines played (the start line included)
  long frames = 0;     // frames the route took
  bool exited = false; // the exit passage was reached
  int final_x = 0, final_y = 0;
};

// Plays a route file's text on the level. Step lines (coordinates are scroll_x/scroll_y;
// '#' starts a comment):
//   start <x> <y> right|left
//   walk right|left <x>          walk and stop standing at scroll_x x
//   run right|left <x>           the same, running (left Shift held)
//   jump right|left run|walk <takeoff x> <x> [chain]
//                                run or walk, press Space when scroll_x is the take-off x
//                                (held on with chain, so jumps follow each other), and
//                                stop standing at x
//   climb up|down <y>            hold Up or Down until standing (or hanging) at scroll_y y
//   door <x> <y>                 release Up; the passage must end at (x, y)
//   exit                         release Up at the exit door; the level must end
//   lever <id>                   release Return; lever id must be pulled (its effects apply)
//   wait <frames>                stand still
//   wait <variable> <value>      stand still until the variable has the value
//   crouch, rise                 release left Ctrl and wait until crouched down, or up again
//   swing <k> <from> <to>        stand still until ball_angle[k] modulo 2 pi is in [from, to)
RouteResult play_route(const Level& level, const std::string& route_text);

// Text of a file beside the sources (path relative to the source tree).
std::string read_source_file(const std::string& relative_path);
Grid read_grid(const std::string& relative_path);

}  // namespace route
