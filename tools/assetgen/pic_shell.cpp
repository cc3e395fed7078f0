// The shell's pictures: menu, pointer, logos, diary page, loading animation, overlays and
// the credit cards.
#include <cmath>

#include "assets.h"

namespace assetgen {
namespace {

// Outline colour shared by the title lettering and the menu buttons' border.
const Rgb kInk = rgb255(20, 18, 22);

// Thin wrapper over make_picture that defaults the sheet to "menu", so most shell pictures state
// only number, size, kind, role, description and drawing callback; overlays, loading frames and
// credit cards pass their own sheet.
PictureSpec shell(int n, int w, int h, PictureKind kind, std::string role, std::string how,
                  std::function<void(Canvas&)> f, const char* sheet = "menu") {
  return make_picture(n, w, h, kind, std::move(role), std::move(how), std::move(f), sheet);
}

// A small cross-section of a dark building, used behind the menu and on credit cards.
void building_scene(Canvas& c, uint32_t seed, double glow) {
  // Every position scales with the canvas size, so the same scene fills both the 800 x 600 menu
  // background and the credit cards. The seed fixes stars, ladders and doors, and glow only scales
  // the lamp cones' opacity.
  int W = c.w(), H = c.h();
  c.vgradient(0, 0, W, H, rgb255(8, 10, 22), rgb255(26, 24, 36));
  Rng r(seed);
  // Stars land only in the upper half (y up to H * 0.5); the building drawn afterwards hides those
  // that fall behind it.
  for (int i = 0; i < 120; ++i) c.circle(r.range(0, W), r.range(0, H * 0.5), r.range(0.4, 1.1), rgb255(220, 220, 255), r.range(0.2, 0.9));
  // The building starts 12% in from the left, spans 76% of the width and begins 22% down; with H =
  // 600 its top is at y 132.
  double bx = W * 0.12, bw = W * 0.76, top = H * 0.22;
  c.rect(bx - 6, top - 10, bw + 12, H - top + 10, rgb255(28, 26, 30));
  int storeys = 5;
  // Five equal storeys fill the space from top to H. With H = 600 each is (600 - 132) / 5 = 93.6
  // px high, and its bottom 12 px become the floor slab drawn just below.
  double sh = (H - top) / storeys;
  for (int s = 0; s < storeys; ++s) {
    double y = top + s * sh;
    c.rect(bx, y, bw, sh - 12, rgb255(54, 50, 46));
    // The grain is seeded per storey (seed + s), so no two storeys share the same texture.
    c.grain(int(bx), int(y), int(bw), int(sh - 12), 0.2, 20, 1000, seed + s);
    c.rect(bx, y + sh - 12, bw, 12, rgb255(82, 78, 72));
    c.rect(bx, y + sh - 12, bw, 3, rgb255(120, 114, 104));
    // Lamps with cones.
    for (double lx = bx + 60 + (s % 2) * 40; lx < bx + bw - 40; lx += 170) {
      // The enclosing loop shifts odd storeys' lamps 40 px right so they stagger between floors,
      // repeats every 170 px and stops 40 px short of the right wall. The cone fades from 0.45 *
      // glow alpha just under the lamp to nothing at the slab, and the trapezoid widens from 8 px
      // to 68 px.
      cairo_pattern_t* g = cairo_pattern_create_linear(0, y + 18, 0, y + sh - 12);
      cairo_pattern_add_color_stop_rgba(g, 0, 1.0, 0.85, 0.5, 0.45 * glow);
      cairo_pattern_add_color_stop_rgba(g, 1, 1.0, 0.85, 0.5, 0.0);
      cairo_move_to(c.cr(), lx - 4, y + 16);
      cairo_line_to(c.cr(), lx + 4, y + 16);
      cairo_line_to(c.cr(), lx + 34, y + sh - 12);
      cairo_line_to(c.cr(), lx - 34, y + sh - 12);
      cairo_close_path(c.cr());
      cairo_set_source(c.cr(), g);
      cairo_fill(c.cr());
      // Dropping our reference is enough; cairo holds its own reference while the pattern is the
      // source.
      cairo_pattern_destroy(g);
      c.rect(lx - 8, y + 10, 16, 6, rgb255(60, 60, 56));
      c.circle(lx, y + 17, 3, rgb255(255, 236, 170));
    }
    // A ladder and a door here and there.
    double lx = bx + 40 + r.range(0, bw - 120);
    // The ladder's x comes from the shared Rng, somewhere between bx + 40 and bx + bw - 80. Rungs
    // every 8 px run the full storey height, slab included, between two 2 px rails 14 px apart.
    for (double yy = y + 6; yy < y + sh; yy += 8) c.rect(lx, yy, 16, 2, rgb255(120, 112, 96));
    c.rect(lx, y, 2, sh, rgb255(120, 112, 96));
    c.rect(lx + 14, y, 2, sh, rgb255(120, 112, 96));
    // The door's x falls between bx + 30 and bx + bw - 50. It stands 44 px tall on the slab top,
    // and the inner panel leaves a 2 px frame on the top and sides, open at the bottom.
    double dx = bx + 30 + r.range(0, bw - 80);
    c.rect(dx, y + sh - 12 - 44, 26, 44, rgb255(70, 80, 86));
    c.rect(dx + 2, y + sh - 12 - 42, 22, 42, rgb255(96, 108, 112));
  }
  // The cornice is drawn last so it overlaps the top of the dark shell, 16 to 8 px above the first
  // storey.
  c.rect(bx - 10, top - 16, bw + 20, 8, rgb255(60, 58, 56));
}

// Stencil-like lettering with an outline and a rust-speckled face.
void title_text(Canvas& c, double x, double y, const std::string& s, double size) {
  // The glyph path is stroked 7 px wide in kInk and kept for the fill that follows. The fill
  // covers the inner half of the stroke, leaving a 3.5 px outline outside the letters.
  cairo_t* cr = c.cr();
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size);
  cairo_move_to(cr, x, y);
  cairo_text_path(cr, s.c_str());
  c.set(kInk);
  cairo_set_line_width(cr, 7);
  cairo_stroke_preserve(cr);
  // The gradient runs from the top of the em box (y - size) to the baseline: pale at the top, grey
  // from 55% down, rust-brown at the baseline.
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y - size, 0, y);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.93, 0.88, 0.78);
  cairo_pattern_add_color_stop_rgb(g, 0.55, 0.72, 0.66, 0.58);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.55, 0.36, 0.22);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

void button(Canvas& c, bool lit) {
  // Draws a fixed 200 x 50 plate whatever the canvas size. lit picks the warm face, a different
  // grain seed and the orange underline.
  Rgb face = lit ? rgb255(250, 214, 130) : rgb255(196, 190, 176);
  c.rect(0, 0, 200, 50, kInk);
  // A darker rim at 60% shade, then the face inset by one more pixel, so a thin shadow shows along
  // the right and bottom edges.
  c.rounded_rect_path(2, 2, 196, 46, 6);
  c.set(shade(face, 0.6));
  cairo_fill(c.cr());
  c.rounded_rect_path(3, 3, 194, 43, 5);
  c.set(face);
  cairo_fill(c.cr());
  // A lighter band over the top 18 px of the face fades into the plain face colour.
  c.vgradient(6, 5, 188, 18, shade(face, 1.12), face);
  c.grain(3, 3, 194, 43, 0.06, 5, 200, lit ? 5 : 4);
  // Two rivets sit at mid-height, 12 px in from each end. Each is a dark disc with a small
  // highlight offset up and left.
  for (double x : {12.0, 188.0}) {
    c.circle(x, 25, 3.2, shade(face, 0.45));
    c.circle(x - 0.8, 24.2, 1.2, shade(face, 1.3));
  }
  if (lit) {
    c.rect(20, 42, 160, 2, rgb255(255, 150, 40), 0.8);
  }
}

// k indexes both heads and lines, so it must lie in 0..19, the same range the caller loops over.
// An empty string in lines marks an unused row, and the first-character test below skips it.
void credit_card(Canvas& c, int k) {
  static const char* heads[20] = {
      "Morvask", "Idee", "Geschichte", "Programmierung", "Spielmechanik", "Leveldesign",
      "Grafik", "Figuren und Animation", "Musik", "Klänge", "Werkzeuge", "Tests",
      "Qualität", "Texte", "Handbuch", "Produktion", "Dank", "Besonderer Dank",
      "In Erinnerung", "Ende"};
  static const char* lines[20][3] = {
      {"Ein Spiel von Quenlit", "", ""},
      {"Lena Marquardt", "Jonas Feldhaus", ""},
      {"Lena Marquardt", "nach einem Traum", "von einem Tunnel im Wald"},
      {"Jonas Feldhaus", "Mira Oeltjen", ""},
      {"Mira Oeltjen", "Bastian Kreuzer", ""},
      {"Bastian Kreuzer", "Lena Marquardt", ""},
      {"Tilda Brenneke", "", ""},
      {"Tilda Brenneke", "Ole Wichmann", ""},
      {"Ole Wichmann", "", ""},
      {"Ole Wichmann", "Greta Sommerfeld", ""},
      {"Jonas Feldhaus", "Karl Ihmels", ""},
      {"Greta Sommerfeld", "Karl Ihmels", "Ida Rautenberg"},
      {"Ida Rautenberg", "", ""},
      {"Mira Oeltjen", "", ""},
      {"Greta Sommerfeld", "", ""},
      {"Quenlit", "", ""},
      {"allen Testerinnen und Testern", "", ""},
      {"unseren Familien", "und allen, die nachts", "das Licht brennen ließen"},
      {"Tom", "", ""},
      {"Danke fürs Spielen!", "", ""}};
  // Seed 500 + k gives every card a different building, and glow 0.7 dims the lamp cones compared
  // with the menu's 1.0.
  building_scene(c, 500 + k, 0.7);
  // Each card its own light: the colours of the four levels in turn.
  static const Rgb tints[4] = {rgb255(255, 170, 90), rgb255(90, 200, 190), rgb255(150, 200, 90), rgb255(230, 80, 60)};
  // An 8% wash over the whole card cycles through the four tints; for example, k = 5 uses the
  // second one.
  c.rect(0, 0, 800, 600, tints[k % 4], 0.08);
  // The hero somewhere in the building: a small dark figure in a lit room.
  {
    Rng r(900 + k);
    // The figure's x lies in 140..620. fy rebuilds building_scene's storey maths for H = 600 (top
    // 132, height 93.6) and puts the feet on a slab top: odd k gives 132 + 4 * 93.6 - 12 = 494.4,
    // the fourth storey's floor, and even k gives 213.6, the first storey's floor. These constants
    // must change together with building_scene.
    double fx = 140 + r.range(0, 480), fy = 600 * 0.22 + (k % 2 ? 4 : 1) * ((600 - 600 * 0.22) / 5) - 12;
    Rgb ink = rgb255(10, 8, 12);
    // Head, body, legs and arms are placed relative to the feet at (fx, fy).
    c.circle(fx, fy - 34, 4, ink);
    c.line(fx, fy - 30, fx + 1, fy - 14, 6, ink);
    c.line(fx + 1, fy - 14, fx - 4, fy, 3, ink);
    c.line(fx + 1, fy - 14, fx + 6, fy, 3, ink);
    c.line(fx, fy - 27, fx - 6, fy - 17, 2.5, ink);
    c.line(fx, fy - 27, fx + 7, fy - 19, 2.5, ink);
  }
  // A dark band for the text.
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 200, 0, 420);
  // The band covers y 200..420. It is opaque at 0.82 between 30% and 70% of its height (y
  // 266..354) and fades to nothing at both edges.
  cairo_pattern_add_color_stop_rgba(g, 0, 0, 0, 0.02, 0.0);
  cairo_pattern_add_color_stop_rgba(g, 0.3, 0.01, 0.01, 0.03, 0.82);
  cairo_pattern_add_color_stop_rgba(g, 0.7, 0.01, 0.01, 0.03, 0.82);
  cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0.02, 0.0);
  cairo_set_source(c.cr(), g);
  cairo_rectangle(c.cr(), 0, 200, 800, 220);
  cairo_fill(c.cr());
  cairo_pattern_destroy(g);
  // Card 0 is the title card. The stencil word is centred using its measured width, shown with its
  // single line, and the function returns before the heading logic.
  if (k == 0) {
    title_text(c, 400 - c.text_width("Morvask", 84, true) / 2, 320, "Morvask", 84);
    c.text_centered(400, 370, lines[0][0], 22, rgb255(230, 220, 200));
    return;
  }
  // The heading gets a 200 px rule beneath it, and up to three name rows follow 30 px apart from y
  // 336.
  c.text_centered(400, 280, heads[k], 40, rgb255(250, 200, 110), true);
  c.rect(300, 296, 200, 2, rgb255(250, 200, 110), 0.6);
  for (int i = 0; i < 3; ++i)
    if (lines[k][i][0]) c.text_centered(400, 336 + i * 30, lines[k][i], 22, rgb255(235, 232, 224));
}

void loading_frame(Canvas& c, int k) {
  c.rect(0, 0, 200, 200, rgb255(2, 2, 4));
  const double cx = 150, cy = 150;
  const int teeth = 10;
  // Over 24 frames the big cog turns exactly one tooth pitch (36°). Because the teeth are
  // identical, frame 23 runs back into frame 0 without a jump.
  double rot = (2 * M_PI / teeth) * k / 24.0;
  cairo_t* cr = c.cr();
  cairo_new_path(cr);
  // Forty vertices, four per tooth: steps 1 and 2 sit at the tip radius 30 and steps 0 and 3 at
  // the root radius 23, giving flat-topped teeth.
  for (int i = 0; i < teeth * 4; ++i) {
    double a = rot + i * (2 * M_PI / (teeth * 4));
    double rad = (i % 4 == 1 || i % 4 == 2) ? 30 : 23;
    double x = cx + rad * std::cos(a), y = cy + rad * std::sin(a);
    if (i == 0) cairo_move_to(cr, x, y);
    else cairo_line_to(cr, x, y);
  }
  cairo_close_path(cr);
  c.set(rgb255(200, 150, 70));
  // The path is kept after the fill so the same outline can be stroked 2 px wide in dark brown.
  cairo_fill_preserve(cr);
  c.set(rgb255(90, 60, 30));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  c.circle(cx, cy, 10, rgb255(40, 30, 20));
  c.circle(cx, cy, 5, rgb255(200, 150, 70));
  // A small cog turning the other way.
  double rot2 = -(2 * M_PI / 6) * k / 24.0;
  // Twenty-four vertices with the same four-step pattern make six teeth. rot2 turns one tooth
  // pitch (60°) backwards over 24 frames, so this cog also loops.
  cairo_new_path(cr);
  for (int i = 0; i < 24; ++i) {
    double a = rot2 + i * (2 * M_PI / 24);
    double rad = (i % 4 == 1 || i % 4 == 2) ? 15 : 10;
    double x = 113 + rad * std::cos(a), y = 128 + rad * std::sin(a);
    if (i == 0) cairo_move_to(cr, x, y);
    else cairo_line_to(cr, x, y);
  }
  cairo_close_path(cr);
  c.set(rgb255(150, 150, 156));
  cairo_fill(cr);
  c.circle(113, 128, 4, rgb255(40, 40, 44));
  // Integer division gives the dots: frames 0–5 show none, 6–11 one, 12–17 two and 18–23 three.
  std::string dots(size_t(k / 6), '.');
  c.text(96, 190, "Lade" + dots, 14, rgb255(220, 210, 190), true);
}

}  // namespace

void add_shell_pictures(std::vector<PictureSpec>& out) {
  using K = PictureKind;
  // Pictures are appended in this order: 1–8, the loading frames 10–33, 34–36, then the credit
  // cards 37–56.
  out.push_back(shell(1, 800, 50, K::opaque, "main menu bar, drawn at the top and at the bottom",
                      "riveted steel band with hazard edges", [](Canvas& c) {
                        c.vgradient(0, 0, 800, 50, rgb255(60, 62, 66), rgb255(30, 31, 34));
                        c.grain(0, 0, 800, 50, 0.15, 10, 800, 1);
                        // Hazard parallelograms run every 20 px along the bottom and top 6 px.
                        // Starting at x = -20 and running to 820 keeps both canvas edges covered.
                        for (int x = -20; x < 820; x += 20) {
                          cairo_move_to(c.cr(), x, 50);
                          cairo_line_to(c.cr(), x + 10, 44);
                          cairo_line_to(c.cr(), x + 20, 44);
                          cairo_line_to(c.cr(), x + 10, 50);
                          cairo_close_path(c.cr());
                          c.set(rgb255(200, 160, 40));
                          cairo_fill(c.cr());
                          cairo_move_to(c.cr(), x, 0);
                          cairo_line_to(c.cr(), x + 10, 6);
                          cairo_line_to(c.cr(), x + 20, 6);
                          cairo_line_to(c.cr(), x + 10, 0);
                          cairo_close_path(c.cr());
                          cairo_fill(c.cr());
                        }
                        // Rivets every 60 px along the centre line, each a dark head with a small
                        // off-centre highlight.
                        for (int x = 30; x < 800; x += 60) {
                          c.circle(x, 25, 3, rgb255(20, 20, 22));
                          c.circle(x - 1, 24, 1.2, rgb255(140, 140, 146));
                        }
                      }));
  out.push_back(shell(2, 800, 600, K::opaque, "main menu background", "the building at night in cross-section",
                      [](Canvas& c) {
                        building_scene(c, 2, 1.0);
                        // Keep the logo, the buttons and the maker lines readable.
                        // Darker towards the middle, where the logo, the buttons and the
                        // maker lines stand.
                        cairo_pattern_t* g = cairo_pattern_create_radial(400, 320, 60, 400, 320, 420);
                        // The darkening is 0.7 within radius 60 of (400, 320) and falls to 0.25 at
                        // radius 420. cairo_paint covers the whole canvas, and a gradient's
                        // default padding keeps 0.25 beyond that radius.
                        cairo_pattern_add_color_stop_rgba(g, 0, 0, 0, 0.02, 0.7);
                        cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0.02, 0.25);
                        cairo_set_source(c.cr(), g);
                        cairo_paint(c.cr());
                        cairo_pattern_destroy(g);
                      }));
  {
    // The dark outer arrow starts at (0.5, 0.5), putting the tip in the top-left pixel, and is
    // filled and stroked 1.4 px wide. A smaller warm arrow is then filled inside it.
    auto s = shell(3, 32, 32, K::keyed, "mouse pointer, tip at its top-left pixel", "arrow with an outline", [](Canvas& c) {
      cairo_t* cr = c.cr();
      cairo_move_to(cr, 0.5, 0.5);
      cairo_line_to(cr, 0.5, 24);
      cairo_line_to(cr, 7, 18);
      cairo_line_to(cr, 12, 29);
      cairo_line_to(cr, 16.5, 27);
      cairo_line_to(cr, 11.5, 16.5);
      cairo_line_to(cr, 20, 16.5);
      cairo_close_path(cr);
      c.set(rgb255(40, 30, 20));
      cairo_fill_preserve(cr);
      cairo_set_line_width(cr, 1.4);
      cairo_stroke(cr);
      cairo_move_to(cr, 2, 4);
      cairo_line_to(cr, 2, 20.5);
      cairo_line_to(cr, 7.5, 15.5);
      cairo_line_to(cr, 12.5, 26.5);
      cairo_line_to(cr, 14.5, 25.5);
      cairo_line_to(cr, 9.5, 15);
      cairo_line_to(cr, 16.5, 15);
      cairo_close_path(cr);
      c.set(rgb255(250, 210, 120));
      cairo_fill(cr);
      // Writes the top-left pixel directly in the warm colour at full opacity, so the tip pixel
      // itself carries colour.
      c.put(0, 0, 0.98, 0.85, 0.5, 1);
    });
    out.push_back(s);
  }
  out.push_back(shell(4, 200, 50, K::opaque, "main menu button", "enamel plate; the game writes the black label",
                      [](Canvas& c) { button(c, false); }));
  out.push_back(shell(5, 200, 50, K::opaque, "main menu button under the pointer", "warm lit enamel plate",
                      [](Canvas& c) { button(c, true); }));
  out.push_back(shell(6, 800, 600, K::opaque, "pause overlay (alpha sprite)", "dim blue-grey with \"Pause\"",
                      [](Canvas& c) {
                        // Drawn as an opaque dark picture with a rounded panel; the title baseline
                        // is at y 318 and the hint line at y 342.
                        c.rect(0, 0, 800, 600, rgb255(14, 16, 26));
                        c.rounded_rect_path(280, 250, 240, 100, 12);
                        c.set(rgb255(40, 44, 60));
                        cairo_fill(c.cr());
                        c.text_centered(400, 318, "Pause", 48, rgb255(240, 236, 220), true);
                        c.text_centered(400, 342, "P drücken zum Weiterspielen", 13, rgb255(190, 190, 200));
                      }, "overlays"));
  out.push_back(shell(7, 128, 128, K::opaque, "maker's logo of the logo intro (alpha sprite, drawn at up to 61 x 61)",
                      "glowing Q ring on black", [](Canvas& c) {
                        c.rect(0, 0, 128, 128, rgb255(0, 0, 0));
                        // The glow ring is transparent at radius 20 and at radius 62, peaking at
                        // 0.35 at 70% of the way between them, about radius 49.
                        cairo_pattern_t* g = cairo_pattern_create_radial(64, 64, 20, 64, 64, 62);
                        cairo_pattern_add_color_stop_rgba(g, 0, 0.2, 0.6, 1.0, 0.0);
                        cairo_pattern_add_color_stop_rgba(g, 0.7, 0.2, 0.6, 1.0, 0.35);
                        cairo_pattern_add_color_stop_rgba(g, 1, 0.2, 0.6, 1.0, 0.0);
                        cairo_set_source(c.cr(), g);
                        cairo_paint(c.cr());
                        cairo_pattern_destroy(g);
                        c.set(rgb255(210, 236, 255));
                        cairo_set_line_width(c.cr(), 12);
                        cairo_new_path(c.cr());
                        // The ring has radius 36 and a 12 px stroke, with a diagonal tail and an
                        // orange centre disc.
                        cairo_arc(c.cr(), 64, 60, 36, 0, 2 * M_PI);
                        cairo_stroke(c.cr());
                        c.line(78, 78, 104, 106, 12, rgb255(210, 236, 255));
                        c.circle(64, 60, 10, rgb255(255, 170, 60));
                      }, "menu"));
  out.push_back(shell(8, 800, 600, K::opaque, "diary page; 18 lines of text at x 200, y 100..440", "ruled paper on a dark desk",
                      [](Canvas& c) {
                        c.vgradient(0, 0, 800, 600, rgb255(40, 28, 20), rgb255(22, 14, 10));
                        c.grain(0, 0, 800, 600, 0.25, 20, 800, 8);
                        // The page's shadow is the same rectangle offset 8 px down and right at
                        // 40% black.
                        c.rect(158, 58, 600, 510, rgb255(0, 0, 0), 0.4);
                        c.rect(150, 50, 600, 510, rgb255(230, 220, 190));
                        c.grain(150, 50, 600, 510, 0.08, 20, 800, 9);
                        c.speckle(150, 50, 600, 510, 0.03, 10);
                        for (int i = 0; i < 23; ++i) {
                          // Rules every 20 px from y 94.5 to 534.5. The half-pixel offset puts
                          // each 1 px line on a single pixel row.
                          double y = 114.5 + 20 * i - 20;
                          if (y < 70) continue;
                          c.line(150, y, 750, y, 1, rgb255(140, 160, 200), 0.6);
                        }
                        // Red margin line at x 188.
                        c.line(188, 50, 188, 560, 1.2, rgb255(200, 80, 80), 0.7);
                        // A coffee ring; no date, for the page serves both the first
                        // entry and the last.
                        cairo_set_line_width(c.cr(), 5);
                        // The ring has radius 34 at (660, 500), stroked 5 px wide at 25% opacity.
                        c.set(rgb255(150, 110, 70), 0.25);
                        cairo_new_path(c.cr());
                        cairo_arc(c.cr(), 660, 500, 34, 0, 2 * M_PI);
                        cairo_stroke(c.cr());
                      }, "menu"));
  // The lambda captures k by value, so each frame keeps its own index when it is drawn later.
  for (int k = 0; k < 24; ++k)
    out.push_back(shell(10 + k, 200, 200, K::opaque, "loading animation frame " + std::to_string(k + 1) + " of 24, drawn at (600, 400)",
                        "two turning cogs and \"Lade\"", [k](Canvas& c) { loading_frame(c, k); }, "loading"));
  out.push_back(shell(34, 800, 600, K::opaque, "fade overlay and the darkness of the levels (alpha sprite)",
                      "RGB(1,1,1), so the black key never hides it", [](Canvas& c) {
                        c.rect(0, 0, 800, 600, rgb255(1, 1, 1));
                      }, "overlays"));
  out.push_back(shell(35, 800, 600, K::opaque, "alarm flash overlay (alpha sprite)", "red, brighter at the edges",
                      [](Canvas& c) {
                        // A red base with a radial wash: transparent within radius 100, rising to
                        // 0.8 at radius 520, so the corners glow brightest.
                        c.rect(0, 0, 800, 600, rgb255(200, 10, 0));
                        cairo_pattern_t* g = cairo_pattern_create_radial(400, 300, 100, 400, 300, 520);
                        cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.1, 0.05, 0);
                        cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.1, 0.05, 0.8);
                        cairo_set_source(c.cr(), g);
                        cairo_paint(c.cr());
                        cairo_pattern_destroy(g);
                      }, "overlays"));
  {
    auto s = shell(36, 400, 100, K::keyed, "title logo of the main menu (alpha sprite), key RGB(255,100,255)",
                   "stencil letters \"Morvask\"", [](Canvas& c) {
                     // The word is centred on x 200 of the 400 x 100 picture, with its baseline at
                     // y 82.
                     double w = c.text_width("Morvask", 78, true);
                     title_text(c, 200 - w / 2, 82, "Morvask", 78);
                   });
    // Sets this picture's key colour to RGB(255, 100, 255), as its role states.
    s.key[0] = 255;
    s.key[1] = 100;
    s.key[2] = 255;
    out.push_back(s);
  }
  // Twenty cards numbered 37–56; k is captured by value, like the loading frames.
  for (int k = 0; k < 20; ++k)
    out.push_back(shell(37 + k, 800, 600, K::opaque, "credit card " + std::to_string(k + 1) + " of 20",
                        "heading and names over the building at night", [k](Canvas& c) { credit_card(c, k); }, "credits"));
}

}  // namespace assetgen
