/*
 * Builds per-picture opacity masks from the shipped PNGs with cairo and answers whether two
 * pictures, placed at given positions, share an opaque pixel. mask() loads each picture once into
 * a mutex-guarded cache, and the overlap test intersects the two bounding boxes and checks both
 * masks pixel by pixel inside that box.
 */
#include "sprite_masks.h"

#include <cairo.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct Mask {
  int w = 0, h = 0;
  std::vector<unsigned char> opaque;
  bool at(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && opaque[y * w + x]; }
};

const Mask& mask(int n) {
  static std::mutex lock;
  static std::map<int, Mask> cache;
  std::lock_guard<std::mutex> guard(lock);
  if (auto it = cache.find(n); it != cache.end()) return it->second;
  Mask m;
  const std::string path = std::string(MORVASK_DATA_DIR) + "/Grafiken/" + std::to_string(n) + ".png";
  cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(png) == CAIRO_STATUS_SUCCESS) {
    m.w = cairo_image_surface_get_width(png);
    m.h = cairo_image_surface_get_height(png);
    cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, m.w, m.h);
    cairo_t* cr = cairo_create(argb);
    cairo_set_source_surface(cr, png, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(argb);
    // A pixel counts as opaque only with full alpha and a colour other than this key, so partly
    // transparent edge pixels never hit.
    const uint32_t key = (n >= 101 && n <= 119) ? 0xF8B1F8u : 0u;
    m.opaque.resize(static_cast<size_t>(m.w) * m.h);
    for (int y = 0; y < m.h; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(argb) +
                                                          y * cairo_image_surface_get_stride(argb));
      for (int x = 0; x < m.w; ++x)
        m.opaque[y * m.w + x] = (row[x] >> 24) == 0xFF && (row[x] & 0xFFFFFF) != key;
    }
    cairo_surface_destroy(argb);
  }
  cairo_surface_destroy(png);
  // A picture that fails to load is cached with w = h = 0, so at() is false everywhere and the
  // file is not read again; std::map entries keep their address, so the returned reference stays
  // valid.
  return cache[n] = std::move(m);
}

}  // namespace

route::OverlapTest shipped_picture_overlap() {
  return [](int a, int ax, int ay, int b, int bx, int by) {
    const Mask& A = mask(a);
    const Mask& B = mask(b);
    // Only the overlap of the two boxes can share a pixel; when that overlap is empty, the loops
    // do not run.
    const int x0 = std::max(ax, bx), x1 = std::min(ax + A.w, bx + B.w);
    const int y0 = std::max(ay, by), y1 = std::min(ay + A.h, by + B.h);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (A.at(x - ax, y - ay) && B.at(x - bx, y - by)) return true;
    return false;
  };
}
