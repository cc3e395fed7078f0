// preview: renders a whole level at a quarter of its size into a PNG: every scenery item
// from the data folder's pictures (keyed pictures with their key colour transparent; doors
// closed, levers at rest, clocks at 00), the grid map over it (solid cells red, ladder
// cells green, translucent) and optionally the stands of a route.
//
//   preview <level> <data folder> <grid map> <picture_reading.md> <out.png> [route file]
#include <cairo.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "levels/worlds.h"
#include "tools/gridgen/reading.h"

namespace {

using namespace worldtools;

constexpr double kScale = 0.25;

struct Key {
  bool keyed = false;
  uint32_t rgb = 0;  // 0xRRGGBB
};

// Key colours of the catalogue: "keyed RGB(r,g,b)" in a row's third column, else black.
std::map<int, uint32_t> catalogue_keys(const std::string& data) {
  std::map<int, uint32_t> keys;
  std::ifstream in(data + "/CATALOG.md");
  const std::regex row(R"(^\|\s*(\d+)(?:-(\d+))?\s*\|[^|]*\|\s*keyed RGB\((\d+),\s*(\d+),\s*(\d+)\))");
  std::smatch m;
  for (std::string line; std::getline(in, line);)
    if (std::regex_search(line, m, row)) {
      const int a = std::stoi(m[1]), b = m[2].matched ? std::stoi(m[2]) : a;
      const uint32_t rgb = (std::stoul(m[3]) << 16) | (std::stoul(m[4]) << 8) | std::stoul(m[5]);
      for (int n = a; n <= b; ++n) keys[n] = rgb;
    }
  return keys;
}

class Pictures {
 public:
  Pictures(std::string data) : data_(std::move(data)), keys_(catalogue_keys(data_)) {}
  ~Pictures() {
    for (auto& [k, s] : cache_)
      if (s) cairo_surface_destroy(s);
  }
  // The picture as an ARGB surface (key colour transparent when keyed), or nullptr.
  cairo_surface_t* get(int n, bool keyed) {
    const auto id = std::make_pair(n, keyed);
    if (auto it = cache_.find(id); it != cache_.end()) return it->second;
    const std::string path = data_ + "/Grafiken/" + std::to_string(n) + ".png";
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    cairo_surface_t* out = nullptr;
    if (cairo_surface_status(png) == CAIRO_STATUS_SUCCESS) {
      const int w = cairo_image_surface_get_width(png), h = cairo_image_surface_get_height(png);
      out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
      cairo_t* cr = cairo_create(out);
      cairo_set_source_surface(cr, png, 0, 0);
      cairo_paint(cr);
      cairo_destroy(cr);
      if (keyed) {
        const uint32_t key = keys_.count(n) ? keys_[n] : 0;
        cairo_surface_flush(out);
        unsigned char* px = cairo_image_surface_get_data(out);
        const int stride = cairo_image_surface_get_stride(out);
        for (int y = 0; y < h; ++y) {
          auto* rowp = reinterpret_cast<uint32_t*>(px + y * stride);
          for (int x = 0; x < w; ++x)
            if ((rowp[x] & 0xFFFFFF) == key && (rowp[x] >> 24) == 0xFF) rowp[x] = 0;
        }
        cairo_surface_mark_dirty(out);
      }
    }
    cairo_surface_destroy(png);
    cache_[id] = out;
    return out;
  }

 private:
  std::string data_;
  std::map<int, uint32_t> keys_;
  std::map<std::pair<int, bool>, cairo_surface_t*> cache_;
};

int picture_of(const SceneryItem& item, int slot) {
  switch (item.kind) {
    case SceneryKind::fixed: return item.picture;
    case SceneryKind::door: return item.closed_picture;
    case SceneryKind::lever: return item.picture >= 101 ? 199 : 403;
    case SceneryKind::clock: return slot == 0 ? 136 : 136;
  }
  return 0;
}

void draw_item(cairo_t* cr, Pictures& pics, const ReadingTable& reading, int level, int n, int x, int y,
               bool keyed) {
  cairo_surface_t* s = pics.get(n, keyed);
  cairo_save(cr);
  cairo_translate(cr, x * kScale, y * kScale);
  cairo_scale(cr, kScale, kScale);
  if (s) {
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
  } else {  // a missing picture: its box from the reading, in magenta
    const PictureReading* r = reading.find(level, n);
    cairo_rectangle(cr, 0, 0, r ? r->width : 50, r ? r->height : 50);
    cairo_set_source_rgba(cr, 1, 0, 1, 0.6);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6 && argc != 7) {
    std::fprintf(stderr, "usage: preview <level> <data folder> <grid map> <picture_reading.md> <out.png> [route]\n");
    return 2;
  }
  try {
    const int level = std::stoi(argv[1]);
    const std::vector<SceneryRun>* runs = level_scenery_runs(level);
    if (!runs) throw std::runtime_error("level " + std::to_string(level) + " has no world");
    const Checked<std::vector<SceneryItem>> expanded = expand_scenery(*runs);
    if (!expanded.ok()) throw std::runtime_error("level " + std::to_string(level) + ": " + expanded.error);
    const std::vector<SceneryItem>& items = expanded.value;
    const GridMap grid = read_grid_map(argv[3]);
    const ReadingTable reading = load_reading(argv[4]);
    Pictures pics(argv[2]);

    const int w = static_cast<int>(kGridColumns * kCell * kScale), h = static_cast<int>(kGridRows * kCell * kScale);
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(out);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    for (const SceneryItem& it : items) {
      const bool keyed = it.mode == DrawMode::keyed;
      draw_item(cr, pics, reading, level, picture_of(it, 0), it.x, it.y, keyed);
      if (it.kind == SceneryKind::clock) draw_item(cr, pics, reading, level, picture_of(it, 1), it.x + 30, it.y, false);
    }
    // The grid: solid cells red, ladder cells green, the fourth kind blue.
    const double c = kCell * kScale;
    for (int r = 0; r < kGridRows; ++r)
      for (int col = 0; col < kGridColumns; ++col) {
        const char ch = grid[r][col];
        if (ch == '.') continue;
        if (ch == '#') cairo_set_source_rgba(cr, 1, 0.15, 0.1, 0.35);
        else if (ch == 'H') cairo_set_source_rgba(cr, 0.1, 1, 0.2, 0.55);
        else cairo_set_source_rgba(cr, 0.2, 0.4, 1, 0.5);
        cairo_rectangle(cr, col * c, r * c, c, c);
        cairo_fill(cr);
      }
    // Cell lines every 100 px, faint.
    cairo_set_source_rgba(cr, 1, 1, 1, 0.08);
    cairo_set_line_width(cr, 1);
    for (int x = 0; x <= kGridColumns * kCell; x += 100) {
      cairo_move_to(cr, x * kScale + 0.5, 0);
      cairo_line_to(cr, x * kScale + 0.5, h);
    }
    for (int y = 0; y <= kGridRows * kCell; y += 100) {
      cairo_move_to(cr, 0, y * kScale + 0.5);
      cairo_line_to(cr, w, y * kScale + 0.5);
    }
    cairo_stroke(cr);
    // The stands of a route: a yellow mark at the body column's feet for each position
    // named by a step (walk, run, jump to x on the current storey; climb to y; door).
    if (argc == 7) {
      std::ifstream in(argv[6]);
      int x = 0, y = 0;
      cairo_set_source_rgba(cr, 1, 0.9, 0, 0.9);
      for (std::string line; std::getline(in, line);) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string cmd, a, b, c2, d;
        if (!(words >> cmd)) continue;
        words >> a >> b >> c2 >> d;
        if (cmd == "start" || cmd == "door") { x = std::stoi(a); y = std::stoi(b); }
        else if (cmd == "walk" || cmd == "run") x = std::stoi(b);
        else if (cmd == "jump") x = std::stoi(d);
        else if (cmd == "climb") y = std::stoi(b);
        else continue;
        cairo_rectangle(cr, (x + 350) * kScale, (y + 370) * kScale, 50 * kScale, 3);
        cairo_fill(cr);
      }
    }
    cairo_destroy(cr);
    const cairo_status_t st = cairo_surface_write_to_png(out, argv[5]);
    cairo_surface_destroy(out);
    if (st != CAIRO_STATUS_SUCCESS) throw std::runtime_error(std::string("cannot write ") + argv[5]);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "preview: %s\n", e.what());
    return 1;
  }
}
