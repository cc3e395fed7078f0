/*
 * Replays a written route through a frame-by-frame model of the player on a level grid and reports
 * whether the route reaches the exit alive. World holds the player state, its own copy of the
 * level's flag variables, the timer counters and the ball motion. frame() turns one frame's held
 * keys into key releases and runs the per-frame steps in a fixed order, each reading and changing
 * the same Player fields. Runner parses route lines and turns each into the frames that carry it
 * out, checking after every frame that the player lives and throwing with the line and state
 * otherwise. play_route catches that throw into a RouteResult, and read_grid loads level files
 * relative to the source directory.
 */
#include "route_model.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace route {

namespace {

// These are the grid bounds in 50-px cells (151 × 81). cell_at reads anything past them, or past
// the end of a short row, as empty.
constexpr int kColumns = 151;
constexpr int kRows = 81;

// True when y is 75 more than a multiple of 300, the scroll_y of a floor level. The double modulo
// keeps negative y right: -225 gives 75. The level 2 start, 1575, is one such level.
bool is_floor_position(int y) { return ((y % 300) + 300) % 300 == 75; }

}  // namespace

// The World changes its own copy of the level's variables, so levers and timers never alter the
// Level. The start sprite is the standing picture for the facing: 421 right, 439 left.
World::World(const Level& level) : level_(level), vars_(level.variables) {
  p_.scroll_x = level.start_x;
  p_.scroll_y = level.start_y;
  p_.facing_right = level.start_facing_right ? 1 : 0;
  p_.player_sprite = p_.facing_right ? 421 : 439;
  timer_counters_.assign(level.timers.size(), 0);
}

// Maps a pixel to its 50-px cell and the grid character to a code: '#' gives 1 (floor or wall),
// 'H' gives 2 (ladder), '4' gives 3, and anything else gives 0. For example, (1175, 1950) reads
// row 39, column 23.
int World::cell_at(int x, int y) const {
  if (x < 0 || y < 0) return 0;
  const int c = x / 50, r = y / 50;
  if (c >= kColumns || r >= kRows || r >= static_cast<int>(level_.grid.size())) return 0;
  const std::string& row = level_.grid[r];
  if (c >= static_cast<int>(row.size())) return 0;
  switch (row[c]) {
    case '#': return 1;
    case 'H': return 2;
    case '4': return 3;
    default: return 0;
  }
}

// Throws rather than returning 0, so a misspelt flag in a level or a route ends the route with an
// error.
int World::variable(const std::string& name) const {
  auto it = vars_.find(name);
  if (it == vars_.end()) throw std::invalid_argument("unknown variable " + name);
  return it->second;
}

// The resting state move_to waits for. It needs a floor under either foot edge (x + 350 or x + 399
// at y + 375) or a ladder to hang from at y + 325. scroll_y must be on a floor level, with no
// move, jump, fall, passage, pull, death or climb step under way.
bool World::stable() const {
  const int x0 = p_.scroll_x + 350, x1 = p_.scroll_x + 399;
  const bool floor = cell_at(x0, p_.scroll_y + 375) == 1 || cell_at(x1, p_.scroll_y + 375) == 1;
  const bool hang = cell_at(x0, p_.scroll_y + 325) == 2 || cell_at(x1, p_.scroll_y + 325) == 2;
  return (floor || hang) && is_floor_position(p_.scroll_y) && !p_.moving() &&
         p_.jump_counter == 0 && p_.fall_time == 0 && p_.passage_state == 0 &&
         p_.lever_anim_active == 0 && p_.death_state == 0 && p_.climb_up_step == 0 &&
         p_.climb_down_step == 0;
}

// Looser than stable(). A floor under a foot is needed and a ladder top does not count. Neither
// the floor level nor the climb steps are checked. door() and the start step use it.
bool World::standing() const {
  const bool floor = cell_at(p_.scroll_x + 350, p_.scroll_y + 375) == 1 ||
                     cell_at(p_.scroll_x + 399, p_.scroll_y + 375) == 1;
  return floor && !p_.moving() && p_.jump_counter == 0 && p_.fall_time == 0 &&
         p_.passage_state == 0 && p_.lever_anim_active == 0 && p_.death_state == 0;
}

// Every failure message and death cause includes this, so each one carries the frame and position.
std::string World::describe() const {
  std::ostringstream s;
  s << "frame " << frames_ << ": scroll (" << p_.scroll_x << ", " << p_.scroll_y << ")"
    << (p_.facing_right ? " facing right" : " facing left") << ", ladder_state "
    << p_.ladder_state << ", fall_time " << p_.fall_time << ", jump " << p_.jump_counter
    << ", passage " << p_.passage_state;
  return s.str();
}

// Only the first cause is kept, since a second call returns at once. All motion, crouch, pull,
// jump and climb state is cleared so no other step moves the player on, and check_alive then fails
// the route.
void World::start_dying(const std::string& cause) {
  if (p_.death_state != 0) return;
  p_.death_state = 1;
  p_.anim_ticks = 0;
  p_.crouch_state = 0;
  p_.lever_anim_active = 0;
  p_.jump_counter = 0;
  p_.walking_right = p_.running_right = p_.walking_left = p_.running_left = 0;
  p_.climb_up_step = p_.climb_down_step = 0;
  p_.ladder_state = 0;
  p_.player_sprite = p_.facing_right ? 210 : 228;
  death_cause_ = cause + " at " + describe();
}

// Runs first in a frame. With nothing under way the sprite falls back to the standing picture for
// the facing. During a jump it shows the run picture (460 or 472) while Shift is held, and the
// standing one otherwise.
void World::draw_player(unsigned held) {
  const bool occupied = (p_.facing_right == 1 ? (p_.walking_right || p_.running_right)
                                              : (p_.walking_left || p_.running_left)) ||
                        p_.crouch_state > 0 || p_.fall_time > 0 || p_.passage_state > 0 ||
                        p_.lever_anim_active == 1 || p_.ladder_state > 1 || p_.death_state > 0;
  const bool right = p_.facing_right == 1;
  if (!occupied) p_.player_sprite = right ? 421 : 439;
  else if (p_.jump_counter != 0)
    p_.player_sprite = (held & k_shift) ? (right ? 460 : 472) : (right ? 421 : 439);
}

// A move starts only from rest on a floor level with the way unblocked, and never when both arrows
// are held; right is tried before left. Walking adds 2 px a frame (25 frames a cell) and running
// adds 5 (10 frames), so from a stand on a multiple of 50 a stop can only come on another multiple
// of 50.
void World::walk_run(unsigned held) {
  const bool right = held & k_right, left = held & k_left, shift = held & k_shift;
  if (p_.fall_time == 0 && p_.crouch_state == 0 && !(right && left)) {
    auto gate = [&](int blocked) {
      return !p_.moving() && blocked == 0 && p_.passage_state == 0 && p_.lever_anim_active == 0 &&
             p_.death_state < 1 && p_.fall_time == 0 && p_.at_floor_level == 1;
    };
    if (right && gate(p_.blocked_right)) {
      p_.running_right = shift ? 1 : 0;
      p_.walking_right = shift ? 0 : 1;
      p_.player_sprite = shift ? 457 : 421;
      p_.facing_right = 1;
    }
    if (left && gate(p_.blocked_left)) {
      p_.running_left = shift ? 1 : 0;
      p_.walking_left = shift ? 0 : 1;
      p_.player_sprite = shift ? 469 : 439;
      p_.facing_right = 0;
    }
  }
  // Picks the one active motion with its step, its blocking flag, the keys that keep it going and
  // the sprite range its animation cycles through.
  int* flag = nullptr;
  int step = 0, blocked = 0, first = 0, last = 0;
  bool keys = false;
  if (p_.walking_right) { flag = &p_.walking_right; step = 2; blocked = p_.blocked_right; keys = right && !shift; first = 421; last = 438; }
  else if (p_.walking_left) { flag = &p_.walking_left; step = -2; blocked = p_.blocked_left; keys = left && !shift; first = 439; last = 456; }
  else if (p_.running_right) { flag = &p_.running_right; step = 5; blocked = p_.blocked_right; keys = shift && right; first = 457; last = 468; }
  else if (p_.running_left) { flag = &p_.running_left; step = -5; blocked = p_.blocked_left; keys = shift && left; first = 469; last = 480; }
  if (!flag) return;
  p_.scroll_x += step;
  // Between cells the keys are not read: the move goes on, and every fourth frame the sprite steps
  // on, wrapping from last to first.
  if (p_.scroll_x % 50 != 0) {
    if (++p_.anim_ticks == 4) {
      p_.player_sprite = p_.player_sprite == last ? first : p_.player_sprite + 1;
      p_.anim_ticks = 0;
    }
    return;
  }
  // On a cell boundary, a free move stops only when its keys are no longer held. A wall, fall,
  // passage, pull or death stops every motion at once.
  const bool free = blocked == 0 && p_.fall_time == 0 && p_.passage_state == 0 &&
                    p_.lever_anim_active == 0 && p_.death_state == 0;
  if (free) {
    if (!keys) {
      *flag = 0;
      p_.anim_ticks = 0;
    }
  } else {
    p_.walking_right = p_.running_right = p_.walking_left = p_.running_left = 0;
    p_.anim_ticks = 0;
  }
}

// crouch_state 0 is standing, 2 going down, 1 crouched and 3 rising. Ctrl's release starts 2 or 3
// only from 0 or 1, so a release mid-animation is ignored. Each sprite step takes 5 frames, so 481
// to 487 takes 30 frames, plus 5 more to reach state 1.
void World::crouch(unsigned released) {
  const bool right = p_.facing_right == 1;
  if ((released & k_ctrl) && !p_.moving() && p_.passage_state == 0 && p_.lever_anim_active == 0 &&
      p_.ladder_state == 0 && p_.death_state < 1 && p_.crouch_state < 2 && p_.jump_counter == 0 &&
      p_.fall_time == 0) {
    if (p_.crouch_state == 0) {
      p_.crouch_state = 2;
      p_.player_sprite = right ? 481 : 488;
    } else {
      p_.crouch_state = 3;
      p_.player_sprite = right ? 487 : 494;
    }
    p_.anim_ticks = 0;
  }
  if (p_.crouch_state == 2 && ++p_.anim_ticks == 5) {
    if (p_.player_sprite == (right ? 487 : 494)) p_.crouch_state = 1;
    else p_.player_sprite += 1;
    p_.anim_ticks = 0;
  }
  if (p_.crouch_state == 3 && ++p_.anim_ticks == 5) {
    if (p_.player_sprite == (right ? 481 : 488)) p_.crouch_state = 0;
    else p_.player_sprite -= 1;
    p_.anim_ticks = 0;
  }
}

// The player rises by jump_counter / 275 px each frame while the counter drops by 150 from 10000.
// That is 35 px in the first frame down to 15 px in the 39th, when the counter hits 4150 and is
// cleared. Gravity pulls 25 px each frame meanwhile.
void World::jump(unsigned held) {
  if ((held & k_space) && p_.jump_counter == 0 && p_.fall_time == 0 && p_.passage_state == 0 &&
      p_.crouch_state == 0 && p_.death_state == 0 && p_.lever_anim_active == 0 &&
      p_.ladder_state == 0)
    p_.jump_counter = 10000;
  if (p_.jump_counter > 0) {
    p_.jump_counter -= 150;
    p_.scroll_y -= p_.jump_counter / 275;
    if (p_.jump_counter == 4150) p_.jump_counter = 0;
  }
}

// From the second falling frame on, all motion is cleared and deadly_fall is set, which
// check_alive treats as a failed route. The sprite steps on each frame until it reaches 568 or
// 578.
void World::long_fall() {
  if (p_.fall_time <= 1) return;
  p_.anim_ticks = 0;
  p_.crouch_state = 0;
  p_.lever_anim_active = 0;
  p_.jump_counter = 0;
  p_.walking_right = p_.running_right = p_.walking_left = p_.running_left = 0;
  p_.climb_up_step = p_.climb_down_step = 0;
  p_.ladder_state = 0;
  p_.deadly_fall = 1;
  if (p_.player_sprite != 568 && p_.player_sprite != 578) p_.player_sprite += 1;
}

// Up's release at a door's exact stand position, with every flag of the door at 1, starts a
// passage. The first such door in the list wins.
void World::doors(unsigned released) {
  if ((released & k_up) && !p_.moving() && p_.passage_state == 0 && p_.death_state == 0 &&
      p_.crouch_state == 0) {
    for (const Door& d : level_.doors) {
      if (p_.scroll_x != d.stand_x || p_.scroll_y != d.stand_y) continue;
      bool open = true;
      for (const std::string& f : d.flags) open = open && variable(f) == 1;
      if (!open) continue;
      p_.passage_state = 1;
      p_.anim_ticks = 0;
      p_.player_sprite = p_.facing_right ? 525 : 531;
      if (d.action == DoorAction::horizontal) {
        p_.passage_target_x = d.target;
        p_.passage_direction = d.target > d.stand_x ? 1 : 2;
      } else if (d.action == DoorAction::vertical) {
        p_.passage_target_y = d.target;
        // By phase 3 the player has risen 20 px (five 4-px steps), so a vertical target is
        // compared with stand_y - 20. Door 2 goes from 1555 down to 2455, and phase 5 lowers it to
        // 2475, the stand of door 5, whose target 1555 leads back to 1575.
        p_.passage_direction = d.target > d.stand_y - 20 ? 1 : 2;
      } else {
        p_.exit_requested = 1;
      }
      break;
    }
  }
  // Phase 1 rises 4 px per sprite step every 5 frames. Phase 2 runs sprites 579 to 593, one per
  // frame. Phase 3 slides 5 px a frame until the target is met exactly, so the distance must be a
  // multiple of 5. Phase 4 runs sprites 594 to 608, and phase 5 lowers the player 4 px per step.
  if (p_.passage_state == 1) {
    if (++p_.anim_ticks == 5) {
      p_.anim_ticks = 0;
      if (p_.player_sprite == (p_.facing_right ? 530 : 536)) {
        p_.passage_state = 2;
        p_.player_sprite = 579;
      } else {
        p_.player_sprite += 1;
        p_.scroll_y -= 4;
      }
    }
  }
  if (p_.passage_state == 2) {
    if (p_.player_sprite == 593) p_.passage_state = 3;
    else p_.player_sprite += 1;
  }
  if (p_.passage_state == 3) {
    if (p_.exit_requested) return;  // the level ends here
    const int d = p_.passage_direction == 1 ? 5 : -5;
    // A non-zero target x marks a horizontal passage; otherwise the vertical target is used.
    if (p_.passage_target_x != 0) {
      if (p_.scroll_x == p_.passage_target_x) {
        p_.passage_state = 4;
        p_.player_sprite = 594;
        p_.passage_direction = 0;
        p_.passage_target_x = 0;
      } else {
        p_.scroll_x += d;
      }
    } else {
      if (p_.scroll_y == p_.passage_target_y) {
        p_.passage_state = 4;
        p_.player_sprite = 594;
        p_.passage_direction = 0;
        p_.passage_target_y = 0;
      } else {
        p_.scroll_y += d;
      }
    }
  }
  if (p_.passage_state == 4) {
    if (p_.player_sprite == 608) {
      p_.passage_state = 5;
      p_.player_sprite = p_.facing_right ? 537 : 543;
    } else {
      p_.player_sprite += 1;
    }
  }
  if (p_.passage_state == 5) {
    if (++p_.anim_ticks == 5) {
      p_.anim_ticks = 0;
      if (p_.player_sprite == (p_.facing_right ? 542 : 548)) {
        p_.passage_state = 0;
        p_.player_sprite = p_.facing_right ? 421 : 439;
        // Flags named in closed_after_passage are shut as the passage ends.
        for (const std::string& f : level_.closed_after_passage) vars_[f] = 0;
      } else {
        p_.player_sprite += 1;
        p_.scroll_y += 4;
      }
    }
  }
}

// Facing right, the player pulls from the lever's stand_x; facing left, from one cell to its
// right, at stand_x + 50.
const Lever* World::lever_at() const {
  for (const Lever& l : level_.levers) {
    if (p_.scroll_y != l.stand_y) continue;
    if ((p_.facing_right == 1 && p_.scroll_x == l.stand_x) ||
        (p_.facing_right != 1 && p_.scroll_x == l.stand_x + 50))
      return &l;
  }
  return nullptr;
}

// Return's release beside a lever starts the pull: sprites 511 to 515 (516 to 520 facing left),
// one every 5 frames, 25 frames in all. The effects apply in the frame the pull ends, for the
// lever found at the player's position then. An effect with a guard is skipped unless the guard
// flag is 0.
void World::levers(unsigned released) {
  if ((released & k_return) && !p_.moving() && p_.crouch_state == 0 && p_.death_state == 0 &&
      p_.lever_anim_active == 0) {
    if (const Lever* l = lever_at()) {
      p_.lever_anim_active = 1;
      p_.anim_ticks = 0;
      p_.lever_anim_id = l->id;
      p_.player_sprite = p_.facing_right ? 511 : 516;
    }
  }
  if (!p_.lever_anim_active) return;
  if (++p_.anim_ticks == 5) {
    p_.anim_ticks = 0;
    if (p_.player_sprite == (p_.facing_right ? 515 : 520)) {
      p_.lever_anim_active = 0;
      p_.player_sprite = p_.facing_right ? 421 : 439;
      p_.lever_anim_id = 0;
      p_.lever_anim_done = 1;
    } else {
      p_.player_sprite += 1;
    }
  }
  if (p_.lever_anim_done) {
    if (const Lever* l = lever_at()) {
      for (const LeverEffect& e : l->effects) {
        if (!e.guard.empty() && variable(e.guard) != 0) continue;
        vars_[e.flag] = e.value;
      }
    }
    p_.lever_anim_done = 0;
  }
}

// ladder_state 0 is off a ladder, 1 at one, 2 grabbing it (one sprite per frame) and 3 holding it.
// Up climbs only with ladder cells under both foot edges at y + 320, and Down only with them at y
// + 375. A climb step moves 5 px a frame for 10 frames, 50 px in all, and a new one starts only
// after the last ends.
void World::ladders(unsigned held) {
  const bool up = held & k_up, down = held & k_down;
  const int x0 = p_.scroll_x + 350, x1 = p_.scroll_x + 399;
  if (cell_at(x0, p_.scroll_y + 320) == 2 && cell_at(x1, p_.scroll_y + 320) == 2) {
    // Part way up a ladder at_floor_level is 0, which stops walk_run from starting a move there.
    p_.at_floor_level = is_floor_position(p_.scroll_y) ? 1 : 0;
    if (p_.ladder_state == 0) p_.ladder_state = 1;
    p_.fall_time = 0;
    if (p_.death_state == 0 && !p_.moving() && p_.jump_counter == 0 && up) {
      if (p_.ladder_state == 1) {
        p_.player_sprite = p_.facing_right ? 495 : 503;
        p_.ladder_state = 2;
      } else if (p_.ladder_state == 3 && p_.climb_up_step == 0 && p_.climb_down_step == 0) {
        p_.climb_up_step = 1;
      }
    }
  } else {
    p_.at_floor_level = 1;
  }
  if (cell_at(x0, p_.scroll_y + 375) == 2 && cell_at(x1, p_.scroll_y + 375) == 2) {
    if (p_.ladder_state == 0) p_.ladder_state = 1;
    p_.fall_time = 0;
    if (p_.death_state == 0 && down) {
      if (p_.ladder_state == 1) {
        p_.player_sprite = p_.facing_right ? 495 : 503;
        p_.ladder_state = 2;
      } else if (p_.ladder_state == 3 && p_.climb_up_step == 0 && p_.climb_down_step == 0) {
        p_.climb_down_step = 1;
      }
    }
  }
  if (p_.ladder_state == 2) {
    if (p_.player_sprite == (p_.facing_right ? 502 : 510)) p_.ladder_state = 3;
    else p_.player_sprite += 1;
  }
  if (p_.climb_up_step > 0) {
    p_.scroll_y -= 5;
    p_.climb_up_step += 5;
    if (p_.climb_up_step == 51) p_.climb_up_step = 0;
  }
  if (p_.climb_down_step > 0) {
    p_.scroll_y += 5;
    p_.climb_down_step += 5;
    if (p_.climb_down_step == 51) p_.climb_down_step = 0;
  }
  // With a ladder cell at y + 350 off a floor level and the ladder not held, the player drops 25
  // px in this frame.
  if ((cell_at(x0, p_.scroll_y + 350) == 2 || cell_at(x1, p_.scroll_y + 350) == 2) &&
      p_.passage_state == 0 && p_.ladder_state != 3 && !is_floor_position(p_.scroll_y))
    p_.scroll_y += 25;
}

// These checks run at the position after this frame's moves and climbs, before gravity. None is
// checked while the player is dying, in a passage or falling.
void World::barriers() {
  if (p_.death_state != 0 || p_.passage_state != 0 || p_.fall_time != 0) return;
  // The player's picture is opaque only within x 20..79 and rows 75..199; a barrier
  // column (35 px wide) jitters 0..15 px to the right: it may reach x .. x + 49.
  const int px0 = p_.scroll_x + 325 + 20, px1 = p_.scroll_x + 325 + 79;
  const int py0 = p_.scroll_y + 175 + 75, py1 = p_.scroll_y + 175 + 199;
  for (const Barrier& b : level_.barriers) {
    if (variable(b.flag) != 1) continue;
    // The player picture is drawn at scroll + (325, 175). For barrier x 1900, a hit needs scroll_x
    // between 1496 and 1604. For y 2300 it needs scroll_y between 1926 and 2274, a range that
    // includes floor level 2175.
    if (px1 >= b.x && px0 <= b.x + 49 && py1 >= b.y && py0 <= b.y + 224)
      start_dying("barrier at (" + std::to_string(b.x) + ", " + std::to_string(b.y) + ")");
  }
  if (level_.overlap) {
    for (size_t i = 0; i < level_.balls.size(); ++i) {
      const auto [bx, by] = ball_position(i);
      // The hook gets the player's sprite and picture position, the ball picture frame
      // ball_frame_counter_ / 2, and the ball's position.
      if (level_.overlap(p_.player_sprite, p_.scroll_x + 325, p_.scroll_y + 175, ball_frame_counter_ / 2, bx, by))
        start_dying("ball " + std::to_string(i + 1) + " at (" + std::to_string(bx) + ", " + std::to_string(by) + ")");
    }
  }
  if (level_.hazards) {
    const std::string cause = level_.hazards(*this);
    if (!cause.empty()) start_dying(cause);
  }
}

// Probes the cell a full cell beyond each foot edge (x + 300 and x + 449) at y + 374, and a wall
// there blocks that side. During a jump a ladder cell keeps the side's last value; any other cell
// clears it.
void World::walls() {
  auto probe = [&](int x, int& blocked) {
    const int c = cell_at(x, p_.scroll_y + 374);
    if (c == 1) blocked = 1;
    else if (p_.jump_counter == 0) blocked = 0;
    else if (c != 2) blocked = 0;
  };
  probe(p_.scroll_x + 300, p_.blocked_left);
  probe(p_.scroll_x + 449, p_.blocked_right);
}

// A floor under a foot ends a fall, killing the player if the fall lasted more than 10 frames.
// Without a floor, a ladder at y + 325 holds the player unless dying or in a deadly fall.
// Otherwise, outside a passage, the player drops 25 px a frame, and fall_time counts only frames
// outside a jump.
void World::floor_and_gravity() {
  const int x0 = p_.scroll_x + 350, x1 = p_.scroll_x + 399;
  const bool floor = cell_at(x0, p_.scroll_y + 375) == 1 || cell_at(x1, p_.scroll_y + 375) == 1;
  if (floor) {
    if (p_.fall_time > 10) start_dying("landing after " + std::to_string(p_.fall_time) + " fall frames");
    p_.fall_time = 0;
    if (!(cell_at(x0, p_.scroll_y + 374) == 2 && cell_at(x1, p_.scroll_y + 374) == 2))
      p_.ladder_state = 0;
  } else if (cell_at(x0, p_.scroll_y + 325) == 2 || cell_at(x1, p_.scroll_y + 325) == 2) {
    if (p_.death_state > 0 || p_.deadly_fall == 1) p_.scroll_y += 25;
  } else {
    p_.ladder_state = 0;
    if (p_.passage_state == 0) {
      p_.scroll_y += 25;
      // At the tenth counted frame the sprite turns to the falling picture, 559 or 569.
      if (p_.jump_counter == 0 && ++p_.fall_time == 10) p_.player_sprite = p_.facing_right ? 559 : 569;
    }
  }
  // A long fall that meets a ladder under the feet also kills.
  if ((cell_at(x0, p_.scroll_y + 400) == 2 || cell_at(x1, p_.scroll_y + 400) == 2) &&
      p_.fall_time > 10)
    start_dying("fall onto a ladder");
}

// Each timer counts from 0 to limit. In the next frame it sets every member to the opposite of its
// key flag and restarts. With limit 100 the flip comes every 101 frames and leaves all members
// equal, whatever they held before.
void World::timers() {
  for (size_t i = 0; i < level_.timers.size(); ++i) {
    const BarrierTimer& t = level_.timers[i];
    if (timer_counters_[i] == t.limit) {
      const int v = variable(t.key) == 0 ? 1 : 0;
      for (const std::string& m : t.members) vars_[m] = v;
      timer_counters_[i] = 0;
    } else {
      timer_counters_[i] += 1;
    }
  }
}

// A swinging ball sits at its centre plus amplitude times the sine of its angle, rounded to
// nearest: centre y 2175, amplitude 400 and angle pi/2 give 2575. A patrol ball adds the World's
// patrol offsets to its base. A released ball adds each leg's current offset flag to x or y.
std::pair<int, int> World::ball_position(size_t i) const {
  const Ball& b = level_.balls[i];
  switch (b.motion) {
    case BallMotion::swinging: {
      const double s = std::sin(static_cast<double>(angles_[b.angle_index]));
      const int x = b.amplitude_x == 0 ? b.centre_x : static_cast<int>(std::nearbyint(b.centre_x + b.amplitude_x * s));
      const int y = b.amplitude_y == 0 ? b.centre_y : static_cast<int>(std::nearbyint(b.centre_y + b.amplitude_y * s));
      return {x, y};
    }
    case BallMotion::patrol:
      return {b.base_x + patrol_x_, b.base_y + patrol_y_};
    case BallMotion::released: {
      int x = b.base_x, y = b.base_y;
      for (const BallLeg& l : b.legs) (l.x_axis ? x : y) += variable(l.offset);
      return {x, y};
    }
  }
  return {0, 0};
}

void World::update_balls() {
  // Once the counter reaches 238 it restarts at 203, so it cycles through 203 to 238 and its half
  // runs from 101 to 119.
  if (ball_frame_counter_ == 238) ball_frame_counter_ = 202;
  ++ball_frame_counter_;
  for (int k = 0; k < 3; ++k)
    if (level_.angle_steps[k] != 0.0f) angles_[k] = angles_[k] + level_.angle_steps[k];
  // A patrol ball goes out along x by step_x to span_x, then along y towards y_far, then back
  // along x to 0 and along y to y_home. Each end must be met exactly; in level 2, 400 / 10 makes
  // 40 frames per x leg.
  for (const Ball& b : level_.balls) {
    if (b.motion == BallMotion::patrol) {
      auto towards = [](int v, int target, int step) { return v < target ? v + step : v - step; };
      if (patrol_phase_ == 1) {
        if (patrol_x_ != b.span_x) patrol_x_ += b.step_x;
        else if (patrol_y_ != b.y_far) patrol_y_ = towards(patrol_y_, b.y_far, b.step_y);
        else patrol_phase_ = 2;
      } else {
        if (patrol_x_ != 0) patrol_x_ -= b.step_x;
        else if (patrol_y_ != b.y_home) patrol_y_ = towards(patrol_y_, b.y_home, b.step_y);
        else patrol_phase_ = 1;
      }
    } else if (b.motion == BallMotion::released && variable(b.release) == 1) {
      bool stepped = false;
      for (size_t i = 0; i < b.legs.size() && !stepped; ++i) {
        const BallLeg& l = b.legs[i];
        const int v = variable(l.offset);
        const bool last = i + 1 == b.legs.size();
        const bool finished = v == l.end || (last && !b.rest_mark_release && v == l.end + 1);
        if (!finished) {
          vars_[l.offset] = v + l.step;
          stepped = true;
        }
      }
      if (!stepped) {
        const BallLeg& l = b.legs.back();
        if (b.rest_mark_release) vars_[b.release] = 2;
        else if (variable(l.offset) == l.end) {
          vars_[l.offset] = l.end + 1;
          vars_["music_state"] = 3;
        }
      }
    }
  }
}

// Keys act on release: a key held last frame and not now. The move comes before the jump test,
// which move_to relies on for take-off. Barriers are checked after moves and climbs but before
// walls and gravity, and a finished exit passage returns before anything else runs.
void World::frame(unsigned held) {
  const unsigned released = previous_held_ & ~held;
  previous_held_ = held;
  ++frames_;
  draw_player(held);
  walk_run(held);
  crouch(released);
  jump(held);
  long_fall();
  doors(released);
  if (p_.passage_state == 3 && p_.exit_requested) return;
  levers(released);
  ladders(held);
  barriers();
  walls();
  floor_and_gravity();
  timers();
  update_balls();
}

// ---- Routes ----------------------------------------------------------------------------

namespace {

// Plays one route over a World and keeps the line being run, so each failure can name it.
struct Runner {
  const Level& level;
  World world;
  RouteResult result;
  int line_number = 0;
  std::string line;

  explicit Runner(const Level& l) : level(l), world(l) {}

  // Every failed check throws here, and play_route catches the throw, so the first failure ends
  // the route.
  [[noreturn]] void fail(const std::string& why) {
    throw std::runtime_error("route line " + std::to_string(line_number) + " \"" + line +
                             "\": " + why + " (" + world.describe() + ")");
  }

  // Runs after each frame. Death or a deadly fall fails the route, and an exit passage that has
  // reached phase 3 marks the level as left.
  void check_alive() {
    const Player& p = world.player();
    if (p.death_state != 0) fail("the player dies: " + world.death_cause());
    if (p.deadly_fall) fail("a fall of more than one frame: ladders no longer hold the player");
    if (p.exit_requested && p.passage_state == 3) result.exited = true;
  }

  void step(unsigned held) {
    world.frame(held);
    check_alive();
  }

  // Moves sideways to x and stops there, standing (or hanging at a ladder top). With a
  // take-off x, Space is held in the frame whose move reaches it (the jump test comes
  // after the move in a frame); with chain it stays held, so jumps follow each other.
  void move_to(bool right, bool run, int x, int takeoff = -1, bool chain = false) {
    const Player& p = world.player();
    // Moves stop only on cell boundaries, so no other target could be reached.
    if (x % 50 != 0) fail("a stand position is a multiple of 50");
    const int s = right ? (run ? 5 : 2) : (run ? -5 : -2);
    const unsigned arrow = (right ? k_right : k_left) | (run ? k_shift : 0u);
    bool took_off = takeoff < 0;
    int idle = 0;
    for (int n = 0; n < 20000; ++n) {
      if (p.scroll_x == x && world.stable()) return;
      const bool toward = right ? p.scroll_x < x : p.scroll_x > x;
      unsigned held = 0;
      // The arrow is let go in the frame whose move lands on x, so walk_run finds its keys up at
      // that boundary and stops. Walking right to 900, the arrow drops at 898.
      if (toward && !(p.moving() && p.scroll_x + s == x)) held |= arrow;
      // This is where the current frame's move will leave the player. Space goes into the frame
      // that reaches the take-off x, and with chain it stays in every later frame still heading
      // for x.
      const int predicted = (p.moving() || (held & arrow)) ? p.scroll_x + s : p.scroll_x;
      if (!took_off && predicted == takeoff) {
        held |= k_space;
        took_off = true;
      } else if (chain && took_off && toward) {
        held |= k_space;
      }
      const int before = p.scroll_x;
      step(held);
      // More than three stable, unmoving frames at the wrong x mean something such as a wall
      // stopped the player.
      idle = (p.scroll_x == before && world.stable()) ? idle + 1 : 0;
      if (idle > 3 && p.scroll_x != x)
        fail("stopped at scroll_x " + std::to_string(p.scroll_x) + " instead of " +
             std::to_string(x));
    }
    fail("did not reach scroll_x " + std::to_string(x));
  }

  // Holds Up or Down until y is reached with no climb step or grab under way, then lets go for one
  // frame to check the player stays. After 40 frames, a frame with no change and nothing under way
  // means the ladder has ended.
  void climb(bool up, int y) {
    const Player& p = world.player();
    for (int n = 0; n < 20000; ++n) {
      if (p.scroll_y == y && p.climb_up_step == 0 && p.climb_down_step == 0 &&
          p.ladder_state != 2) {
        step(0);  // the key is let go
        if (p.scroll_y != y) fail("does not stay at scroll_y " + std::to_string(y));
        return;
      }
      const int before = p.scroll_y;
      step(up ? k_up : k_down);
      if (n > 40 && p.scroll_y == before && p.climb_up_step == 0 && p.climb_down_step == 0 &&
          p.ladder_state != 2)
        fail(std::string("cannot climb ") + (up ? "up" : "down") + " further");
    }
    fail("did not reach scroll_y " + std::to_string(y));
  }

  // Actions fire on a key's release, so the key is held for one frame and let go in the next.
  void release(unsigned key) {
    step(key);
    step(0);
  }

  void door(int x, int y) {
    const Player& p = world.player();
    release(k_up);
    if (p.passage_state == 0) fail("no door opens here");
    // 5000 frames bounds the passage. Then the player must be at the given position and, after
    // three more frames, standing.
    for (int n = 0; n < 5000 && p.passage_state != 0; ++n) step(0);
    if (p.scroll_x != x || p.scroll_y != y)
      fail("the passage ends at (" + std::to_string(p.scroll_x) + ", " +
           std::to_string(p.scroll_y) + ")");
    for (int n = 0; n < 3; ++n) step(0);  // settles on the floor
    if (!world.standing()) fail("not standing after the passage");
  }

  void exit() {
    const Player& p = world.player();
    release(k_up);
    if (p.passage_state == 0 || !p.exit_requested) fail("the exit door does not open here");
    // check_alive sets exited once the exit passage reaches phase 3.
    for (int n = 0; n < 200 && !result.exited; ++n) step(0);
    if (!result.exited) fail("the exit passage does not end the level");
  }

  void lever(int id) {
    const Player& p = world.player();
    step(k_return);
    world.frame(0);  // the release frame starts the pull
    // The id is read just after the pull starts, since it is cleared when the pull ends 25 frames
    // later, well within the 40 frames waited below.
    if (p.lever_anim_id != id) fail("lever " + std::to_string(id) + " is not pulled here");
    check_alive();
    for (int n = 0; n < 40 && p.lever_anim_active; ++n) step(0);
  }

  void wait_frames(int n) {
    for (int i = 0; i < n; ++i) step(0);
  }

  void crouch_toggle(bool down) {
    const Player& p = world.player();
    if ((p.crouch_state == 1) == down) fail(down ? "already crouched" : "not crouched");
    release(k_ctrl);
    // 100 frames covers the 35 a crouch or rise takes.
    for (int i = 0; i < 100 && p.crouch_state != (down ? 1 : 0); ++i) step(0);
    if (p.crouch_state != (down ? 1 : 0)) fail("the crouch does not finish");
  }

  // Angles grow without bound, so each is reduced to [0, 2π) before the half-open window [from,
  // to) is tested.
  void wait_swing(int k, double from, double to) {
    for (int i = 0; i < 5000; ++i) {
      const double a = std::fmod(static_cast<double>(world.ball_angle(k)), 2 * M_PI);
      if (a >= from && a < to) return;
      step(0);
    }
    fail("ball angle " + std::to_string(k) + " never comes into the window");
  }

  // Waits up to 100000 frames. An unknown name throws from World::variable.
  void wait_for(const std::string& var, int value) {
    for (int i = 0; i < 100000; ++i) {
      if (world.variable(var) == value) return;
      step(0);
    }
    fail("waited in vain for " + var);
  }

  // Text after '#' is ignored. Blank lines count only toward line_number, while result.steps
  // counts command lines. The first command must be start at the level's exact start; it runs one
  // frame, after which the player must be standing. ROUTE_TRACE prints each line with the state
  // after it.
  void play(const std::string& text) {
    std::istringstream in(text);
    bool started = false;
    const bool trace = std::getenv("ROUTE_TRACE") != nullptr;
    while (std::getline(in, line)) {
      ++line_number;
      std::string body = line.substr(0, line.find('#'));
      std::istringstream words(body);
      std::string cmd;
      if (!(words >> cmd)) continue;
      ++result.steps;
      std::vector<std::string> a;
      for (std::string w; words >> w;) a.push_back(w);
      auto num = [&](size_t i) {
        if (i >= a.size()) fail("missing value");
        try {
          return std::stoi(a[i]);
        } catch (const std::exception&) {
          fail("not a number: " + a[i]);
        }
      };
      auto dir = [&](size_t i) {
        if (i >= a.size() || (a[i] != "right" && a[i] != "left")) fail("right or left expected");
        return a[i] == "right";
      };
      if (cmd == "start") {
        if (num(0) != level.start_x || num(1) != level.start_y || dir(2) != level.start_facing_right)
          fail("not the level's start position");
        started = true;
        step(0);
        if (!world.standing()) fail("the start position is not a floor");
        continue;
      }
      if (!started) fail("the route must begin with start");
      if (cmd == "walk" || cmd == "run") {
        move_to(dir(0), cmd == "run", num(1));
      } else if (cmd == "jump") {
        // The syntax is jump right|left run|walk <takeoff> <x> [chain]: a[2] is the take-off x and
        // a[3] is the stand x.
        if (a.size() < 4 || (a[1] != "run" && a[1] != "walk")) fail("jump right|left run|walk <takeoff> <x>");
        const bool chain = a.size() > 4 && a[4] == "chain";
        move_to(dir(0), a[1] == "run", num(3), num(2), chain);
      } else if (cmd == "climb") {
        if (a.empty() || (a[0] != "up" && a[0] != "down")) fail("climb up|down <y>");
        climb(a[0] == "up", num(1));
      } else if (cmd == "door") {
        door(num(0), num(1));
      } else if (cmd == "exit") {
        exit();
      } else if (cmd == "lever") {
        lever(num(0));
      } else if (cmd == "crouch" || cmd == "rise") {
        crouch_toggle(cmd == "crouch");
      } else if (cmd == "swing") {
        if (a.size() != 3) fail("swing <k> <from> <to>");
        wait_swing(num(0), std::stod(a[1]), std::stod(a[2]));
      } else if (cmd == "wait") {
        // One value waits that many frames; a name and a value wait until that flag holds the
        // value.
        if (a.size() == 1) wait_frames(num(0));
        else wait_for(a.at(0), num(1));
      } else {
        fail("unknown step " + cmd);
      }
      if (trace) std::fprintf(stderr, "%3d %-40s %s\n", line_number, body.c_str(), world.describe().c_str());
    }
  }
};

}  // namespace

// Any exception, from a failed check, a bad number or an unreadable file, gives ok = false with
// its message. The frame count and final position are filled in either way.
RouteResult play_route(const Level& level, const std::string& route_text) {
  Runner r(level);
  try {
    r.play(route_text);
  } catch (const std::exception& e) {
    r.result.ok = false;
    r.result.message = e.what();
  }
  r.result.frames = r.world.frames();
  r.result.final_x = r.world.player().scroll_x;
  r.result.final_y = r.world.player().scroll_y;
  return r.result;
}

// Reads the whole file as bytes from a path relative to MORVASK_SOURCE_DIR, and throws if it
// cannot be opened.
std::string read_source_file(const std::string& relative_path) {
  const std::string path = std::string(MORVASK_SOURCE_DIR) + "/" + relative_path;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Keeps one string per line with any trailing '\r' removed, so a file with CRLF endings gives the
// same rows. Row r is grid row r in cell_at.
Grid read_grid(const std::string& relative_path) {
  std::istringstream in(read_source_file(relative_path));
  Grid g;
  for (std::string row; std::getline(in, row);) {
    if (!row.empty() && row.back() == '\r') row.pop_back();
    g.push_back(row);
  }
  return g;
}

}  // namespace route
