/*
 * Turns a level's scenery runs into plain item lists and binds lighting to level variables.
 * parse_run_values cuts a value list at commas and append_piece reads each piece as one number, an
 * "a..b" range with an optional step, or an "a-b/s" range; run_part_positions crosses a part's x
 * and y lists in row or column order; expand_scenery checks each run's numbering and count, binds
 * door flags and clock variables through the binder, and copies one prototype item to every
 * position. Each step answers the first fault it finds as text.
 */
#include "engine/scenery.h"

#include <charconv>

namespace {

// Only spaces and tabs are trimmed.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string bad_list(std::string_view text, const char* why) {
  return "value list \"" + std::string(text) + "\": " + why;
}

// Reads one number of the list `whole`; false (and the error) when s is none.
bool parse_number(std::string_view whole, std::string_view s, int32_t& value, std::string& error) {
  s = trim(s);
  // A value outside the int32_t range also fails from_chars and is reported as not a number.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // The whole trimmed text must be read: "12x" and an empty piece both fail.
  if (ec == std::errc() && end == s.data() + s.size() && !s.empty()) return true;
  error = bad_list(whole, "not a number");
  return false;
}

// Appends the values of one comma-separated piece of the list `whole`; answers the
// error, "" when the piece is good.
std::string append_piece(std::string_view whole, std::string_view piece,
                         std::vector<int32_t>& out) {
  piece = trim(piece);
  if (piece.empty()) return bad_list(whole, "empty value");
  // The default step makes "500..900" give 500, 600, 700, 800, 900.
  int32_t from = 0, to = 0, step = 100;
  std::string error;
  // ".." is looked for first, so "-100..200" is a range from -100.
  if (auto dots = piece.find(".."); dots != std::string_view::npos) {
    if (!parse_number(whole, piece.substr(0, dots), from, error)) return error;
    std::string_view rest = piece.substr(dots + 2);
    // In "500..6500 step 1000" the end is "6500 " and the step " 1000"; parse_number trims both.
    if (auto st = rest.find("step"); st != std::string_view::npos) {
      if (!parse_number(whole, rest.substr(0, st), to, error) ||
          !parse_number(whole, rest.substr(st + 4), step, error))
        return error;
    } else if (!parse_number(whole, rest, to, error)) {
      return error;
    }
  } else if (auto dash = piece.find('-', 1); dash != std::string_view::npos) {
    // The dash search starts at index 1, so a single negative number such as "-50" is not read as
    // a range; "500-6000/100" gives from 500, to 6000, step 100.
    if (!parse_number(whole, piece.substr(0, dash), from, error)) return error;
    std::string_view rest = piece.substr(dash + 1);
    auto slash = rest.find('/');
    if (slash == std::string_view::npos) return bad_list(whole, "a-b range without /step");
    if (!parse_number(whole, rest.substr(0, slash), to, error) ||
        !parse_number(whole, rest.substr(slash + 1), step, error))
      return error;
  } else {
    int32_t value = 0;
    if (!parse_number(whole, piece, value, error)) return error;
    out.push_back(value);
    return "";
  }
  // A zero or negative step, a reversed range, or an end off the step is refused: "500..950" fails
  // since 450 % 100 is 50.
  if (step <= 0 || to < from || (to - from) % step != 0)
    return bad_list(whole, "range end not reached by its step");
  for (int32_t v = from; v <= to; v += step) out.push_back(v);
  return "";
}

std::string run_name(const SceneryRun& run) { return "run at item " + std::to_string(run.item); }

// Binds one variable; null (and the error) when the binder does not know it.
const int32_t* bind_one(const VariableBinder& bind, const VarRef& ref, std::string& error) {
  // The error names the index when one is given, as "unknown variable door_usable[11]".
  int32_t* p = bind(ref.name, ref.index);
  if (!p) {
    error = std::string("unknown variable ") + ref.name;
    if (ref.index != VarRef::no_index) error.append("[").append(std::to_string(ref.index)).append("]");
  }
  return p;
}

}  // namespace

// A door with no flags, an unbound flag or any flag other than 1 shows closed.
bool SceneryItem::door_open() const {
  if (flag_count <= 0) return false;
  for (int32_t i = 0; i < flag_count; ++i)
    if (!flags[i] || *flags[i] != 1) return false;
  return true;
}

// Every kind but a door answers picture, which for a lever is its lever_id.
int32_t SceneryItem::current_picture() const {
  if (kind == SceneryKind::door) return door_open() ? picture : closed_picture;
  return picture;
}

SceneryLook fixed_picture(int32_t picture) {
  SceneryLook l;
  l.kind = SceneryKind::fixed;
  l.picture = picture;
  return l;
}

// The other three entries stay empty, so expansion binds only this flag.
SceneryLook door_look(int32_t open_picture, int32_t closed_picture, VarRef flag) {
  return door_look(open_picture, closed_picture, std::array<VarRef, 4>{flag, {}, {}, {}});
}

SceneryLook door_look(int32_t open_picture, int32_t closed_picture,
                      std::array<VarRef, 4> flags) {
  SceneryLook l;
  l.kind = SceneryKind::door;
  l.picture = open_picture;
  l.closed_picture = closed_picture;
  l.flags = flags;
  return l;
}

SceneryLook lever_look(int32_t lever_id) {
  SceneryLook l;
  l.kind = SceneryKind::lever;
  l.picture = lever_id;
  return l;
}

SceneryLook clock_look() {
  SceneryLook l;
  l.kind = SceneryKind::clock;
  return l;
}

// "1000..1200, 1500" gives 1000, 1100, 1200, 1500; an empty text or a trailing comma yields an
// empty piece and so an error.
Checked<std::vector<int32_t>> parse_run_values(std::string_view text) {
  Checked<std::vector<int32_t>> out;
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    out.error = append_piece(
        text, text.substr(start, comma == std::string_view::npos ? text.npos : comma - start),
        out.value);
    if (!out.ok()) return out;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

Checked<std::vector<std::pair<int32_t, int32_t>>> run_part_positions(const RunPart& part) {
  Checked<std::vector<std::pair<int32_t, int32_t>>> out;
  const Checked<std::vector<int32_t>> xs = parse_run_values(part.xs);
  const Checked<std::vector<int32_t>> ys = parse_run_values(part.ys);
  // A fault in the x list is reported before one in the y list.
  out.error = !xs.ok() ? xs.error : ys.error;
  if (!out.ok()) return out;
  // A grid with one row or one column accepts any order, single included.
  const bool several = xs.value.size() > 1 && ys.value.size() > 1;
  if (several && part.order == RunOrder::single) {
    out.error = std::string("grid ") + part.xs + " x " + part.ys + " needs rows or columns";
    return out;
  }
  out.value.reserve(xs.value.size() * ys.value.size());
  // columns walks x outermost; rows and single walk y outermost, so "500..600" by "100" gives
  // (500,100), (600,100).
  if (part.order == RunOrder::columns) {
    for (int32_t x : xs.value)
      for (int32_t y : ys.value) out.value.emplace_back(x, y);
  } else {
    for (int32_t y : ys.value)
      for (int32_t x : xs.value) out.value.emplace_back(x, y);
  }
  return out;
}

Checked<std::vector<SceneryItem>> expand_scenery(const std::vector<SceneryRun>& runs,
                                                 const VariableBinder& bind) {
  Checked<std::vector<SceneryItem>> out;
  std::vector<SceneryItem>& items = out.value;
  // The list is emptied so that no partial expansion is answered.
  auto fail = [&out](const SceneryRun& run, const std::string& why) {
    out.value.clear();
    out.error = run_name(run) + ": " + why;
    return out;
  };
  for (const SceneryRun& run : runs) {
    // A run at item 1 with count 3 must be followed by a run at item 4.
    if (run.item != static_cast<int32_t>(items.size()) + 1)
      return fail(run, "expected to start at item " + std::to_string(items.size() + 1));
    if (run.parts.empty()) return fail(run, "no positions");

    SceneryItem proto;
    proto.kind = run.look.kind;
    proto.picture = run.look.picture;
    proto.closed_picture = run.look.closed_picture;
    proto.mode = run.mode;
    std::string error;
    if (run.look.kind == SceneryKind::door) {
      proto.flag_refs = run.look.flags;
      // Flags are read in order up to the first empty entry; later entries are ignored. Each is
      // counted even without a binder, so then only flag_refs name them.
      for (const VarRef& ref : run.look.flags) {
        if (ref.empty()) break;
        if (bind) {
          proto.flags[proto.flag_count] = bind_one(bind, ref, error);
          if (!proto.flags[proto.flag_count]) return fail(run, error);
        }
        ++proto.flag_count;
      }
      if (proto.flag_count == 0) return fail(run, "door without a flag");
    }
    // A lever run drawn opaque is refused.
    if (run.look.kind == SceneryKind::lever && run.mode != DrawMode::keyed)
      return fail(run, "lever items are keyed");
    if (run.look.kind == SceneryKind::clock && bind) {
      proto.minutes = bind_one(bind, VarRef{"countdown_minutes"}, error);
      // When minutes is unknown, seconds stays null and the test below reports the minutes error.
      if (proto.minutes) proto.seconds = bind_one(bind, VarRef{"countdown_seconds"}, error);
      if (!proto.seconds) return fail(run, error);
    }

    for (const RunPart& part : run.parts) {
      const Checked<std::vector<std::pair<int32_t, int32_t>>> positions = run_part_positions(part);
      if (!positions.ok()) return fail(run, positions.error);
      for (auto [x, y] : positions.value) {
        SceneryItem item = proto;
        item.x = x;
        item.y = y;
        items.push_back(item);
      }
    }
    // A run at item 4 that brings the list from 3 to 6 items made 3.
    const int32_t made = static_cast<int32_t>(items.size()) - (run.item - 1);
    if (made != run.count)
      return fail(run, std::to_string(made) + " items, expected " + std::to_string(run.count));
  }
  return out;
}

SceneryCounts count_scenery(const std::vector<SceneryItem>& items) {
  SceneryCounts c;
  for (const SceneryItem& item : items) {
    switch (item.kind) {
      case SceneryKind::fixed:
        (item.mode == DrawMode::keyed ? c.fixed_keyed : c.fixed_opaque) += 1;
        break;
      case SceneryKind::door: ++c.door; break;
      case SceneryKind::lever: ++c.lever; break;
      case SceneryKind::clock: ++c.clock; break;
    }
  }
  return c;
}

std::string bind_lighting(std::vector<LightingItem>& items, const VariableBinder& bind,
                          const TextBinder& bind_text) {
  for (LightingItem& item : items) {
    if (auto* t = std::get_if<Ticker>(&item)) {
      // Without a binder the pointer stays null, which is reported as unknown.
      t->text = bind_text ? bind_text(t->text_name) : nullptr;
      t->pos = bind ? bind(t->pos_name, VarRef::no_index) : nullptr;
      t->tick = bind ? bind(t->tick_name, VarRef::no_index) : nullptr;
      if (!t->text || !t->pos || !t->tick)
        return std::string("ticker ") + (t->text_name ? t->text_name : "?") + ": unknown variable";
    } else if (auto* s = std::get_if<StatusLight>(&item)) {
      s->value = bind ? bind(s->flag.name, s->flag.index) : nullptr;
      if (!s->value)
        return std::string("status light: unknown variable ") + (s->flag.name ? s->flag.name : "?");
    }
  }
  // Lamp rows and alarm lamps read no variables and need no binding; a fault stops at its item,
  // leaving earlier items bound.
  return "";
}
