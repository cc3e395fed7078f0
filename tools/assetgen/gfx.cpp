/*
 * Implements the asset generator's drawing layer: colour arithmetic, a seeded splitmix64
 * generator, tileable value noise built from a hashed integer lattice, and a Canvas wrapping a
 * cairo ARGB32 surface. Vector drawing goes through the cairo context, while per-pixel passes read
 * and write the surface memory directly through get and put. Those passes flush the surface before
 * and mark it dirty after, so the two routes see each other's changes. A finished canvas becomes
 * an 8-bit RGB Picture, either composited over black or with a key colour, which can then be
 * mirrored and written as a PNG.
 */
#include "gfx.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace assetgen {

// Maps 0..255 channels into the 0..1 range Rgb uses; values outside 0..255 are not clamped.
Rgb rgb255(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }
// Per-channel linear blend: t = 0 gives a and t = 1 gives b; t is not clamped.
Rgb mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
// Each channel is multiplied by f and clamped to 0..1, so f above 1 brightens until a channel
// saturates, e.g. 0.8 * 1.5 gives 1.
Rgb shade(Rgb c, double f) {
  auto cl = [](double v) { return std::clamp(v, 0.0, 1.0); };
  return {cl(c.r * f), cl(c.g * f), cl(c.b * f)};
}

// The state only ever moves by a fixed step, and a copy of it is scrambled by two
// xor-shift-multiply rounds, so the sequence depends on nothing but the seed.
uint64_t Rng::next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
// Keeps the top 53 bits of next() and scales them into [0, 1), so each result is exactly
// representable as a double.
double Rng::uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
double Rng::range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
// Reduces by modulo; for n of zero or below it returns 0 without calling next(), so the sequence
// does not advance.
int Rng::upto(int n) { return n <= 0 ? 0 : int(next() % uint64_t(n)); }

// Hashes a lattice point and seed to -1..1: the low 24 bits of the mixed hash, divided by their
// maximum, give 0..1 before being stretched.
static double lattice(int x, int y, uint32_t seed) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xFFFFFF) / double(0xFFFFFF) * 2.0 - 1.0;
}

// Smoothstep-weighted bilinear interpolation between the four lattice corners around (x, y).
// Corners are wrapped modulo period, so x and x + period give identical values; a non-positive
// period is replaced by 1 << 20.
double tile_noise(double x, double y, int period, uint32_t seed) {
  if (period <= 0) period = 1 << 20;
  double fx = std::floor(x), fy = std::floor(y);
  int ix = int(fx), iy = int(fy);
  double tx = x - fx, ty = y - fy;
  // Wraps negatives into 0..period-1: with period 4, wrap(-1) = ((-1 % 4) + 4) % 4 = 3, whereas -1
  // % 4 alone is -1.
  auto wrap = [period](int v) { return ((v % period) + period) % period; };
  // Smoothstep t*t*(3-2t): 0 at 0, 1 at 1, with zero slope at both ends so neighbouring cells join
  // without creases.
  auto s = [](double t) { return t * t * (3 - 2 * t); };
  double a = lattice(wrap(ix), wrap(iy), seed), b = lattice(wrap(ix + 1), wrap(iy), seed);
  double c = lattice(wrap(ix), wrap(iy + 1), seed), d = lattice(wrap(ix + 1), wrap(iy + 1), seed);
  double u = s(tx), v = s(ty);
  // Interpolates along x on the lower and upper corner rows, then between those two results along
  // y.
  return (a + (b - a) * u) + ((c + (d - c) * u) - (a + (b - a) * u)) * v;
}

// Each octave doubles both the frequency and the period, so every octave still repeats after the
// same distance in the caller's units; seeds differ by 101 per octave. With three octaves the
// amplitudes 0.5, 0.25 and 0.125 sum to 0.875, and dividing by that norm keeps the result within
// -1..1. octaves must be at least one, since norm is the divisor.
double tile_fbm(double x, double y, int period, uint32_t seed, int octaves) {
  double sum = 0, amp = 0.5, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * tile_noise(x, y, period, seed + uint32_t(o) * 101u);
    norm += amp;
    x *= 2;
    y *= 2;
    period *= 2;
    amp *= 0.5;
  }
  return sum / norm;
}

// Every later stroke uses round caps and joins unless a caller changes them through cr().
Canvas::Canvas(int w, int h) : w_(w), h_(h) {
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cr_ = cairo_create(surface_);
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GOOD);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
}
// The context is destroyed before the surface it draws on.
Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

void Canvas::set(Rgb c, double a) { cairo_set_source_rgba(cr_, c.r, c.g, c.b, a); }
void Canvas::rect(double x, double y, double w, double h, Rgb c, double a) {
  set(c, a);
  cairo_rectangle(cr_, x, y, w, h);
  cairo_fill(cr_);
}
void Canvas::line(double x0, double y0, double x1, double y1, double width, Rgb c, double a) {
  set(c, a);
  cairo_set_line_width(cr_, width);
  cairo_move_to(cr_, x0, y0);
  cairo_line_to(cr_, x1, y1);
  cairo_stroke(cr_);
}
void Canvas::circle(double x, double y, double r, Rgb c, double a) {
  set(c, a);
  // A new sub-path keeps the arc from being joined by a straight line to a current point left by
  // earlier path calls.
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, x, y, r, 0, 2 * M_PI);
  cairo_fill(cr_);
}
// Builds a rounded rectangle path but neither fills nor strokes it; the caller sets a source and
// fills or strokes. Corner arcs run clockwise from the top right.
void Canvas::rounded_rect_path(double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr_, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr_, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr_, x + r, y + r, r, M_PI, 1.5 * M_PI);
  cairo_close_path(cr_);
}
// The pattern runs only along y, from top at y to bottom at y + h; the local reference is released
// after the fill.
void Canvas::vgradient(double x, double y, double w, double h, Rgb top, Rgb bottom) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
  cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr_, p);
  cairo_rectangle(cr_, x, y, w, h);
  cairo_fill(cr_);
  cairo_pattern_destroy(p);
}
// Like vgradient, but the pattern runs along x from left at x to right at x + w.
void Canvas::hgradient(double x, double y, double w, double h, Rgb left, Rgb right) {
  cairo_pattern_t* p = cairo_pattern_create_linear(x, 0, x + w, 0);
  cairo_pattern_add_color_stop_rgb(p, 0, left.r, left.g, left.b);
  cairo_pattern_add_color_stop_rgb(p, 1, right.r, right.g, right.b);
  cairo_set_source(cr_, p);
  cairo_rectangle(cr_, x, y, w, h);
  cairo_fill(cr_);
  cairo_pattern_destroy(p);
}

// Shared by text, text_width and fitted_size, so measuring and drawing use identical face, size,
// greyscale antialiasing and slight hinting.
static void select_font(cairo_t* cr, double size, bool bold, bool italic, const char* face) {
  cairo_select_font_face(cr, face, italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_font_options_t* fo = cairo_font_options_create();
  cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_SLIGHT);
  cairo_set_font_options(cr, fo);
  cairo_font_options_destroy(fo);
}

// Measures the ink box before drawing. If a non-empty string's ink passes more than kEdgeSlack
// beyond any edge, it is recorded as the quoted text and its baseline position, e.g. "Start" at
// (10.0, 5.0), and drawn anyway. Returns the advance to the next pen position, not the ink width.
double Canvas::text(double x, double y, const std::string& s, double size, Rgb c, bool bold,
                    bool italic, const char* face) {
  select_font(cr_, size, bold, italic, face);
  cairo_text_extents_t ext;
  cairo_text_extents(cr_, s.c_str(), &ext);
  // Ink may reach half a pixel past the edge (antialiasing) before a letter is cut.
  constexpr double kEdgeSlack = 0.5;
  const double left = x + ext.x_bearing, top = y + ext.y_bearing;
  if (!s.empty() && (left < -kEdgeSlack || top < -kEdgeSlack || left + ext.width > w_ + kEdgeSlack ||
                     top + ext.height > h_ + kEdgeSlack)) {
    char where[64];
    std::snprintf(where, sizeof where, "\" at (%.1f, %.1f)", x, y);
    texts_off_canvas_.push_back("\"" + s + where);
  }
  set(c);
  cairo_move_to(cr_, x, y);
  cairo_show_text(cr_, s.c_str());
  // Clears the path so the current point left by cairo_show_text does not carry into the next
  // drawing call.
  cairo_new_path(cr_);
  return ext.x_advance;
}
// Returns the advance width, matching text's return value, rather than the ink width fitted_size
// measures.
double Canvas::text_width(const std::string& s, double size, bool bold, bool italic,
                          const char* face) {
  select_font(cr_, size, bold, italic, face);
  cairo_text_extents_t ext;
  cairo_text_extents(cr_, s.c_str(), &ext);
  return ext.x_advance;
}
// Tries size, then size * 0.97 and so on, e.g. 20, 19.4, 18.82, stopping at the first size whose
// ink width fits max_w. Once the size reaches 4 or below, the loop ends without measuring, so the
// result can be under 4 and still too wide. Only the upright style is measured.
double Canvas::fitted_size(const std::string& s, double size, double max_w, bool bold,
                           const char* face) {
  // Hinting makes the width only roughly proportional to the size: step down until it fits.
  constexpr double kStep = 0.97;
  constexpr double kSmallest = 4.0;
  for (; size > kSmallest; size *= kStep) {
    select_font(cr_, size, bold, false, face);
    cairo_text_extents_t ext;
    cairo_text_extents(cr_, s.c_str(), &ext);
    if (ext.width <= max_w) break;
  }
  return size;
}
// Centres by advance width, so the ink may sit slightly off centre when the first and last letters
// have different bearings.
void Canvas::text_centered(double cx, double y, const std::string& s, double size, Rgb c,
                           bool bold, const char* face) {
  double w = text_width(s, size, bold, false, face);
  text(cx - w / 2, y, s, size, c, bold, false, face);
}

// Reads native-endian 32-bit words as ARGB32 lays them out: alpha in the top byte, then
// premultiplied red, green and blue. Dividing by alpha undoes the premultiplication, and a fully
// transparent pixel returns black instead of dividing by zero. x and y must lie inside the canvas,
// and the surface must have been flushed.
void Canvas::get(int x, int y, double& r, double& g, double& b, double& a) const {
  const uint8_t* d = cairo_image_surface_get_data(surface_);
  int stride = cairo_image_surface_get_stride(surface_);
  uint32_t px = *reinterpret_cast<const uint32_t*>(d + size_t(y) * stride + size_t(x) * 4);
  a = ((px >> 24) & 255) / 255.0;
  if (a <= 0) {
    r = g = b = 0;
    return;
  }
  r = ((px >> 16) & 255) / 255.0 / a;
  g = ((px >> 8) & 255) / 255.0 / a;
  b = (px & 255) / 255.0 / a;
}
void Canvas::put(int x, int y, double r, double g, double b, double a) {
  uint8_t* d = cairo_image_surface_get_data(surface_);
  int stride = cairo_image_surface_get_stride(surface_);
  // Clamps to 0..1 and rounds to the nearest of 0..255.
  auto q = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
  // Alpha is clamped before premultiplying, so a colour byte never exceeds alpha; e.g. r = 1 and a
  // = 0.5 store 128 for both.
  a = std::clamp(a, 0.0, 1.0);
  uint32_t px = (q(a) << 24) | (q(r * a) << 16) | (q(g * a) << 8) | q(b * a);
  *reinterpret_cast<uint32_t*>(d + size_t(y) * stride + size_t(x) * 4) = px;
}

// Runs f over every pixel in straight colour, row by row. f may change any channel, and the result
// is written back premultiplied.
void Canvas::map_pixels(
    const std::function<void(int, int, double&, double&, double&, double&)>& f) {
  cairo_surface_flush(surface_);
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      double r, g, b, a;
      get(x, y, r, g, b, a);
      f(x, y, r, g, b, a);
      put(x, y, r, g, b, a);
    }
  cairo_surface_mark_dirty(surface_);
}

void Canvas::grain(int x0, int y0, int w, int h, double amount, double scale, int period,
                   uint32_t seed) {
  cairo_surface_flush(surface_);
  // Noise is sampled at x / scale, so a repeat of period pixels spans period / scale noise units:
  // period 100 with scale 4 gives p = 25, and p is at least 1.
  int p = std::max(1, int(std::lround(period / scale)));
  // The rectangle is clipped to the canvas, and transparent pixels are left untouched.
  for (int y = std::max(0, y0); y < std::min(h_, y0 + h); ++y)
    for (int x = std::max(0, x0); x < std::min(w_, x0 + w); ++x) {
      double r, g, b, a;
      get(x, y, r, g, b, a);
      if (a <= 0) continue;
      double n = tile_fbm(x / scale, y / scale, p, seed, 3);
      // n lies within -1..1, so amount 0.1 gives factors 0.9..1.1, clamped again by put.
      double f = 1 + amount * n;
      put(x, y, r * f, g * f, b * f, a);
    }
  cairo_surface_mark_dirty(surface_);
}

void Canvas::speckle(int x0, int y0, int w, int h, double amount, uint32_t seed) {
  cairo_surface_flush(surface_);
  Rng rng(seed);
  for (int y = std::max(0, y0); y < std::min(h_, y0 + h); ++y)
    for (int x = std::max(0, x0); x < std::min(w_, x0 + w); ++x) {
      double r, g, b, a;
      get(x, y, r, g, b, a);
      // The number is drawn before the alpha test, so one is used per pixel of the clipped
      // rectangle. A pixel's factor therefore depends only on its place and the seed, not on which
      // pixels are transparent.
      double f = 1 + amount * (rng.uniform() * 2 - 1);
      if (a <= 0) continue;
      put(x, y, r * f, g * f, b * f, a);
    }
  cairo_surface_mark_dirty(surface_);
}

// Paints src with its top-left at (x, y); save and restore keep this source from staying set for
// later drawing.
void Canvas::blit(const Canvas& src, int x, int y) {
  cairo_save(cr_);
  cairo_set_source_surface(cr_, src.surface_, x, y);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

// Multiplying straight colour by alpha equals compositing over black, so the bytes are in effect
// the premultiplied values.
Picture to_opaque(const Canvas& c) {
  Picture p{c.w(), c.h(), std::vector<uint8_t>(size_t(c.w()) * c.h() * 3)};
  // Flushes so pending cairo drawing reaches the memory get reads; the const_cast is needed only
  // because surface() is not const.
  cairo_surface_flush(const_cast<Canvas&>(c).surface());
  for (int y = 0; y < c.h(); ++y)
    for (int x = 0; x < c.w(); ++x) {
      double r, g, b, a;
      c.get(x, y, r, g, b, a);
      auto q = [](double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
      size_t i = (size_t(y) * c.w() + x) * 3;
      p.rgb[i] = q(r * a);
      p.rgb[i + 1] = q(g * a);
      p.rgb[i + 2] = q(b * a);
    }
  return p;
}

// Alpha below 0.5 maps to the key colour. Every other pixel keeps its straight colour without
// alpha, so semi-transparent edges are not darkened.
Picture to_keyed(const Canvas& c, int kr, int kg, int kb) {
  Picture p{c.w(), c.h(), std::vector<uint8_t>(size_t(c.w()) * c.h() * 3)};
  cairo_surface_flush(const_cast<Canvas&>(c).surface());
  for (int y = 0; y < c.h(); ++y)
    for (int x = 0; x < c.w(); ++x) {
      double r, g, b, a;
      c.get(x, y, r, g, b, a);
      size_t i = (size_t(y) * c.w() + x) * 3;
      if (a < 0.5) {
        p.rgb[i] = uint8_t(kr);
        p.rgb[i + 1] = uint8_t(kg);
        p.rgb[i + 2] = uint8_t(kb);
        continue;
      }
      auto q = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
      int R = q(r), G = q(g), B = q(b);
      // An opaque pixel equal to the key would vanish, so its blue is nudged by one: with key
      // 248,177,248 the blue becomes 247, and a key blue of 0 becomes 1.
      if (R == kr && G == kg && B == kb) B = kb > 0 ? kb - 1 : 1;
      p.rgb[i] = uint8_t(R);
      p.rgb[i + 1] = uint8_t(G);
      p.rgb[i + 2] = uint8_t(B);
    }
  return p;
}

// Flips each row left to right; size and row order stay the same.
Picture mirrored(const Picture& p) {
  Picture m = p;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x)
      for (int k = 0; k < 3; ++k)
        m.rgb[(size_t(y) * p.w + x) * 3 + k] = p.rgb[(size_t(y) * p.w + (p.w - 1 - x)) * 3 + k];
  return m;
}

// Writes 8-bit RGB, non-interlaced, at maximum zlib compression. libpng reports errors by longjmp
// back to the setjmp branch, which frees the structures, closes the file and returns false.
// Success also requires fclose to succeed.
bool write_png(const Picture& p, const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, p.w, p.h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Rows are contiguous in rgb, w * 3 bytes apart.
  for (int y = 0; y < p.h; ++y)
    png_write_row(png, const_cast<png_bytep>(p.rgb.data() + size_t(y) * p.w * 3));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

}  // namespace assetgen
