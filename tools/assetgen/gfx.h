// Drawing helpers of the asset generator: an RGBA canvas over cairo, a seeded random
// source, tileable value noise, and the conversion of a drawing into the game's picture
// format (8-bit RGB, opaque or with a key colour).
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace assetgen {

struct Rgb {
  double r = 0, g = 0, b = 0;  // 0..1
};
Rgb rgb255(int r, int g, int b);
Rgb mix(Rgb a, Rgb b, double t);
Rgb shade(Rgb c, double f);  // multiply, clamped

// Small deterministic generator (splitmix64); the same seed gives the same numbers.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x1234567ull) {}
  uint64_t next();
  double uniform();                       // [0, 1)
  double range(double lo, double hi);     // [lo, hi)
  int upto(int n);                        // 0..n-1
 private:
  uint64_t state_;
};

// Value noise that repeats every `period` units in x and y (so tiles join seamlessly).
double tile_noise(double x, double y, int period, uint32_t seed);
// Sum of octaves of tile_noise, about -1..1.
double tile_fbm(double x, double y, int period, uint32_t seed, int octaves);

// A drawing surface: ARGB32 (premultiplied) under a cairo context.
class Canvas {
 public:
  Canvas(int w, int h);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  int w() const { return w_; }
  int h() const { return h_; }
  cairo_t* cr() { return cr_; }
  cairo_surface_t* surface() { return surface_; }

  void set(Rgb c, double a = 1.0);
  void rect(double x, double y, double w, double h, Rgb c, double a = 1.0);
  void line(double x0, double y0, double x1, double y1, double width, Rgb c, double a = 1.0);
  void circle(double x, double y, double r, Rgb c, double a = 1.0);
  void rounded_rect_path(double x, double y, double w, double h, double r);
  // Vertical gradient over a rectangle.
  void vgradient(double x, double y, double w, double h, Rgb top, Rgb bottom);
  void hgradient(double x, double y, double w, double h, Rgb left, Rgb right);
  // Text with cairo's toy API; (x, y) is the left end of the baseline. Returns the width.
  double text(double x, double y, const std::string& utf8, double size, Rgb c,
              bool bold = false, bool italic = false, const char* face = "DejaVu Sans");
  double text_width(const std::string& utf8, double size, bool bold = false,
                    bool italic = false, const char* face = "DejaVu Sans");
  void text_centered(double cx, double y, const std::string& utf8, double size, Rgb c,
                     bool bold = false, const char* face = "DejaVu Sans");
  // The largest size up to `size` at which the text's ink is at most `max_w` wide.
  double fitted_size(const std::string& utf8, double size, double max_w, bool bold = false,
                     const char* face = "DejaVu Sans");
  // Texts whose ink ran off the canvas (each as "text" at its position), for the
  // generator to refuse the picture.
  const std::vector<std::string>& texts_off_canvas() const { return texts_off_canvas_; }

  // Per-pixel passes over the drawn (alpha > 0) pixels of a rectangle.
  // Multiplies brightness by 1 + amount * noise (tileable with `period`).
  void grain(int x, int y, int w, int h, double amount, double scale, int period, uint32_t seed);
  // Fine random speckle, not tileable-aware (use on pictures that do not repeat).
  void speckle(int x, int y, int w, int h, double amount, uint32_t seed);
  void map_pixels(const std::function<void(int x, int y, double& r, double& g, double& b, double& a)>& f);

  // Reads a pixel as straight (not premultiplied) colour and alpha.
  void get(int x, int y, double& r, double& g, double& b, double& a) const;
  void put(int x, int y, double r, double g, double b, double a);

  // Copies another canvas in at (x, y), optionally mirrored.
  void blit(const Canvas& src, int x, int y);

 private:
  int w_, h_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
  std::vector<std::string> texts_off_canvas_;
};

// A finished picture in the game's format: 8-bit RGB rows.
struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;  // w * h * 3
  uint8_t at(int x, int y, int c) const { return rgb[(size_t(y) * w + x) * 3 + c]; }
};

// Opaque: the canvas composited over black.
Picture to_opaque(const Canvas& c);
// Keyed: pixels with alpha below one half become the key colour; every other pixel takes
// its own colour, moved off the key colour if it happens to equal it.
Picture to_keyed(const Canvas& c, int key_r, int key_g, int key_b);
Picture mirrored(const Picture& p);

bool write_png(const Picture& p, const std::string& path);

}  // namespace assetgen
