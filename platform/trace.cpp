// The trace-field registry and the JSON line of one frame.
#include "platform/trace.h"

#include <cmath>
#include <cstdio>

#include "platform/internal.h"

namespace plat {

namespace {
// One registered value: a pointer into the game's own storage, read again each time a line is
// written, so the variable must outlive its registration; count is the element count for the array
// kinds and 1 otherwise.
struct Field {
  enum Kind { Int, IntArray, Float, FloatArray, Str } kind;
  std::string name;
  const void* ptr;
  int count;
};
// Kept in registration order, which is the order of the keys in every JSON line.
std::vector<Field> fields;
std::string screen_name = "startup";
int screen_level = 0;

// A null pointer is ignored; a name already present is overwritten in place, so it keeps its
// original position in the output.
void add(Field f) {
  if (!f.ptr) return;
  for (Field& old : fields) {
    if (old.name == f.name) {
      old = std::move(f);
      return;
    }
  }
  fields.push_back(std::move(f));
}

void put_string(std::string& out, const std::string& latin1) {
  out.push_back('"');
  for (char ch : latin1_to_utf8(latin1)) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(ch);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out.push_back(ch);
    }
  }
  out.push_back('"');
}

// JSON has no NaN or infinity, so those become null; nine significant digits let a float read back
// as the same value.
void put_float(std::string& out, float v) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
  out += buf;
}

void put_value(std::string& out, const Field& f) {
  switch (f.kind) {
    case Field::Int:
      out += std::to_string(*static_cast<const int32_t*>(f.ptr));
      break;
    case Field::Float:
      put_float(out, *static_cast<const float*>(f.ptr));
      break;
    case Field::Str:
      put_string(out, *static_cast<const std::string*>(f.ptr));
      break;
    // Reads count consecutive elements from ptr; a count of 0 gives [].
    case Field::IntArray:
    case Field::FloatArray:
      out.push_back('[');
      for (int i = 0; i < f.count; ++i) {
        if (i) out.push_back(',');
        if (f.kind == Field::IntArray) out += std::to_string(static_cast<const int32_t*>(f.ptr)[i]);
        else put_float(out, static_cast<const float*>(f.ptr)[i]);
      }
      out.push_back(']');
      break;
  }
}

// An empty filter lets every name through.
bool wanted(const std::vector<std::string>& only, const std::string& name) {
  if (only.empty()) return true;
  for (const std::string& n : only)
    if (n == name) return true;
  return false;
}
}  // namespace

// frame and screen are always written; level, each field and sounds only when the filter lets
// their names through. Example: only = {"hp"} with fields hp and x gives
// {"frame":5,"screen":"play","hp":3}.
std::string trace_line(int64_t frame, const std::vector<std::string>& only,
                       const std::vector<std::string>& sounds) {
  std::string out = "{\"frame\":" + std::to_string(frame) + ",\"screen\":";
  put_string(out, screen_name);
  if (wanted(only, "level")) out += ",\"level\":" + std::to_string(screen_level);
  for (const Field& f : fields) {
    if (!wanted(only, f.name)) continue;
    out += ",";
    put_string(out, f.name);
    out += ":";
    put_value(out, f);
  }
  if (wanted(only, "sounds")) {
    out += ",\"sounds\":[";
    for (size_t i = 0; i < sounds.size(); ++i) {
      if (i) out.push_back(',');
      put_string(out, sounds[i]);
    }
    out += "]";
  }
  out += "}";
  return out;
}

void reset_trace_screen() {
  screen_name = "startup";
  screen_level = 0;
}

}  // namespace plat

using plat::Field;

void trace_int(const char* name, const int32_t* value) {
  plat::add({Field::Int, name, value, 1});
}
void trace_int_array(const char* name, const int32_t* values, int count) {
  plat::add({Field::IntArray, name, values, count});
}
void trace_float(const char* name, const float* value) {
  plat::add({Field::Float, name, value, 1});
}
void trace_float_array(const char* name, const float* values, int count) {
  plat::add({Field::FloatArray, name, values, count});
}
void trace_text(const char* name, const std::string* value) {
  plat::add({Field::Str, name, value, 1});
}
// A null screen name is stored as an empty string.
void trace_screen(const char* screen, int level) {
  plat::screen_name = screen ? screen : "";
  plat::screen_level = level;
}

namespace driver {

const std::string& screen_name() { return plat::screen_name; }
int screen_level() { return plat::screen_level; }

// Removes every field whose name starts with prefix; an empty prefix removes all.
void forget_trace_fields(const std::string& prefix) {
  std::erase_if(plat::fields,
                [&](const Field& f) { return f.name.compare(0, prefix.size(), prefix) == 0; });
}

}  // namespace driver
