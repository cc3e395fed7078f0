// Tiles, floor strips, backdrops and ladders: the building in cross-section.
#include <cmath>

#include "assets.h"

namespace assetgen {
namespace {

// ---- Tileable surfaces (100 x 100 unless said otherwise) ------------------------------

void plaster(Canvas& c, Rgb base, uint32_t seed, double stain = 0.25) {
  // All grain uses a period of 100, matching the tile size, so the tile wraps.
  c.rect(0, 0, c.w(), c.h(), base);
  // Large soft patches and fine grain, both repeating every 100 px.
  c.grain(0, 0, c.w(), c.h(), 0.18, 25, 100, seed);
  c.grain(0, 0, c.w(), c.h(), 0.10, 5, 100, seed + 7);
  // Water stains running down.
  c.map_pixels([&](int x, int y, double& r, double& g, double& b, double& a) {
    // The noise is sampled with x only, so each column gets one stain value that runs straight
    // down it. Below 0.35 there is no stain; above it, red darkens most and blue least, turning
    // stains brownish.
    double n = tile_noise(x / 10.0, 0.5, 10, seed + 31);
    double run = std::max(0.0, n - 0.35) * stain;
    r *= 1 - run;
    g *= 1 - run * 0.9;
    b *= 1 - run * 0.8;
  });
  // A panel joint at the tile edge.
  c.line(0.5, 0, 0.5, c.h(), 1, shade(base, 0.7), 0.6);
  c.line(1.5, 0, 1.5, c.h(), 1, shade(base, 1.15), 0.35);
}

void bricks(Canvas& c, Rgb brick, Rgb mortar, uint32_t seed, double course = 12.5, double len = 25) {
  c.rect(0, 0, c.w(), c.h(), mortar);
  // The number of courses is the height divided by the course height, rounded: 100 / 12.5 gives 8.
  int courses = int(std::lround(c.h() / course));
  for (int row = 0; row < courses; ++row) {
    double y = row * course;
    // Odd courses shift by half a brick. Starting at x = -len + off covers the left edge as well.
    double off = (row % 2) ? len / 2 : 0;
    for (double x = -len + off; x < c.w(); x += len) {
      // The colour of a brick depends on its wrapped position, so tiles repeat cleanly.
      int bx = int(std::lround(std::fmod(x + c.w() * 4, c.w())));
      Rng br(seed * 131 + uint32_t(row) * 977 + uint32_t(bx) * 31);
      // Brightness runs from 0.82 to 1.12, with up to 30% of a brown mixed in.
      double f = 0.82 + 0.3 * br.uniform();
      Rgb col = shade(mix(brick, rgb255(120, 70, 50), br.uniform() * 0.3), f);
      c.rect(x + 1, y + 1, len - 2, course - 2, col);
      // A highlight along the brick's top edge and a shadow along its bottom, both 1.2 px.
      c.rect(x + 1, y + 1, len - 2, 1.2, shade(col, 1.18), 0.7);
      c.rect(x + 1, y + course - 2.2, len - 2, 1.2, shade(col, 0.7), 0.7);
    }
  }
  c.grain(0, 0, c.w(), c.h(), 0.16, 5, 100, seed + 3);
  c.grain(0, 0, c.w(), c.h(), 0.22, 25, 100, seed + 4);
}

void blocks(Canvas& c, Rgb col, Rgb joint, uint32_t seed, double bw = 50, double bh = 25) {
  c.rect(0, 0, c.w(), c.h(), joint);
  // This uses the same wrap-keyed colouring as bricks. With the defaults, 100 / 25 gives 4 rows of
  // 50 px blocks, each inset 1.5 px for the joint.
  int rows = int(std::lround(c.h() / bh));
  for (int row = 0; row < rows; ++row) {
    double off = (row % 2) ? bw / 2 : 0;
    for (double x = -bw + off; x < c.w(); x += bw) {
      int bx = int(std::lround(std::fmod(x + c.w() * 4, c.w())));
      Rng br(seed * 71 + uint32_t(row) * 613 + uint32_t(bx) * 17);
      Rgb k = shade(col, 0.9 + 0.18 * br.uniform());
      c.rect(x + 1.5, row * bh + 1.5, bw - 3, bh - 3, k);
      c.rect(x + 1.5, row * bh + 1.5, bw - 3, 1.5, shade(k, 1.15), 0.6);
    }
  }
  c.grain(0, 0, c.w(), c.h(), 0.14, 5, 100, seed + 1);
  c.grain(0, 0, c.w(), c.h(), 0.2, 25, 100, seed + 2);
}

void concrete(Canvas& c, Rgb col, uint32_t seed, bool formwork) {
  c.rect(0, 0, c.w(), c.h(), col);
  c.grain(0, 0, c.w(), c.h(), 0.2, 20, 100, seed);
  c.grain(0, 0, c.w(), c.h(), 0.12, 5, 100, seed + 5);
  if (formwork) {
    // Formwork lines run every 20 px, and tie holes sit at x 25 and 75 on rows y 30 and 80; all
    // lie inside the tile.
    for (int y = 0; y < c.h(); y += 20) c.line(0, y + 0.5, c.w(), y + 0.5, 1, shade(col, 0.75), 0.5);
    for (double x : {25.0, 75.0})
      for (double y : {30.0, 80.0}) {
        c.circle(x, y, 2.2, shade(col, 0.45));
        c.circle(x - 0.5, y - 0.5, 1.0, shade(col, 0.3));
      }
  }
  // Pock marks.
  Rng rng(seed + 9);
  // Pock marks stay at least 2 px from each edge with radius up to 1.1, so none is cut by the
  // seam.
  for (int i = 0; i < 30; ++i) {
    double x = rng.range(2, c.w() - 2), y = rng.range(2, c.h() - 2);
    c.circle(x, y, rng.range(0.4, 1.1), shade(col, 0.6), 0.7);
  }
}

void glazed_tiles(Canvas& c, Rgb tile, Rgb grout, uint32_t seed, double size = 20) {
  c.rect(0, 0, c.w(), c.h(), grout);
  // With size 20 the loops give a 5 x 5 grid; each tile's colour comes from its own grid position.
  for (int ty = 0; ty * size < c.h(); ++ty)
    for (int tx = 0; tx * size < c.w(); ++tx) {
      Rng r(seed * 19 + uint32_t(ty) * 37 + uint32_t(tx));
      Rgb k = shade(tile, 0.88 + 0.16 * r.uniform());
      // About 8% of tiles are darkened and browned.
      if (r.uniform() < 0.08) k = shade(mix(k, rgb255(90, 80, 60), 0.5), 0.8);  // a dirty one
      c.rect(tx * size + 1, ty * size + 1, size - 2, size - 2, k);
      c.rect(tx * size + 1.5, ty * size + 1.5, size - 4, 1.5, shade(k, 1.2), 0.7);
    }
  // Grime rising from below and soot from above.
  c.map_pixels([&](int x, int y, double& r, double& g, double& b, double& a) {
    // Coordinates divided by 25 against a period argument of 4 make the noise wrap at 100 px.
    // Pixels darken by up to 35%, and blue a little more.
    double n = 0.5 + 0.5 * tile_fbm(x / 25.0, y / 25.0, 4, seed + 3, 3);
    double f = 1 - 0.35 * n;
    r *= f;
    g *= f;
    b *= f * 0.95;
  });
}

void steel_panels(Canvas& c, Rgb col, uint32_t seed, double rust) {
  c.rect(0, 0, c.w(), c.h(), col);
  c.grain(0, 0, c.w(), c.h(), 0.12, 10, 100, seed);
  // Rust blooms.
  c.map_pixels([&](int x, int y, double& r, double& g, double& b, double& a) {
    double n = tile_fbm(x / 20.0, y / 20.0, 5, seed + 11, 3);
    // There is no rust while the noise is below 0.1, and full strength from 0.5 up; the result is
    // then scaled by rust.
    double t = std::clamp((n - 0.1) * 2.5, 0.0, 1.0) * rust;
    Rgb o = mix({r, g, b}, rgb255(110, 52, 24), t);
    r = o.r;
    g = o.g;
    b = o.b;
  });
  // Horizontal seams at y 0.5 and 50.5 split the tile into two panels, and a vertical seam runs at
  // x 0.5. Rivets sit in 3 columns by 4 rows, 6 px in from each seam.
  for (double y : {0.5, 50.5}) {
    c.line(0, y, c.w(), y, 1, shade(col, 0.5), 0.9);
    c.line(0, y + 1, c.w(), y + 1, 1, shade(col, 1.3), 0.4);
  }
  c.line(0.5, 0, 0.5, c.h(), 1, shade(col, 0.5), 0.9);
  for (double y : {6.0, 44.0, 56.0, 94.0})
    for (double x : {6.0, 50.0, 94.0}) {
      c.circle(x, y, 2.0, shade(col, 0.55));
      c.circle(x - 0.6, y - 0.6, 1.0, shade(col, 1.4), 0.8);
    }
}

void corrugated(Canvas& c, Rgb col, uint32_t seed) {
  for (int x = 0; x < c.w(); ++x) {
    // A sine with a 10 px period gives ten ribs per 100 px tile, shaded from 0.5 to 1.1. Since 100
    // is a multiple of 10, the ribs wrap.
    double s = std::sin(x * 2 * M_PI / 10.0);
    c.rect(x, 0, 1, c.h(), shade(col, 0.8 + 0.3 * s));
  }
  c.grain(0, 0, c.w(), c.h(), 0.2, 20, 100, seed);
  c.map_pixels([&](int x, int y, double& r, double& g, double& b, double& a) {
    double n = tile_fbm(x / 25.0, y / 25.0, 4, seed + 2, 3);
    // Rust covers up to 50%, wherever the noise is above zero.
    double t = std::clamp(n * 2.0, 0.0, 1.0) * 0.5;
    Rgb o = mix({r, g, b}, rgb255(96, 58, 36), t);
    r = o.r;
    g = o.g;
    b = o.b;
  });
}

void earth(Canvas& c, uint32_t seed) {
  c.rect(0, 0, c.w(), c.h(), rgb255(72, 56, 42));
  c.grain(0, 0, c.w(), c.h(), 0.3, 20, 100, seed);
  c.grain(0, 0, c.w(), c.h(), 0.2, 5, 100, seed + 1);
  // Stones, placed so that none crosses the tile's edge.
  Rng rng(seed + 3);
  for (int i = 0; i < 9; ++i) {
    double r = rng.range(3, 8);
    // The margin is r + 1, which includes the dark rim, so no stone reaches the edge.
    double x = rng.range(r + 1, c.w() - r - 1), y = rng.range(r + 1, c.h() - r - 1);
    Rgb s = shade(rgb255(110, 104, 96), rng.range(0.7, 1.1));
    // The vertical squash of 0.55 to 0.8 lives between save and restore, so only this stone is
    // flattened.
    cairo_save(c.cr());
    cairo_translate(c.cr(), x, y);
    cairo_scale(c.cr(), 1.0, rng.range(0.55, 0.8));
    c.circle(0, 0, r + 1, shade(s, 0.4));
    c.circle(0, 0, r, s);
    c.circle(-r * 0.3, -r * 0.35, r * 0.45, shade(s, 1.25), 0.6);
    cairo_restore(c.cr());
  }
}

// ---- Floor strips (100 x 75): the walkable surface (rows 0..24) over the slab front -----

enum class Top { concrete, planks, checker, plates, tiles, gravel, cobbles, grating, line, truss };

void strip(Canvas& c, Top top, Rgb surface, Rgb front, uint32_t seed, bool keyed_holes = false) {
  // Rows 0–24 are the walkable surface; rows 25 to the bottom (50 rows at 75 px) are the slab
  // front.
  const int band = 25;
  int W = c.w();
  // Walkable surface: lighter towards its front edge, as if seen from slightly above.
  c.vgradient(0, 0, W, band, shade(surface, 0.95), shade(surface, 1.3));
  switch (top) {
    case Top::planks:
      // Planks are boards 25 px wide, with two lengthwise lines at y 8 and 16.
      for (int x = 0; x < W; x += 25) c.line(x + 0.5, 0, x + 0.5, band, 1, shade(surface, 0.55), 0.8);
      for (int y : {8, 16}) c.line(0, y + 0.5, W, y + 0.5, 1, shade(surface, 0.75), 0.5);
      break;
    case Top::checker:
      // The checker alternates 25 x 12 cells. The slab front drawn later covers anything below row
      // 24.
      for (int y = 0; y < band; y += 12)
        for (int x = 0; x < W; x += 25)
          if (((x / 25) + (y / 12)) % 2) c.rect(x, y, 25, 12, shade(surface, 0.72), 0.8);
      break;
    case Top::plates:
      // Each 50 px plate gets a dark seam and six raised ticks whose lengths alternate.
      for (int x = 0; x < W; x += 50) {
        c.line(x + 0.5, 0, x + 0.5, band, 1, shade(surface, 0.5));
        for (int k = 0; k < 6; ++k)
          c.line(x + 6 + k * 7, 4, x + 10 + k * 7, 9 + (k % 2) * 8, 1.3, shade(surface, 1.3), 0.5);
      }
      break;
    case Top::tiles:
      for (int x = 0; x < W; x += 20) c.line(x + 0.5, 0, x + 0.5, band, 1, shade(surface, 0.6), 0.7);
      c.line(0, 12.5, W, 12.5, 1, shade(surface, 0.6), 0.7);
      break;
    case Top::gravel: {
      Rng r(seed);
      for (int i = 0; i < 160; ++i)
        c.circle(r.range(0, W), r.range(1, band - 1), r.range(0.6, 1.5),
                 shade(surface, r.range(0.6, 1.4)), 0.9);
      break;
    }
    case Top::cobbles:
      // Two rows of cobbles 12.5 px apart. The second row starts at -10 so the stones stagger, and
      // the shade cycles through three values.
      for (int row = 0; row < 2; ++row)
        for (int x = (row ? -10 : 0); x < W; x += 20) {
          c.rounded_rect_path(x + 1, row * 12.5 + 1, 18, 10.5, 3);
          c.set(shade(surface, 0.85 + 0.1 * ((x / 20 + row) % 3)));
          cairo_fill(c.cr());
        }
      break;
    case Top::grating:
      for (int x = 0; x < W; x += 10) c.rect(x + 3, 3, 5, band - 6, rgb255(0, 0, 0), 0);
      break;
    case Top::line:
      // The yellow safety line covers rows 16–19.
      c.rect(0, 16, W, 4, rgb255(200, 168, 40), 0.85);
      break;
    case Top::truss:
    case Top::concrete:
      break;
  }
  c.grain(0, 0, W, band, 0.15, 5, W, seed + 1);
  // Front edge of the surface: a bright lip.
  c.rect(0, band - 2, W, 2, shade(surface, 1.35));
  // Slab front.
  c.vgradient(0, band, W, c.h() - band, shade(front, 1.0), shade(front, 0.62));
  // A dark 2 px line where the surface meets the slab front.
  c.rect(0, band, W, 2, shade(front, 0.5));
  if (top == Top::truss) {
    // A steel truss: chords and diagonals.
    c.rect(0, band + 2, W, 6, shade(front, 1.4));
    c.rect(0, c.h() - 8, W, 6, shade(front, 1.4));
    for (int x = 0; x < W; x += 50) {
      c.line(x, band + 8, x + 25, c.h() - 8, 4, shade(front, 1.25));
      c.line(x + 25, c.h() - 8, x + 50, band + 8, 4, shade(front, 1.25));
    }
  } else {
    // Other strips get grain and a vertical joint every 50 px.
    c.grain(0, band, W, c.h() - band, 0.22, 10, W, seed + 2);
    for (int x = 0; x < W; x += 50) c.line(x + 0.5, band, x + 0.5, c.h(), 1, shade(front, 0.6), 0.5);
  }
  if (keyed_holes) {
    // A steel grating: the slab is an open lattice under a solid walking surface.
    cairo_set_operator(c.cr(), CAIRO_OPERATOR_CLEAR);
    for (int x = 0; x < W; x += 20)
      for (int y = band + 8; y < c.h() - 8; y += 14) {
        cairo_rectangle(c.cr(), x + 4, y, 12, 8);
      }
    cairo_fill(c.cr());
    cairo_set_operator(c.cr(), CAIRO_OPERATOR_OVER);
  }
}

// ---- Backdrops ---------------------------------------------------------------------------

void night_sky(Canvas& c, uint32_t seed, bool skyline) {
  int W = c.w(), H = c.h();
  // skyline selects the lighter gradient and 160 stars in the top 55%; without it, 380 stars
  // spread over the whole height.
  c.vgradient(0, 0, W, H, skyline ? rgb255(10, 14, 30) : rgb255(4, 6, 16),
              skyline ? rgb255(38, 40, 58) : rgb255(12, 16, 34));
  Rng rng(seed);
  for (int i = 0; i < (skyline ? 160 : 380); ++i) {
    double x = rng.range(0, W), y = rng.range(0, skyline ? H * 0.55 : H);
    double b = rng.range(0.3, 1.0);
    c.circle(x, y, rng.range(0.5, 1.3), rgb255(220, 225, 255), b);
  }
  if (!skyline) {
    // A thin moon behind haze.
    c.circle(720, 260, 38, rgb255(200, 200, 180), 0.12);
    c.circle(720, 260, 26, rgb255(230, 228, 205));
    c.circle(732, 252, 24, rgb255(6, 8, 20));
    return;
  }
  // Clouds lit from the town.
  c.map_pixels([&](int x, int y, double& r, double& g, double& b, double& a) {
    // The noise is stretched wider than tall. Its weight grows from 0.15 at the top to 0.6 at the
    // bottom.
    double n = tile_fbm(x / 125.0, y / 60.0, 8, seed + 5, 4);
    double t = std::clamp(n * 1.6, 0.0, 1.0) * (0.15 + 0.45 * y / H);
    Rgb o = mix({r, g, b}, rgb255(70, 60, 72), t);
    r = o.r;
    g = o.g;
    b = o.b;
  });
  // Distant skyline in two layers, ending at the bottom (y 950 + 1000 = 1950 in the world).
  for (int layer = 0; layer < 2; ++layer) {
    Rgb col = layer ? rgb255(14, 15, 22) : rgb255(24, 25, 34);
    // Buildings stand on the bottom edge and are 40–110 px wide; the last one is trimmed to W.
    // Layer 0 is taller and lighter and is drawn first; layer 1 is shorter and darker and drawn
    // over it.
    double base = H;
    double x = 0;
    Rng r(seed + 100 + layer);
    while (x < W) {
      double bw = r.range(40, 110);
      double bh = layer ? r.range(120, 330) : r.range(200, 480);
      if (x + bw > W) bw = W - x;
      // Windows sit on a 12 x 16 px grid. Each cell draws from r, so the grid also decides the
      // random sequence for every building after it.
      c.rect(x, base - bh, bw, bh, col);
      // Lit windows.
      for (double wy = base - bh + 10; wy < base - 20; wy += 16)
        for (double wx = x + 6; wx < x + bw - 8; wx += 12)
          if (r.uniform() < (layer ? 0.12 : 0.06))
            c.rect(wx, wy, 5, 7, mix(rgb255(230, 180, 90), rgb255(160, 190, 230), r.uniform() * 0.5),
                   layer ? 0.75 : 0.4);
      // One building in five, on average, gets a 30 px mast.
      if (r.uniform() < 0.2) c.rect(x + bw / 2 - 1, base - bh - 30, 2, 30, col);  // mast
      x += bw;
    }
  }
}

// ---- Ladders (50 wide), drawn down from their top ------------------------------------

void ladder(Canvas& c, uint32_t seed) {
  Rgb steel = rgb255(150, 142, 120), dark = rgb255(60, 56, 48);
  int H = c.h();
  // Rails at x 7 and 43 run the full height, each with a dark edge and a light stripe; rungs
  // follow every 25 px from y 12.
  for (double x : {7.0, 43.0}) {
    c.rect(x - 4, 0, 8, H, dark);
    c.rect(x - 3, 0, 6, H, steel);
    c.rect(x - 3, 0, 2, H, shade(steel, 1.3));
  }
  for (int y = 12; y < H; y += 25) {
    c.rect(7, y - 3, 36, 6, dark);
    c.rect(7, y - 2, 36, 4, shade(steel, 0.9));
    c.rect(7, y - 2, 36, 1.5, shade(steel, 1.35));
  }
  // Rust, fixed to world positions of the rails.
  c.map_pixels([&](int x, int y, double& r, double& g, double& b, double& a) {
    // Transparent pixels are skipped, so rust only colours the rails and rungs.
    if (a <= 0) return;
    // A period argument of 1 << 12 stops the noise repeating along any ladder height used here.
    // Every ladder is drawn with seed 372, so all ladders share the same rust from their top down.
    double n = tile_fbm(x / 6.0, y / 6.0, 1 << 12, seed, 3);
    double t = std::clamp((n - 0.05) * 2.0, 0.0, 0.7);
    Rgb o = mix({r, g, b}, rgb255(120, 60, 28), t);
    r = o.r;
    g = o.g;
    b = o.b;
  });
  // Wall brackets every storey.
  for (int y = 40; y < H; y += 300) {
    c.rect(2, y, 46, 4, rgb255(70, 66, 58));
  }
}

PictureSpec tile(int n, std::string role, std::string how, std::function<void(Canvas&)> f,
                 int w = 100, int h = 100) {
  PictureSpec s;
  s.n = n;
  s.w = w;
  s.h = h;
  s.role = std::move(role);
  s.how = std::move(how);
  s.draw = std::move(f);
  s.sheet = "tiles";
  return s;
}

}  // namespace

void add_world_pictures(std::vector<PictureSpec>& out) {
  // Level 1: plastered concrete, red brick, warm light.
  out.push_back(tile(350, "room tile (level 1), walkable air", "plastered concrete, stains, grain",
                     [](Canvas& c) { plaster(c, rgb255(132, 124, 108), 350); }));
  out.push_back(tile(351, "wall (level 1), solid", "red brick courses",
                     [](Canvas& c) { bricks(c, rgb255(150, 70, 50), rgb255(88, 80, 72), 351); }));
  out.push_back(tile(393, "earth and foundation around the building, solid", "soil with stones",
                     [](Canvas& c) { earth(c, 393); }));
  out.push_back(tile(404, "yard and entrance (levels 1, 2), walkable air", "corrugated fence",
                     [](Canvas& c) { corrugated(c, rgb255(84, 96, 110), 404); }));
  {
    auto s = tile(125, "tall window over the two upper tile rows (level 1), keyed, covering its box",
                  "steel-framed wire-glass window onto the night, in the room wall", [](Canvas& c) {
                    // The window draws two copies of the level-1 room tile (same colour and seed
                    // 350), one above the other, so the wall around the window matches the
                    // neighbouring room tiles.
                    Canvas wall(100, 100);
                    plaster(wall, rgb255(132, 124, 108), 350);
                    c.blit(wall, 0, 0);
                    c.blit(wall, 0, 100);
                    Rgb steel = rgb255(70, 74, 78);
                    c.rect(14, 14, 72, 160, rgb255(24, 24, 28));
                    // Night outside: a dark sky with a far lit window and rain streaks.
                    c.vgradient(18, 18, 64, 152, rgb255(16, 22, 44), rgb255(40, 42, 60));
                    c.rect(26, 120, 30, 50, rgb255(20, 20, 28));
                    c.rect(32, 128, 5, 7, rgb255(230, 190, 100), 0.8);
                    c.rect(44, 146, 5, 7, rgb255(230, 190, 100), 0.5);
                    cairo_save(c.cr());
                    cairo_rectangle(c.cr(), 18, 18, 64, 152);
                    // The clip holds the rain and mesh inside the glass area, 18..82 by 18..170,
                    // until the restore.
                    cairo_clip(c.cr());
                    Rng r(125);
                    for (int i = 0; i < 40; ++i) {
                      double x = r.range(19, 81), y = r.range(19, 160);
                      c.line(x, y, x - 2, y + 8, 0.6, rgb255(150, 170, 200), 0.35);
                    }
                    // Wire mesh in the glass.
                    for (double d = -150; d < 100; d += 8) {
                      // Diagonal wires run both ways every 8 px. Starting at d = -150 lets lines
                      // that begin left of the glass still cross it.
                      c.line(18 + d, 18, 18 + d + 152, 170, 0.5, rgb255(120, 130, 150), 0.25);
                      c.line(82 - d, 18, 82 - d - 152, 170, 0.5, rgb255(120, 130, 150), 0.25);
                    }
                    cairo_restore(c.cr());
                    // Frame and mullions.
                    c.rect(12, 12, 76, 6, steel);
                    c.rect(12, 170, 76, 8, steel);
                    c.rect(12, 12, 6, 166, steel);
                    c.rect(82, 12, 6, 166, steel);
                    c.rect(47, 18, 6, 152, steel);
                    c.rect(18, 92, 64, 5, steel);
                    c.rect(12, 12, 76, 1.5, shade(steel, 1.6));
                    c.rect(8, 176, 84, 6, rgb255(110, 104, 96));
                    c.rect(8, 176, 84, 2, rgb255(160, 152, 140));
                    c.rect(8, 182, 84, 3, rgb255(40, 38, 36), 0.6);
                  },
                  100, 200);
    s.kind = PictureKind::keyed;
    out.push_back(s);
  }
  // Level 2: glazed tiles, cinder blocks, steel.
  out.push_back(tile(129, "room tile (level 2), walkable air", "glazed wall tiles with grime",
                     [](Canvas& c) { glazed_tiles(c, rgb255(150, 170, 160), rgb255(80, 88, 84), 129); }));
  out.push_back(tile(128, "hall and facade (levels 2 to 4), walkable air", "tall steel panelling",
                     [](Canvas& c) { steel_panels(c, rgb255(78, 96, 104), 128, 0.35); }));
  out.push_back(tile(126, "concrete block (levels 2, 3), solid", "rough cinder blocks",
                     [](Canvas& c) { blocks(c, rgb255(112, 112, 108), rgb255(64, 64, 62), 126); }));
  out.push_back(tile(133, "concrete column and wall (levels 2 to 4), solid", "cast concrete, formwork lines",
                     [](Canvas& c) { concrete(c, rgb255(118, 116, 110), 133, true); }));
  // Level 3: olive bunker blocks.
  out.push_back(tile(248, "room tile (levels 3, 4), walkable air", "olive painted blocks",
                     [](Canvas& c) { blocks(c, rgb255(104, 116, 84), rgb255(58, 64, 46), 248, 50, 25); }));
  // Level 4: rusted steel.
  out.push_back(tile(249, "room tile (level 4), walkable air", "riveted steel panels, rust",
                     [](Canvas& c) { steel_panels(c, rgb255(112, 82, 72), 249, 0.6); }));

  struct StripDef {
    int n;
    Top top;
    Rgb surface, front;
    bool keyed;
    const char* role;
    const char* how;
  };
  // Each entry becomes a 100 x 75 strip whose seed is its picture number; the keyed entries get
  // transparent lattice holes in the slab.
  const StripDef strips[] = {
      {345, Top::tiles, rgb255(150, 140, 120), rgb255(110, 104, 96), false, "floor strip (level 1)", "tiled floor"},
      {346, Top::planks, rgb255(140, 104, 70), rgb255(104, 98, 90), false, "floor strip (level 1)", "wooden planks"},
      {347, Top::concrete, rgb255(140, 136, 128), rgb255(108, 104, 98), false, "floor strip (level 1)", "concrete floor"},
      {348, Top::checker, rgb255(160, 150, 130), rgb255(104, 100, 94), false, "floor strip (level 1)", "chequered tiles"},
      {349, Top::line, rgb255(132, 130, 124), rgb255(100, 98, 94), false, "floor strip (level 1)", "concrete, yellow safety line"},
      {395, Top::plates, rgb255(130, 130, 134), rgb255(96, 96, 100), false, "floor strip (level 1)", "steel chequer plates"},
      {420, Top::concrete, rgb255(118, 112, 104), rgb255(88, 84, 80), false, "floor strip (level 1, lowest storey)", "worn concrete"},
      {352, Top::gravel, rgb255(96, 92, 88), rgb255(70, 66, 64), false, "roof strip and awning (levels 1, 2)", "gravel roof over a slab"},
      {121, Top::cobbles, rgb255(110, 108, 104), rgb255(74, 60, 48), false, "yard pavement (levels 1, 2)", "cobbles over earth"},
      {392, Top::concrete, rgb255(124, 124, 118), rgb255(80, 76, 70), false, "pavement and outdoor ledge (levels 1 to 4)", "paving slabs over earth"},
      {134, Top::concrete, rgb255(128, 134, 132), rgb255(96, 100, 100), false, "floor strip (levels 2, 3)", "concrete floor"},
      {127, Top::grating, rgb255(120, 128, 134), rgb255(86, 92, 98), true, "floor strip (levels 2, 3), keyed", "steel deck over an open lattice"},
      {135, Top::truss, rgb255(90, 96, 104), rgb255(60, 66, 74), false, "hall roof strip (level 2)", "roof deck on a steel truss"},
      {132, Top::gravel, rgb255(90, 90, 92), rgb255(74, 74, 78), false, "roof and ceiling strip (levels 2 to 4)", "roof slab"},
      {246, Top::tiles, rgb255(124, 118, 110), rgb255(92, 88, 84), false, "floor and roof strip (levels 2, 3)", "tiled slab"},
      {254, Top::plates, rgb255(124, 100, 88), rgb255(90, 70, 62), false, "floor strip (level 4)", "steel plates"},
      {257, Top::plates, rgb255(132, 108, 94), rgb255(96, 76, 66), true, "floor strip (level 4), keyed", "steel deck over an open lattice"},
  };
  for (const auto& d : strips) {
    // The lambda captures the StripDef by value, so it stays valid after this loop ends.
    auto s = tile(d.n, d.role, d.how,
                  [d](Canvas& c) { strip(c, d.top, d.surface, d.front, uint32_t(d.n), d.keyed); }, 100, 75);
    if (d.keyed) s.kind = PictureKind::keyed;
    out.push_back(s);
  }
  {
    // Both backdrops are 1000 x 1000 and move to the "backdrops" sheet: one with clouds and
    // skyline, one with stars and moon.
    auto s = tile(120, "backdrop (levels 1 to 4), world y 950..1949", "night sky, clouds, lit skyline",
                  [](Canvas& c) { night_sky(c, 120, true); }, 1000, 1000);
    s.sheet = "backdrops";
    out.push_back(s);
    auto u = tile(247, "upper backdrop (level 3), world y -50..949", "starry sky with the moon",
                  [](Canvas& c) { night_sky(c, 247, false); }, 1000, 1000);
    u.sheet = "backdrops";
    out.push_back(u);
  }
  {
    auto s = tile(100, "railing (level 2), keyed and see-through, drawn at s+250", "steel railing, posts every 50 px",
                  [](Canvas& c) {
                    Rgb steel = rgb255(120, 130, 136), ink = rgb255(24, 26, 28);
                    // Posts at x 4 and 54 space the posts 50 px apart, and rails run at y 8 and
                    // 48. A yellow kick plate at y 85–99 carries dark diagonal stripes every 20
                    // px.
                    for (double x : {4.0, 54.0}) {
                      c.rect(x - 3, 4, 8, 96, ink);
                      c.rect(x - 2, 4, 6, 96, steel);
                      c.rect(x - 2, 4, 2, 96, shade(steel, 1.35));
                    }
                    for (double y : {8.0, 48.0}) {
                      c.rect(0, y - 3, 100, 7, ink);
                      c.rect(0, y - 2, 100, 5, steel);
                      c.rect(0, y - 2, 100, 1.5, shade(steel, 1.4));
                    }
                    c.rect(0, 84, 100, 16, ink);
                    c.vgradient(0, 85, 100, 15, rgb255(200, 168, 40), rgb255(140, 110, 30));
                    for (int x = 0; x < 100; x += 20) c.line(x + 4, 99, x + 14, 85, 5, ink, 0.8);
                    c.grain(0, 0, 100, 100, 0.15, 10, 100, 100);
                  });
    s.kind = PictureKind::keyed;
    out.push_back(s);
  }
  // Each pair is a picture number and a height; 350, 650 and 950 are 50 px plus 300 per storey
  // covered. The role text is chosen from the height.
  const int ladders[][2] = {{372, 350}, {394, 650}, {396, 950}};
  for (auto& l : ladders) {
    auto s = tile(l[0],
                  std::string("ladder over ") + (l[1] == 350 ? "one storey" : l[1] == 650 ? "two storeys" : "three storeys") +
                      ", keyed, hung from the upper storey's s+325",
                  "steel rails and rungs every 25 px", [](Canvas& c) { ladder(c, 372); }, 50, l[1]);
    s.kind = PictureKind::keyed;
    s.sheet = "ladders";
    out.push_back(s);
  }
}

}  // namespace assetgen
