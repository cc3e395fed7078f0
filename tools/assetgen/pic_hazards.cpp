// The deadly ball, the barrier columns and their nozzle, and the light cone.
#include <cmath>

#include "assets.h"

namespace assetgen {
namespace {

// Ball frame j of 19: a spiked steel mine turning a quarter turn per cycle (its pattern
// repeats every quarter turn, so the cycle joins up). Everything stays inside radius 39.
void ball(Canvas& c, int j) {
  const double cx = 50, cy = 50;
  double t = j == 0 ? 0.0 : j == 18 ? 35.0 : 2.0 * j - 0.5;  // mean frame time of picture j
  double phi = (M_PI / 2) * t / 36.0;
  cairo_t* cr = c.cr();
  // Spikes.
  for (int k = 0; k < 8; ++k) {
    double a = phi + k * M_PI / 4;
    double ca = std::cos(a), sa = std::sin(a);
    double bx = cx + ca * 26, by = cy + sa * 26;
    double tx = cx + ca * 38, ty = cy + sa * 38;
    double px = -sa * 5.5, py = ca * 5.5;
    cairo_move_to(cr, bx + px, by + py);
    cairo_line_to(cr, tx, ty);
    cairo_line_to(cr, bx - px, by - py);
    cairo_close_path(cr);
    c.set(rgb255(26, 24, 28));
    cairo_fill(cr);
    cairo_move_to(cr, bx + px * 0.6, by + py * 0.6);
    cairo_line_to(cr, cx + ca * 36, cy + sa * 36);
    cairo_line_to(cr, bx, by);
    cairo_close_path(cr);
    c.set(k % 2 ? rgb255(150, 150, 156) : rgb255(120, 120, 128));
    cairo_fill(cr);
  }
  // Body with a fixed light from the upper left.
  c.circle(cx, cy, 29, rgb255(20, 18, 22));
  cairo_pattern_t* g = cairo_pattern_create_radial(cx - 9, cy - 10, 2, cx, cy, 28);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.75, 0.74, 0.78);
  cairo_pattern_add_color_stop_rgb(g, 0.5, 0.34, 0.33, 0.38);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.12, 0.11, 0.14);
  cairo_set_source(cr, g);
  cairo_arc(cr, cx, cy, 28, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  // Glowing seams that turn with the ball.
  for (int k = 0; k < 4; ++k) {
    double a = phi + k * M_PI / 2 + M_PI / 8;
    c.line(cx + std::cos(a) * 8, cy + std::sin(a) * 8, cx + std::cos(a) * 25, cy + std::sin(a) * 25, 3.2,
           rgb255(120, 10, 0));
    c.line(cx + std::cos(a) * 8, cy + std::sin(a) * 8, cx + std::cos(a) * 25, cy + std::sin(a) * 25, 1.4,
           rgb255(255, 90, 30));
  }
  c.circle(cx, cy, 8, rgb255(60, 8, 4));
  c.circle(cx, cy, 6, rgb255(255, 70, 20));
  c.circle(cx, cy, 3, rgb255(255, 220, 140));
  c.circle(cx - 11, cy - 12, 4, rgb255(255, 255, 255), 0.55);
}

// An energy column on black, drawn with additive light; `variant` changes the pattern.
void barrier(Canvas& c, int variant) {
  int W = c.w(), H = c.h();
  c.rect(0, 0, W, H, rgb255(0, 0, 0));
  uint32_t seed = 123 + variant * 17;
  c.map_pixels([&](int x, int y, double& r, double& g, double& b, double& a) {
    double dx = (x + 0.5 - W / 2.0) / (W / 2.0);
    double wob = 0.18 * tile_noise(y / 12.0, variant * 3.0, 1 << 10, seed);
    double d = std::fabs(dx - wob);
    double core = std::exp(-d * d * (variant ? 60.0 : 18.0));
    double glow = std::exp(-d * d * 3.0) * 0.7;
    double flick = 0.75 + 0.25 * tile_noise(y / 5.0, x / 5.0 + variant * 7, 1 << 10, seed + 1);
    // Black at the picture's edges: the column ends in its nozzle and its ceiling.
    double fade = std::clamp(std::min(y, H - 1 - y) / 6.0, 0.0, 1.0) * std::clamp((1 - std::fabs(dx)) * 5.0, 0.0, 1.0);
    double v = (core + glow) * flick * fade;
    r = std::clamp(v * (variant ? 0.55 : 0.35) + core * 0.6 * fade, 0.0, 1.0);
    g = std::clamp(v * 0.85 + core * 0.5 * fade, 0.0, 1.0);
    b = std::clamp(v * 1.25 + core * 0.3, 0.0, 1.0);
    a = 1;
    if (r + g + b < 0.02) r = g = b = 0;  // true black outside the column
  });
  // A few bright sparks.
  Rng rng(seed + 5);
  for (int i = 0; i < 10; ++i) {
    double y = rng.range(10, H - 10), x = W / 2.0 + rng.range(-6, 6);
    c.circle(x, y, rng.range(0.8, 1.6), rgb255(230, 250, 255), 0.9);
  }
}

// The light cone under a lamp: warm light on black that the game adds to the scene.
void cone(Canvas& c) {
  int W = c.w(), H = c.h();
  const double apex_x = W / 2.0, apex_y = 22;
  c.map_pixels([&](int x, int y, double& r, double& g, double& b, double& a) {
    double px = x + 0.5, py = y + 0.5;
    double v = 0;
    if (py > apex_y - 12) {
      double depth = std::max(0.0, py - apex_y);
      double half = 4 + depth * (W / 2.0 - 4) / (H - apex_y);
      double dx = std::fabs(px - apex_x) / half;
      double edge = std::clamp(1.3 - dx * 1.3, 0.0, 1.0);
      edge = edge * edge * (3 - 2 * edge);
      v = edge * (0.65 * std::exp(-depth / 160.0) + 0.1);
      v *= std::clamp((H - py) / 25.0, 0.0, 1.0);  // soft end on the floor
    }
    double glow = std::exp(-((px - apex_x) * (px - apex_x) + (py - apex_y) * (py - apex_y)) / 120.0);
    v = std::clamp(v + glow, 0.0, 1.0);
    r = v * 1.0;
    g = v * 0.82;
    b = v * 0.5;
    a = 1;
    if (r < 1.5 / 255) r = g = b = 0;
  });
}

PictureSpec spec(int n, int w, int h, PictureKind kind, std::string role, std::string how,
                 std::function<void(Canvas&)> f, const char* sheet) {
  return make_picture(n, w, h, kind, std::move(role), std::move(how), std::move(f), sheet);
}

}  // namespace

void add_hazard_pictures(std::vector<PictureSpec>& out) {
  for (int j = 0; j < 19; ++j) {
    auto s = spec(101 + j, 100, 100, PictureKind::keyed,
                  "deadly ball, frame " + std::to_string(j + 1) + " of 19, key RGB(248,177,248)",
                  "spiked steel mine, opaque only within a centred disc of diameter 78",
                  [j](Canvas& c) { ball(c, j); }, "balls");
    s.key[0] = 248;
    s.key[1] = 177;
    s.key[2] = 248;
    out.push_back(s);
  }
  out.push_back(spec(123, 35, 225, PictureKind::additive, "barrier column, tested for hits (alpha sprite, additive)",
                     "blue-white energy column on black", [](Canvas& c) { barrier(c, 0); }, "balls"));
  out.push_back(spec(124, 35, 225, PictureKind::additive, "barrier filaments, not tested (alpha sprite, additive)",
                     "thin bright filament on black", [](Canvas& c) { barrier(c, 1); }, "balls"));
  out.push_back(spec(376, 56, 190, PictureKind::additive, "light cone under a lamp (alpha sprite, additive)",
                     "warm cone and glow on black, apex at (28, 22)", [](Canvas& c) { cone(c); }, "balls"));
  out.push_back(spec(122, 50, 75, PictureKind::opaque, "barrier nozzle, a floor or ceiling piece 50 x 75",
                     "emitter set into a steel floor slab", [](Canvas& c) {
                       c.vgradient(0, 0, 50, 25, rgb255(90, 92, 98), rgb255(120, 122, 128));
                       c.rect(0, 23, 50, 2, rgb255(170, 172, 178));
                       c.vgradient(0, 25, 50, 50, rgb255(70, 72, 80), rgb255(40, 42, 48));
                       for (int k = 0; k < 5; ++k) c.rect(2 + k * 10, 30, 6, 40, rgb255(200, 170, 40), 0.8);
                       c.rect(10, 6, 30, 12, rgb255(20, 22, 26));
                       c.vgradient(12, 8, 26, 8, rgb255(120, 210, 255), rgb255(30, 80, 160));
                       c.rect(12, 8, 26, 2, rgb255(230, 250, 255));
                       c.grain(0, 25, 50, 50, 0.2, 5, 50, 122);
                     }, "tiles"));
}

}  // namespace assetgen
