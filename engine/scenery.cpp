#include "engine/scenery.h"

#include <charconv>
#include <stdexcept>

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

[[noreturn]] void bad_list(std::string_view text, const char* why) {
  throw std::invalid_argument("value list \"" + std::string(text) + "\": " + why);
}

int32_t parse_number(std::string_view whole, std::string_view s) {
  s = trim(s);
  int32_t value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty())
    bad_list(whole, "not a number");
  return value;
}

void append_piece(std::string_view whole, std::string_view piece, std::vector<int32_t>& out) {
  piece = trim(piece);
  if (piece.empty()) bad_list(whole, "empty value");
  int32_t from = 0, to = 0, step = 100;
  if (auto dots = piece.find(".."); dots != std::string_view::npos) {
    from = parse_number(whole, piece.substr(0, dots));
    std::string_view rest = piece.substr(dots + 2);
    if (auto st = rest.find("step"); st != std::string_view::npos) {
      to = parse_number(whole, rest.substr(0, st));
      step = parse_number(whole, rest.substr(st + 4));
    } else {
      to = parse_number(whole, rest);
    }
  } else if (auto dash = piece.find('-', 1); dash != std::string_view::npos) {
    from = parse_number(whole, piece.substr(0, dash));
    std::string_view rest = piece.substr(dash + 1);
    auto slash = rest.find('/');
    if (slash == std::string_view::npos) bad_list(whole, "a-b range without /step");
    to = parse_number(whole, rest.substr(0, slash));
    step = parse_number(whole, rest.substr(slash + 1));
  } else {
    out.push_back(parse_number(whole, piece));
    return;
  }
  if (step <= 0 || to < from || (to - from) % step != 0)
    bad_list(whole, "range end not reached by its step");
  for (int32_t v = from; v <= to; v += step) out.push_back(v);
}

std::string run_name(const SceneryRun& run) { return "run at item " + std::to_string(run.item); }

const int32_t* bind_one(const VariableBinder& bind, const VarRef& ref, const SceneryRun& run) {
  int32_t* p = bind(ref.name, ref.index);
  if (!p)
    throw std::invalid_argument(run_name(run) + ": unknown variable " + ref.name +
                                (ref.index == VarRef::no_index
                                     ? std::string()
                                     : "[" + std::to_string(ref.index) + "]"));
  return p;
}

}  // namespace

bool SceneryItem::door_open() const {
  if (flag_count <= 0) return false;
  for (int32_t i = 0; i < flag_count; ++i)
    if (!flags[i] || *flags[i] != 1) return false;
  return true;
}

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

std::vector<int32_t> parse_run_values(std::string_view text) {
  std::vector<int32_t> out;
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    append_piece(text, text.substr(start, comma == std::string_view::npos ? text.npos
                                                                           : comma - start),
                 out);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

std::vector<std::pair<int32_t, int32_t>> run_part_positions(const RunPart& part) {
  const std::vector<int32_t> xs = parse_run_values(part.xs);
  const std::vector<int32_t> ys = parse_run_values(part.ys);
  std::vector<std::pair<int32_t, int32_t>> out;
  out.reserve(xs.size() * ys.size());
  const bool several = xs.size() > 1 && ys.size() > 1;
  if (several && part.order == RunOrder::single)
    throw std::invalid_argument(std::string("grid ") + part.xs + " x " + part.ys +
                                " needs rows or columns");
  if (part.order == RunOrder::columns) {
    for (int32_t x : xs)
      for (int32_t y : ys) out.emplace_back(x, y);
  } else {
    for (int32_t y : ys)
      for (int32_t x : xs) out.emplace_back(x, y);
  }
  return out;
}

std::vector<SceneryItem> expand_scenery(const std::vector<SceneryRun>& runs,
                                        const VariableBinder& bind) {
  std::vector<SceneryItem> items;
  for (const SceneryRun& run : runs) {
    if (run.item != static_cast<int32_t>(items.size()) + 1)
      throw std::invalid_argument(run_name(run) + ": expected to start at item " +
                                  std::to_string(items.size() + 1));
    if (run.parts.empty()) throw std::invalid_argument(run_name(run) + ": no positions");

    SceneryItem proto;
    proto.kind = run.look.kind;
    proto.picture = run.look.picture;
    proto.closed_picture = run.look.closed_picture;
    proto.mode = run.mode;
    if (run.look.kind == SceneryKind::door) {
      proto.flag_refs = run.look.flags;
      for (const VarRef& ref : run.look.flags) {
        if (ref.empty()) break;
        if (bind) proto.flags[proto.flag_count] = bind_one(bind, ref, run);
        ++proto.flag_count;
      }
      if (proto.flag_count == 0)
        throw std::invalid_argument(run_name(run) + ": door without a flag");
    }
    if (run.look.kind == SceneryKind::lever && run.mode != DrawMode::keyed)
      throw std::invalid_argument(run_name(run) + ": lever items are keyed");
    if (run.look.kind == SceneryKind::clock && bind) {
      proto.minutes = bind_one(bind, VarRef{"countdown_minutes"}, run);
      proto.seconds = bind_one(bind, VarRef{"countdown_seconds"}, run);
    }

    for (const RunPart& part : run.parts) {
      std::vector<std::pair<int32_t, int32_t>> positions;
      try {
        positions = run_part_positions(part);
      } catch (const std::invalid_argument& e) {
        throw std::invalid_argument(run_name(run) + ": " + e.what());
      }
      for (auto [x, y] : positions) {
        SceneryItem item = proto;
        item.x = x;
        item.y = y;
        items.push_back(item);
      }
    }
    const int32_t made = static_cast<int32_t>(items.size()) - (run.item - 1);
    if (made != run.count)
      throw std::invalid_argument(run_name(run) + ": " + std::to_string(made) +
                                  " items, expected " + std::to_string(run.count));
  }
  return items;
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

void bind_lighting(std::vector<LightingItem>& items, const VariableBinder& bind,
                   const TextBinder& bind_text) {
  for (LightingItem& item : items) {
    if (auto* t = std::get_if<Ticker>(&item)) {
      t->text = bind_text ? bind_text(t->text_name) : nullptr;
      t->pos = bind ? bind(t->pos_name, VarRef::no_index) : nullptr;
      t->tick = bind ? bind(t->tick_name, VarRef::no_index) : nullptr;
      if (!t->text || !t->pos || !t->tick)
        throw std::invalid_argument(std::string("ticker ") +
                                    (t->text_name ? t->text_name : "?") +
                                    ": unknown variable");
    } else if (auto* s = std::get_if<StatusLight>(&item)) {
      s->value = bind ? bind(s->flag.name, s->flag.index) : nullptr;
      if (!s->value)
        throw std::invalid_argument(std::string("status light: unknown variable ") +
                                    (s->flag.name ? s->flag.name : "?"));
    }
  }
}
