// Doors, levers, signs, lamps, pipes, clocks and the other pieces set into the building.
#include <cmath>
#include <cstdio>

#include "assets.h"

namespace assetgen {
namespace {

// Outline colour shared by every drawing here; most shapes are filled with it first and then
// covered by a smaller fill, which leaves a dark rim.
const Rgb kInk = rgb255(20, 18, 22);

// Forwards to make_picture and adds a default sheet, so every picture lands on "props" unless a
// caller names another; the clock digits pass "digits".
PictureSpec prop(int n, int w, int h, PictureKind kind, std::string role, std::string how,
                 std::function<void(Canvas&)> f, const char* sheet = "props") {
  return make_picture(n, w, h, kind, std::move(role), std::move(how), std::move(f), sheet);
}

// Writes the three channels into the spec's key in place; callers build the spec by value first,
// set the key, and only then push the finished copy.
void with_key(PictureSpec& s, int r, int g, int b) {
  s.key[0] = r;
  s.key[1] = g;
  s.key[2] = b;
}

// A door 100 x 200 in its frame; the lower edge stands on the floor line.
enum class DoorStyle { wood, steel, heavy };
// Draws on a 100 x 200 canvas in a fixed order: optional casing, frame, then either the open
// passage or the closed leaf, then the threshold. Style picks the frame and leaf colours, with
// three ternary branches for wood, steel and heavy. A wall whose channels sum to zero or less
// skips the casing; the keyed doors below pass Rgb{} for this, and the opaque ones pass their
// level's wall colour.
void door(Canvas& c, DoorStyle style, bool open, Rgb wall) {
  Rgb frame = style == DoorStyle::wood ? rgb255(92, 88, 84) : style == DoorStyle::steel ? rgb255(70, 84, 92) : rgb255(84, 60, 54);
  Rgb leaf = style == DoorStyle::wood ? rgb255(120, 82, 52) : style == DoorStyle::steel ? rgb255(96, 112, 118) : rgb255(128, 90, 70);
  // Opaque doors carry the wall around their frame; keyed ones let the room show.
  if (wall.r + wall.g + wall.b > 0) {
    // A steel casing over the whole picture, so no patch of wall shows around the frame.
    Rgb casing = shade(mix(wall, rgb255(70, 70, 74), 0.6), 0.9);
    // The outline covers the whole canvas, and the gradient and grain start one pixel in so the
    // rim stays dark.
    c.rect(0, 0, 100, 200, kInk);
    c.vgradient(1, 1, 98, 199, shade(casing, 1.15), shade(casing, 0.8));
    c.grain(1, 1, 98, 199, 0.12, 10, 100, 600);
    // Bevel: the top and left strips are brightened and the right strip darkened, which makes the
    // casing read as lit from the upper left.
    c.rect(1, 1, 98, 2, shade(casing, 1.5), 0.8);
    c.rect(1, 1, 2, 199, shade(casing, 1.4), 0.6);
    c.rect(97, 1, 2, 199, shade(casing, 0.5), 0.8);
    // Six rivets in three rows of two near the casing's sides, each a dark dot with a small bright
    // dot offset half a pixel up and left.
    for (double y : {20.0, 100.0, 180.0})
      for (double x : {6.0, 94.0}) {
        c.circle(x, y, 1.8, shade(casing, 0.45));
        c.circle(x - 0.5, y - 0.5, 0.8, shade(casing, 1.6));
      }
  }
  // Lintel sign lamp above the frame.
  c.rect(12, 8, 76, 192, shade(frame, 0.45));
  // The frame's face lies over a darker outline two pixels larger, from x 12 to 88, and its top
  // three rows are brightened.
  c.rect(14, 10, 72, 190, frame);
  c.rect(14, 10, 72, 3, shade(frame, 1.3));
  if (open) {
    // Dark passage with a faint far light, the leaf swung inwards at the left.
    c.vgradient(20, 18, 60, 182, rgb255(14, 14, 18), rgb255(30, 28, 30));
    c.rect(40, 30, 20, 150, rgb255(60, 54, 40), 0.25);
    // The swung leaf is a trapezoid narrowing from x 20 to 32, 10 to 12 pixels shorter at each
    // end, so it seems to recede. It is filled with a darker leaf colour and then edged with a
    // lighter line.
    cairo_move_to(c.cr(), 20, 18);
    cairo_line_to(c.cr(), 32, 28);
    cairo_line_to(c.cr(), 32, 190);
    cairo_line_to(c.cr(), 20, 200);
    cairo_close_path(c.cr());
    c.set(shade(leaf, 0.75));
    cairo_fill(c.cr());
    c.line(32, 28, 32, 190, 1.5, shade(leaf, 1.2));
    // Dark floor strip inside the doorway, drawn before the threshold, which later overlaps its
    // edges.
    c.rect(20, 194, 60, 6, rgb255(40, 36, 34));
  } else {
    // The closed leaf is a dark rectangle with a gradient one pixel in, the same rim technique as
    // the casing.
    c.rect(20, 18, 60, 182, shade(leaf, 0.5));
    c.vgradient(21, 19, 58, 181, shade(leaf, 1.1), shade(leaf, 0.85));
    if (style == DoorStyle::wood) {
      // Two raised panels for the wood door. Each is a darker rectangle with a lighter one inset
      // by 2 pixels, upper panel 60 high and lower 80 high.
      c.rect(28, 30, 44, 60, shade(leaf, 0.8));
      c.rect(28, 105, 44, 80, shade(leaf, 0.8));
      c.rect(30, 32, 40, 56, shade(leaf, 1.05));
      c.rect(30, 107, 40, 76, shade(leaf, 1.05));
    } else {
      // Steel and heavy doors share this branch: three horizontal bands, four corner rivets and a
      // small window with three vertical wires.
      for (double y : {30.0, 100.0, 170.0}) c.rect(21, y, 58, 4, shade(leaf, 0.7));
      for (double y : {24.0, 194.0})
        for (double x : {26.0, 74.0}) c.circle(x, y, 1.8, shade(leaf, 0.5));
      c.rect(34, 40, 32, 18, rgb255(20, 24, 28));  // window
      c.rect(35, 41, 30, 16, rgb255(40, 54, 62));
      for (double x : {42.0, 50.0, 58.0}) c.line(x, 41, x, 57, 1, shade(leaf, 0.6));
    }
    // Heavy doors alone add six yellow stripes, each 5 wide, at x 21, 31, … 71 along the bottom of
    // the leaf.
    if (style == DoorStyle::heavy) {
      for (int k = 0; k < 6; ++k) {
        c.rect(21 + k * 10, 186, 5, 10, rgb255(200, 170, 40), 0.9);
      }
    }
    // Handle.
    c.rect(68, 108, 8, 4, rgb255(40, 38, 36));
    // The bright upper half of the dark handle bar gives it a lit top edge.
    c.rect(68, 108, 8, 2, rgb255(190, 184, 170));
    // Grain is laid over the whole leaf after the panels and handle, so it textures them too.
    c.grain(20, 18, 60, 182, 0.12, 10, 100, 601);
  }
  // Threshold on the floor line.
  c.rect(14, 196, 72, 4, rgb255(50, 48, 46));
}

// A lever 50 x 75 on the wall: handle up at rest, tilted when pulled.
void lever(Canvas& c, bool save, int pulled /* 0 rest, 1 pulled facing right, -1 facing left */) {
  // Save levers are green and other levers red; the same flag also picks the plate symbol and the
  // knob colour below.
  Rgb box = save ? rgb255(52, 120, 80) : rgb255(170, 60, 40);
  // Box outline and body: the body is 30 x 44 on a 32 x 46 ink outline, and the gradient is inset
  // once more.
  c.rect(9, 27, 32, 46, kInk);
  c.rect(10, 28, 30, 44, box);
  c.vgradient(11, 29, 28, 42, shade(box, 1.25), shade(box, 0.8));
  // Four bolts at the corners of the plate.
  for (double y : {32.0, 68.0})
    for (double x : {14.0, 36.0}) c.circle(x, y, 1.4, shade(box, 0.5));
  // Slot.
  c.rect(22, 36, 6, 28, rgb255(24, 22, 20));
  // The save plate carries a light square with a dark tab at its top; other plates carry a yellow
  // diagonal stroke instead.
  if (save) {
    // A disk symbol on the plate.
    c.rect(13, 60, 10, 10, rgb255(220, 230, 220));
    c.rect(15, 60, 6, 4, rgb255(40, 60, 50));
  } else {
    c.line(31, 60, 37, 66, 2, rgb255(240, 210, 60));
  }
  // The handle turns about the middle of the slot, at (25, 50), and is 34 long.
  double pivot_x = 25, pivot_y = 50;
  // The angle is measured from straight up. At rest it is 0, giving a knob at (25, 16). Pulled = 1
  // gives −1.1 rad, so the sine is negative and the knob moves left, which matches the "pulled to
  // the left" descriptions below. Pulled = −1 mirrors this to the right.
  double angle = pulled == 0 ? 0 : (pulled > 0 ? -1.1 : 1.1);  // pulled towards the puller
  double hx = pivot_x + std::sin(angle) * 34, hy = pivot_y - std::cos(angle) * 34;
  // The wide ink stroke under the narrower grey one outlines the handle by one pixel on each side.
  c.line(pivot_x, pivot_y, hx, hy, 6, kInk);
  c.line(pivot_x, pivot_y, hx, hy, 4, rgb255(170, 170, 176));
  // Knob: ink outline, a coloured fill that depends on save, and a white highlight at 70% alpha
  // offset up and left.
  c.circle(hx, hy, 5.5, kInk);
  c.circle(hx, hy, 4.5, save ? rgb255(60, 200, 110) : rgb255(220, 50, 40));
  c.circle(hx - 1.5, hy - 1.5, 1.5, rgb255(255, 255, 255), 0.7);
  // The pivot cap is drawn last so it covers where the handle starts.
  c.circle(pivot_x, pivot_y, 4, rgb255(60, 60, 64));
}

// A sign plate with German lettering, filling the canvas. The lettering stands within
// the plate, clear of its rim and of a symbol `symbol_w` wide at the plate's right end;
// a line too long for that room is set smaller, never cut.
void sign(Canvas& c, Rgb plate, Rgb ink, const std::string& line1, const std::string& line2,
          double size, double symbol_w = 0) {
  // The margin is reserved on both sides, so the lettering width is the canvas width minus 8 and
  // minus the symbol width.
  constexpr double kMargin = 4;   // from the plate's outer edge to the lettering
  // Outer rounded rectangle in ink, then the plate one pixel in with a slightly smaller corner
  // radius, which leaves a dark rim of about one pixel.
  c.rounded_rect_path(0.5, 0.5, c.w() - 1, c.h() - 1, 3);
  c.set(kInk);
  cairo_fill(c.cr());
  c.rounded_rect_path(1.5, 1.5, c.w() - 3, c.h() - 3, 2.5);
  c.set(plate);
  cairo_fill(c.cr());
  // The last grain argument is computed from the plate's size, w × 7 + h. For example, a 100 x 60
  // plate gives 760.
  c.grain(2, 2, c.w() - 4, c.h() - 4, 0.15, 5, 100, uint32_t(c.w() * 7 + c.h()));
  // The lettering is centred in the room left of the symbol, not on the canvas. For example, with
  // width 90 and symbol_w 18, room is 64 and cx is 36.
  const double room = c.w() - 2 * kMargin - symbol_w, cx = kMargin + room / 2;
  // The first line is fitted to the room starting from the requested size. The result also sets
  // the line spacing and the baseline offsets below.
  const double size1 = c.fitted_size(line1, size, room, true);
  // One line sits on a baseline 0.36 × size below the middle, which roughly centres capitals
  // vertically. With two lines, the first baseline is 0.2 × size above the middle. For example,
  // with SPEICHERN on a 60-high plate at size 15, the baseline is 33 for one line and 27 for two.
  double y = line2.empty() ? c.h() / 2.0 + size1 * 0.36 : c.h() / 2.0 - size1 * 0.2;
  c.text_centered(cx, y, line1, size1, ink, true);
  if (!line2.empty())
    c.text_centered(cx, y + size1 * 1.15, line2, c.fitted_size(line2, size * 0.8, room, true), ink, true);
}

// The apex is r above (cx, cy) and the base r × 0.7 below, with half-width r × 0.95. The inner
// yellow triangle is the same shape scaled by 0.72 about (cx, cy), which is not its centroid, so
// the ink border is wider at the base than at the apex.
void warning_triangle(Canvas& c, double cx, double cy, double r, const std::string& glyph) {
  cairo_move_to(c.cr(), cx, cy - r);
  cairo_line_to(c.cr(), cx + r * 0.95, cy + r * 0.7);
  cairo_line_to(c.cr(), cx - r * 0.95, cy + r * 0.7);
  cairo_close_path(c.cr());
  c.set(kInk);
  // The ink path is filled and then stroked 2 wide, so the dark edge reaches one pixel beyond the
  // filled shape.
  cairo_fill_preserve(c.cr());
  cairo_set_line_width(c.cr(), 2);
  cairo_stroke(c.cr());
  double k = 0.72;
  cairo_move_to(c.cr(), cx, cy - r * k);
  cairo_line_to(c.cr(), cx + r * 0.95 * k, cy + r * 0.7 * k);
  cairo_line_to(c.cr(), cx - r * 0.95 * k, cy + r * 0.7 * k);
  cairo_close_path(c.cr());
  c.set(rgb255(236, 196, 40));
  cairo_fill(c.cr());
  // The glyph is drawn at 0.8 × r with its baseline at r × 0.45 below cy. For example, with r = 25
  // the baseline is about 11 below cy.
  c.text_centered(cx, cy + r * 0.45, glyph, r * 0.8, kInk, true);
}

// Draws on a 50 x 25 canvas. The spare flag only changes the shade's fill colour.
void wall_lamp(Canvas& c, bool spare) {
  // Bracket from the left, a caged shade whose centre sits where the two cones meet.
  c.rect(2, 4, 6, 12, kInk);
  // Wall plate at the left edge, with an arm 3 wide running from it to the shade.
  c.rect(3, 5, 4, 10, rgb255(80, 80, 84));
  c.line(6, 8, 24, 8, 3, rgb255(70, 70, 74));
  // Shade: an ink trapezoid from x 18 to 50, then a fill one pixel in along each side, followed by
  // a faint highlight along the top.
  cairo_move_to(c.cr(), 21, 4);
  cairo_line_to(c.cr(), 47, 4);
  cairo_line_to(c.cr(), 50, 16);
  cairo_line_to(c.cr(), 18, 16);
  cairo_close_path(c.cr());
  c.set(kInk);
  cairo_fill(c.cr());
  cairo_move_to(c.cr(), 22, 5);
  cairo_line_to(c.cr(), 46, 5);
  cairo_line_to(c.cr(), 48.5, 15);
  cairo_line_to(c.cr(), 19.5, 15);
  cairo_close_path(c.cr());
  c.set(spare ? rgb255(60, 90, 70) : rgb255(70, 74, 60));
  cairo_fill(c.cr());
  c.line(24, 6, 44, 6, 1.5, rgb255(140, 140, 120), 0.7);
  // Bulb glowing under the shade.
  c.circle(34, 18, 5.5, kInk);
  // Bulb at (34, 18): ink outline, warm fill and a near-white spot offset up and left. The lamp
  // role strings give the bulb's x as 34.
  c.circle(34, 18, 4.5, rgb255(255, 236, 170));
  c.circle(33, 17, 2, rgb255(255, 255, 240));
  // Cage over the bulb: three vertical bars from the shade's lower edge down to a rail at y 23.
  for (double x : {26.0, 34.0, 42.0}) c.line(x, 15, x, 23, 1, rgb255(50, 50, 50));
  c.line(25, 23, 43, 23, 1, rgb255(50, 50, 50));
}

// Draws a 40 x 20 pipe segment. The body is a horizontal band from y 5 to 16 with a gradient for
// roundness, and kind chooses the flanges and fittings. The loop below passes 0 to 5, and 5 falls
// to the default branch.
void pipe_piece(Canvas& c, int kind) {
  Rgb p = rgb255(110, 120, 116);
  c.rect(0, 5, 40, 11, kInk);
  c.vgradient(0, 6, 40, 9, shade(p, 1.3), shade(p, 0.6));
  // A flange is a ring 6 wide and 17 high centred on x, standing out 3 pixels above and below the
  // body.
  auto flange = [&](double x) {
    c.rect(x - 3, 2, 6, 17, kInk);
    c.vgradient(x - 2, 3, 4, 15, shade(p, 1.2), shade(p, 0.6));
  };
  switch (kind) {
    case 0: flange(3); break;                       // starts at a wall flange
    case 1: flange(20); break;
    case 2:                                          // valve wheel
      flange(8);
      // Valve wheel: red disc with an ink outline and an ink hub, centred on the top edge of the
      // body at y 6.
      c.circle(26, 6, 6, kInk);
      c.circle(26, 6, 5, rgb255(170, 40, 30));
      c.circle(26, 6, 2, kInk);
      break;
    case 3: flange(12); flange(30); break;
    // The end cap is an ink block over the last three columns, just right of the flange at 36.
    case 4: flange(36); c.rect(37, 3, 3, 15, kInk); break;  // ends in a cap
    // Default: a centre flange with a red tag on top of it, reaching the canvas top.
    default: flange(20); c.rect(14, 0, 12, 5, kInk); c.rect(16, 0, 8, 5, rgb255(200, 40, 30)); break;
  }
  // Grain is applied last over the whole canvas, so it lies on the flanges and fittings too. Its
  // last argument, 377 + kind, equals the picture number the loop gives this piece.
  c.grain(0, 0, 40, 20, 0.15, 5, 40, uint32_t(377 + kind));
}

// Draws a two-digit seven-segment readout of n on a 30 x 20 panel.
void digits(Canvas& c, int n) {
  c.rect(0, 0, 30, 20, rgb255(30, 30, 34));
  c.rect(1, 1, 28, 18, rgb255(12, 8, 8));
  char buf[4];
  // buf always holds at most three characters and a terminator. Only buf[0] and buf[1] are read as
  // digits below, so both are digit characters only for n from 0 to 99; the caller passes 0 to 59.
  std::snprintf(buf, sizeof buf, "%02d", n);
  // Seven-segment digits, lit segments red, unlit ones faint.
  static const int seg[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  for (int d = 0; d < 2; ++d) {
    // The digit character minus '0' indexes the table of segment masks, one per digit.
    int v = seg[buf[d] - '0'];
    // The digits start at x 4 and 16, each about 9 wide and 14 tall from y 3.
    double ox = 4 + d * 12, oy = 3;
    // Each segment is drawn whether or not it is set; the bit only picks the bright or the faint
    // colour, so every digit shows all seven segments.
    auto s = [&](int bit, double x0, double y0, double x1, double y1) {
      bool on = v & (1 << bit);
      c.line(ox + x0, oy + y0, ox + x1, oy + y1, 2, on ? rgb255(255, 60, 40) : rgb255(50, 16, 14));
    };
    // From the coordinates, bit 0 is the top, 1 upper right, 2 lower right, 3 bottom, 4 lower
    // left, 5 upper left and 6 the middle segment.
    s(0, 1.5, 0, 7.5, 0);
    s(1, 8.5, 1, 8.5, 6.5);
    s(2, 8.5, 8.5, 8.5, 13);
    s(3, 1.5, 14, 7.5, 14);
    s(4, 0.5, 8.5, 0.5, 13);
    s(5, 0.5, 1, 0.5, 6.5);
    s(6, 1.5, 7.5, 7.5, 7.5);
  }
}

void round_lamp(Canvas& c, Rgb lit, bool housing) {
  // The housing variant returns early with dark glass and never reads lit; picture 253 passes
  // black for it.
  if (housing) {
    c.rect(0, 0, 20, 20, rgb255(44, 44, 48));
    c.rect(1, 1, 18, 18, rgb255(90, 90, 96));
    c.rect(1, 1, 18, 2, rgb255(130, 130, 136));
    c.circle(10, 10, 6.5, rgb255(20, 20, 22));
    c.circle(10, 10, 5, rgb255(50, 44, 40));
    return;
  }
  c.rect(0, 0, 20, 20, rgb255(44, 44, 48));
  c.rect(1, 1, 18, 18, rgb255(90, 90, 96));
  // Lit glass: a rim at half brightness, the glass colour, and a spot mixed 70% toward white,
  // offset up and left.
  c.circle(10, 10, 7.5, shade(lit, 0.5));
  c.circle(10, 10, 6, lit);
  c.circle(8, 8, 2.5, mix(lit, rgb255(255, 255, 255), 0.7));
}

}  // namespace

// Appends each prop picture to out in a fixed order, not sorted by number. Every lambda draws on
// its own canvas of the given size.
void add_prop_pictures(std::vector<PictureSpec>& out) {
  using K = PictureKind;
  // Level wall colours, captured by value into the opaque door lambdas. wall4 has the same values
  // as the window picture's background further down.
  Rgb wall2 = rgb255(78, 96, 104), wall4 = rgb255(112, 82, 72);
  // The keyed doors pass Rgb{} so door skips the casing; the opaque doors pass a wall colour and
  // get the full steel casing.
  out.push_back(prop(196, 100, 200, K::keyed, "door open (level 1; level 2's start door), keyed, at stand + (325, 150)",
                     "open doorway in a frame", [](Canvas& c) { door(c, DoorStyle::wood, true, Rgb{}); }));
  out.push_back(prop(205, 100, 200, K::keyed, "door closed (level 1; level 2's start door), keyed",
                     "panelled door in a frame", [](Canvas& c) { door(c, DoorStyle::wood, false, Rgb{}); }));
  out.push_back(prop(130, 100, 200, K::opaque, "door open (levels 2, 3)", "open steel door",
                     [wall2](Canvas& c) { door(c, DoorStyle::steel, true, wall2); }));
  out.push_back(prop(131, 100, 200, K::opaque, "door closed (levels 2, 3)", "steel door with a wired window",
                     [wall2](Canvas& c) { door(c, DoorStyle::steel, false, wall2); }));
  out.push_back(prop(255, 100, 200, K::opaque, "door open (level 4)", "open heavy door",
                     [wall4](Canvas& c) { door(c, DoorStyle::heavy, true, wall4); }));
  out.push_back(prop(256, 100, 200, K::opaque, "door closed (level 4)", "heavy door with hazard stripes",
                     [wall4](Canvas& c) { door(c, DoorStyle::heavy, false, wall4); }));

  out.push_back(prop(403, 50, 75, K::keyed, "lever at rest, keyed, at stand + (375, 275)", "red box, handle up",
                     [](Canvas& c) { lever(c, false, 0); }));
  // Pulled = 1 gives the handle tilted left, which is why "facing right" pairs with "pulled to the
  // left".
  out.push_back(prop(206, 50, 75, K::keyed, "lever pulled facing right", "handle pulled to the left",
                     [](Canvas& c) { lever(c, false, 1); }));
  out.push_back(prop(207, 50, 75, K::keyed, "lever pulled facing left", "handle pulled to the right",
                     [](Canvas& c) { lever(c, false, -1); }));
  out.push_back(prop(199, 50, 75, K::keyed, "save lever at rest", "green box with a disk, handle up",
                     [](Canvas& c) { lever(c, true, 0); }));
  out.push_back(prop(197, 50, 75, K::keyed, "save lever pulled facing right", "handle pulled to the left",
                     [](Canvas& c) { lever(c, true, 1); }));
  out.push_back(prop(198, 50, 75, K::keyed, "save lever pulled facing left", "handle pulled to the right",
                     [](Canvas& c) { lever(c, true, -1); }));

  out.push_back(prop(200, 100, 60, K::keyed, "sign at each save lever, keyed, at stand + (350, 175)",
                     "\"SPEICHERN\" plate", [](Canvas& c) {
                       sign(c, rgb255(40, 120, 80), rgb255(235, 240, 230), "SPEICHERN", "Hebel ziehen", 15);
                     }));
  {
    // Each keyed decoration in these blocks is built, given the same key through with_key, and
    // then pushed.
    auto s = prop(201, 50, 100, K::keyed, "decoration (level 1), key RGB(255,100,200)", "fuse box with a warning",
                  [](Canvas& c) {
                                        // Fuse box: grey cabinet, warning triangle, caption, and a
                                        // cable down to the bottom edge drawn as an ink stroke
                                        // under a grey one.
                                        c.rect(4, 8, 42, 70, kInk);
                    c.vgradient(5, 9, 40, 68, rgb255(150, 154, 150), rgb255(100, 104, 100));
                    warning_triangle(c, 25, 34, 14, "!");
                    c.text_centered(25, 66, "STROM", 9, kInk, true);
                    c.line(25, 78, 25, 100, 4, kInk);
                    c.line(25, 78, 25, 100, 2, rgb255(60, 60, 60));
                  });
    with_key(s, 255, 100, 200);
    out.push_back(s);
  }
  {
    auto s = prop(202, 70, 90, K::keyed, "decoration (level 2), key RGB(255,100,200)", "torn poster \"VERMISST\"",
                  [](Canvas& c) {
                                        // The poster does not fill its canvas; a 4-pixel margin
                                        // around it stays blank.
                                        c.rect(4, 4, 62, 80, rgb255(200, 192, 160));
                    c.grain(4, 4, 62, 80, 0.2, 5, 70, 202);
                    c.text_centered(35, 19, "VERMISST", 9.5, rgb255(140, 20, 20), true);
                    c.rect(18, 26, 34, 34, rgb255(90, 84, 70));
                    c.circle(35, 38, 8, rgb255(160, 150, 120));
                    c.rect(25, 46, 20, 14, rgb255(160, 150, 120));
                    c.text_centered(35, 72, "Wer hat Tom", 7, kInk);
                    c.text_centered(35, 80, "gesehen?", 7, kInk);
                    // The torn corner is a quadrilateral at the lower right filled with the clear
                    // operator, which cuts it out to full transparency. The operator is then set
                    // back to over so any later drawing on the context composites normally.
                    cairo_move_to(c.cr(), 50, 84);
                    cairo_line_to(c.cr(), 66, 66);
                    cairo_line_to(c.cr(), 66, 90);
                    cairo_line_to(c.cr(), 50, 90);
                    cairo_close_path(c.cr());
                    cairo_set_operator(c.cr(), CAIRO_OPERATOR_CLEAR);
                    cairo_fill(c.cr());
                    cairo_set_operator(c.cr(), CAIRO_OPERATOR_OVER);
                  });
    with_key(s, 255, 100, 200);
    out.push_back(s);
  }
  {
    auto s = prop(203, 100, 100, K::keyed, "decoration near the start (level 3), key RGB(255,100,200)",
                  "building plan \"Gebäudeplan\"", [](Canvas& c) {
                                        c.rect(6, 6, 88, 84, kInk);
                    c.rect(7, 7, 86, 82, rgb255(190, 200, 210));
                    c.text_centered(50, 19, "Gebäudeplan", 10, rgb255(20, 40, 90), true);
                    for (int k = 0; k < 5; ++k) c.rect(14, 26 + k * 11, 72, 1.5, rgb255(40, 60, 110));
                    for (int k = 0; k < 4; ++k) c.rect(14 + k * 24, 26, 1.5, 44, rgb255(40, 60, 110));
                    // The red dot and caption mark a spot on the plan.
                    c.circle(30, 54, 3, rgb255(220, 40, 30));
                    c.text(34, 58, "Sie sind hier", 6, rgb255(180, 30, 20));
                    c.text(14, 82, "Ebene -3", 7, rgb255(20, 40, 90));
                  });
    with_key(s, 255, 100, 200);
    out.push_back(s);
  }
  {
    auto s = prop(204, 50, 100, K::keyed, "decoration (level 4), key RGB(255,100,200)", "fire extinguisher on a bracket",
                  [](Canvas& c) {
                                        // Red label with "F" on a bracket above the extinguisher
                                        // body.
                                        c.rect(10, 4, 30, 14, kInk);
                    c.rect(11, 5, 28, 12, rgb255(200, 40, 30));
                    c.text_centered(25, 14, "F", 9, rgb255(255, 255, 255), true);
                    // The body is a rounded ink shape with the red fill one pixel in, a pale
                    // highlight strip at 60% alpha and a cream label.
                    c.rounded_rect_path(13, 30, 24, 62, 8);
                    c.set(kInk);
                    cairo_fill(c.cr());
                    c.rounded_rect_path(14, 31, 22, 60, 7);
                    c.set(rgb255(190, 30, 26));
                    cairo_fill(c.cr());
                    c.rect(17, 34, 4, 52, rgb255(240, 110, 100), 0.6);
                    c.rect(16, 50, 18, 14, rgb255(230, 226, 210));
                    // Valve block on top, with the hose running down the right side in two
                    // strokes.
                    c.rect(20, 22, 10, 9, kInk);
                    c.line(30, 24, 40, 40, 3, kInk);
                    c.line(40, 40, 40, 70, 3, kInk);
                  });
    with_key(s, 255, 100, 200);
    out.push_back(s);
  }
  out.push_back(prop(208, 150, 25, K::keyed, "hanging sign (level 1), keyed", "green \"NOTAUSGANG\" sign",
                     [](Canvas& c) { sign(c, rgb255(30, 150, 80), rgb255(240, 255, 240), "NOTAUSGANG  ➜", "", 13); }));
  out.push_back(prop(209, 150, 25, K::opaque, "ticker board (level 1, level 2), text at + (5, 5)", "black display in a steel frame",
                     [](Canvas& c) {
                       // Steel frame with a black display area from x 3 to 147 and y 3 to 22; the
                       // role string gives the text offset.
                       c.rect(0, 0, 150, 25, rgb255(70, 72, 76));
                       c.rect(0, 0, 150, 2, rgb255(120, 122, 126));
                       c.rect(3, 3, 144, 19, rgb255(6, 8, 6));
                       for (double x : {1.5, 148.5}) c.circle(x, 12.5, 1, rgb255(30, 30, 30));
                     }));

  // Wall decorations (keyed, at s+225).
  out.push_back(prop(356, 80, 60, K::keyed, "wall decoration (level 1)", "sign \"RAUCHEN VERBOTEN\"",
                     [](Canvas& c) { sign(c, rgb255(220, 220, 214), rgb255(180, 20, 20), "RAUCHEN", "VERBOTEN", 12); }));
  out.push_back(prop(357, 70, 70, K::keyed, "wall decoration (level 1)", "high-voltage warning over a \"HOCHSPANNUNG\" caption plate",
                     [](Canvas& c) {
                       // The triangle above a caption plate of its own, so the caption reads
                       // against the plate rather than the wall.
                       warning_triangle(c, 35, 28, 25, "⚡");
                       // The triangle with r 25 at cy 28 reaches y 45.5, plus one pixel of stroke,
                       // so it ends above the plate at 51. The plate fills y 51 to 69 of the
                       // 70-high canvas.
                       constexpr double plate_top = 51, plate_h = 18;
                       c.rect(0, plate_top, 70, plate_h, kInk);
                       c.rect(1, plate_top + 1, 68, plate_h - 2, rgb255(236, 196, 40));
                       const char* face = "Liberation Sans Narrow";
                       // The width 62 is the canvas width minus twice sign's 4-pixel margin. A
                       // narrow face is asked for, and the caption is centred vertically on the
                       // plate with the same 0.36 rule sign uses.
                       const double size = c.fitted_size("HOCHSPANNUNG", 12, 62, true, face);
                       c.text_centered(35, plate_top + plate_h / 2 + size * 0.36, "HOCHSPANNUNG", size, kInk, true, face);
                     }));
  out.push_back(prop(358, 60, 90, K::keyed, "wall decoration (level 1)", "electrical cabinet",
                     [](Canvas& c) {
                       c.rect(0, 0, 60, 90, kInk);
                       c.vgradient(1, 1, 58, 88, rgb255(140, 146, 140), rgb255(96, 100, 96));
                       c.line(30, 4, 30, 86, 1.5, kInk);
                       c.rect(24, 40, 4, 10, kInk);
                       c.rect(32, 40, 4, 10, kInk);
                       warning_triangle(c, 15, 22, 8, "!");
                       c.text(36, 76, "E-03", 8, kInk, true);
                       c.grain(1, 1, 58, 88, 0.15, 5, 60, 358);
                     }));
  out.push_back(prop(359, 90, 40, K::keyed, "wall decoration (levels 1, 2)", "green \"AUSGANG\" sign with a door symbol",
                     [](Canvas& c) {
                       // The door symbol stands in its own room at the right end.
                       constexpr double door_x = 72, door_w = 12;
                       // symbol_w is 90 − 72 = 18, so the lettering gets 64 pixels centred at x 36
                       // and stays clear of the door drawn at x 72 to 84.
                       sign(c, rgb255(30, 150, 80), rgb255(240, 255, 240), "AUSGANG", "", 14, 90 - door_x);
                       c.rect(door_x, 10, door_w, 20, rgb255(240, 255, 240));
                       // The door symbol is a light rectangle with the plate colour inset 2 pixels
                       // on three sides, open at the bottom.
                       c.rect(door_x + 2, 12, door_w - 4, 18, rgb255(30, 150, 80));
                     }));
  out.push_back(prop(360, 60, 100, K::keyed, "wall decoration (level 1)", "vertical pipes with a valve",
                     [](Canvas& c) {
                       // Two vertical pipes at x 14 and 40, each with a horizontal gradient for
                       // roundness and a wider collar at y 30. The valve wheel sits on the
                       // right-hand pipe.
                       for (double x : {14.0, 40.0}) {
                         c.rect(x - 6, 0, 12, 100, kInk);
                         c.hgradient(x - 5, 0, 10, 100, rgb255(150, 150, 140), rgb255(70, 70, 64));
                         c.rect(x - 8, 30, 16, 6, kInk);
                       }
                       c.circle(40, 62, 11, kInk);
                       c.circle(40, 62, 9, rgb255(180, 40, 30));
                       c.circle(40, 62, 4, kInk);
                       c.grain(0, 0, 60, 100, 0.15, 5, 60, 360);
                     }));
  out.push_back(prop(361, 80, 50, K::keyed, "wall decoration (level 1)", "plate \"LAGER 3\"",
                     [](Canvas& c) { sign(c, rgb255(40, 60, 110), rgb255(230, 230, 240), "LAGER 3", "Ebene -1", 14); }));
  out.push_back(prop(362, 90, 60, K::keyed, "wall decoration (level 1)", "sign \"ZUTRITT VERBOTEN\"",
                     [](Canvas& c) { sign(c, rgb255(200, 30, 24), rgb255(250, 250, 250), "ZUTRITT", "VERBOTEN", 14); }));
  out.push_back(prop(363, 60, 80, K::keyed, "wall decoration (level 1)", "calendar sheet",
                     [](Canvas& c) {
                       c.rect(0, 0, 60, 80, kInk);
                       c.rect(1, 1, 58, 78, rgb255(210, 204, 186));
                       c.rect(1, 1, 58, 16, rgb255(160, 40, 30));
                       c.text_centered(30, 13, "NOVEMBER", 8, rgb255(250, 240, 230), true);
                       // A 5 x 7 grid of day boxes, 7.4 apart across and 10 apart down. The last
                       // column, k 6, is drawn red.
                       for (int r = 0; r < 5; ++r)
                         for (int k = 0; k < 7; ++k)
                           c.rect(5 + k * 7.4, 24 + r * 10, 5, 6, k == 6 ? rgb255(170, 50, 40) : rgb255(90, 86, 80), 0.7);
                       // A strike line across the grid at 80% alpha.
                       c.line(10, 30, 52, 70, 2, rgb255(160, 20, 20), 0.8);
                     }));
  out.push_back(prop(364, 80, 50, K::keyed, "wall decoration (level 1)", "ventilation grille",
                     [](Canvas& c) {
                       c.rect(0, 0, 80, 50, kInk);
                       c.rect(2, 2, 76, 46, rgb255(110, 112, 112));
                       // Seven slats at y 6, 12, … 42, each a dark 3-pixel gap above a one-pixel
                       // light edge.
                       for (int y = 6; y < 46; y += 6) {
                         c.rect(5, y, 70, 3, rgb255(24, 24, 26));
                         c.rect(5, y + 3, 70, 1, rgb255(150, 150, 150));
                       }
                       c.grain(0, 0, 80, 50, 0.2, 5, 80, 364);
                     }));
  out.push_back(prop(365, 80, 60, K::keyed, "wall decoration (level 1)", "sign \"KEIN DURCHGANG\"",
                     [](Canvas& c) { sign(c, rgb255(236, 196, 40), kInk, "KEIN", "DURCHGANG", 14); }));
  out.push_back(prop(367, 50, 90, K::keyed, "wall decoration (level 1)", "junction box with a cable",
                     [](Canvas& c) {
                       c.rect(5, 0, 40, 50, kInk);
                       c.vgradient(6, 1, 38, 48, rgb255(150, 140, 100), rgb255(100, 94, 70));
                       c.text_centered(25, 30, "230V", 9, kInk, true);
                       c.line(25, 50, 25, 90, 5, kInk);
                       c.line(25, 50, 25, 90, 3, rgb255(40, 40, 40));
                     }));
  out.push_back(prop(370, 50, 25, K::keyed, "spare lamp body (loaded, not drawn)", "wall lamp, green shade",
                     [](Canvas& c) { wall_lamp(c, true); }));
  out.push_back(prop(371, 100, 25, K::keyed, "spare piece (loaded, not drawn)", "hazard stripe board",
                     [](Canvas& c) {
                       c.rect(0, 0, 100, 25, kInk);
                       // k starts at −2 and ends at 11 so the slanted stripes run past both ends
                       // of the board and leave no gap at the corners. Each stripe is a
                       // parallelogram 5 wide along its top and bottom edges, with stripes 10
                       // apart.
                       for (int k = -2; k < 12; ++k) {
                         cairo_move_to(c.cr(), k * 10 + 2, 23);
                         cairo_line_to(c.cr(), k * 10 + 12, 2);
                         cairo_line_to(c.cr(), k * 10 + 17, 2);
                         cairo_line_to(c.cr(), k * 10 + 7, 23);
                         cairo_close_path(c.cr());
                         c.set(rgb255(230, 190, 40));
                         cairo_fill(c.cr());
                       }
                     }));
  out.push_back(prop(373, 50, 50, K::keyed, "spare ladder piece (loaded, not drawn)", "two rungs of ladder",
                     [](Canvas& c) {
                       // Ladder rails at x 7 and 43 with two rungs between them.
                       for (double x : {7.0, 43.0}) c.rect(x - 3, 0, 6, 50, rgb255(150, 142, 120));
                       for (double y : {12.0, 37.0}) c.rect(7, y - 2, 36, 4, rgb255(140, 132, 110));
                     }));
  out.push_back(prop(374, 50, 50, K::keyed, "spare ladder top (loaded, not drawn)", "ladder hooks",
                     [](Canvas& c) {
                       for (double x : {7.0, 43.0}) {
                         // The hooks bend outward to the right at the top of each rail.
                         c.line(x, 50, x, 10, 6, rgb255(150, 142, 120));
                         c.line(x, 10, x + 6, 2, 5, rgb255(150, 142, 120));
                       }
                     }));
  out.push_back(prop(375, 50, 25, K::keyed, "lamp body, keyed; its cones are drawn at (x-2, y-10) and (x+15, y-10)",
                     "wall lamp on a bracket, bulb at x 34", [](Canvas& c) { wall_lamp(c, false); }));
  const char* pipe_roles[] = {"pipe piece: wall flange", "pipe piece: straight", "pipe piece: valve",
                              "pipe piece: joint", "pipe piece: end cap", "spare pipe piece (loaded, not drawn)"};
  // Picture numbers run 377 to 382. The ternary gives 377 + k in both branches, and pipe_piece's
  // grain uses the same value. The last role, k 5, is the spare piece drawn by the default branch.
  for (int k = 0; k < 6; ++k) {
    int n = k < 5 ? 377 + k : 382;
    out.push_back(prop(n, 40, 20, K::keyed, std::string(pipe_roles[k]) + ", keyed, at s+175", "steel pipe with flanges",
                       [k](Canvas& c) { pipe_piece(c, k); }));
  }
  // Sixty readouts numbered 136 to 195, one for each value 00 to 59, all on the "digits" sheet.
  // The role text is formatted into a 64-byte buffer, which snprintf truncates if needed.
  for (int n = 0; n < 60; ++n) {
    char role[64];
    std::snprintf(role, sizeof role, "clock digits \"%02d\" (level 4)", n);
    out.push_back(prop(136 + n, 30, 20, K::opaque, role, "red seven-segment LED panel",
                       [n](Canvas& c) { digits(c, n); }, "digits"));
  }
  out.push_back(prop(251, 20, 20, K::opaque, "red lamp lit: lock not set (level 3), alarm lamp (level 4)",
                     "red glass in a housing", [](Canvas& c) { round_lamp(c, rgb255(255, 50, 40), false); }));
  out.push_back(prop(252, 20, 20, K::opaque, "green lamp lit: lock set (level 3)", "green glass in a housing",
                     [](Canvas& c) { round_lamp(c, rgb255(60, 240, 90), false); }));
  out.push_back(prop(253, 20, 20, K::opaque, "lamp housing (levels 3, 4)", "dark glass in a housing",
                     [](Canvas& c) { round_lamp(c, rgb255(0, 0, 0), true); }));
  out.push_back(prop(250, 100, 150, K::opaque, "wall picture along the storeys (level 4), at s+125",
                     "barred window onto the night", [](Canvas& c) {
                       // The background uses the same colour as wall4, and the grain covers the
                       // whole picture.
                       c.rect(0, 0, 100, 150, rgb255(112, 82, 72));
                       c.grain(0, 0, 100, 150, 0.15, 10, 100, 250);
                       // A dark window opening with a night-sky gradient inside it.
                       c.rect(14, 24, 72, 92, rgb255(40, 30, 28));
                       c.vgradient(18, 28, 64, 84, rgb255(20, 26, 50), rgb255(50, 50, 70));
                       // The random generator is seeded with the picture number; it scatters
                       // twelve small stars over the upper part of the sky.
                       Rng r(250);
                       for (int i = 0; i < 12; ++i) c.circle(r.range(20, 80), r.range(30, 70), 0.8, rgb255(230, 230, 255));
                       // A dark skyline band across the lower window, with six lit windows at x
                       // 22, 33, … 77 at 70% alpha.
                       c.rect(18, 84, 64, 28, rgb255(18, 18, 26));
                       for (double x = 22; x < 80; x += 11) c.rect(x, 90, 4, 5, rgb255(230, 190, 90), 0.7);
                       // Four bars over the opening, each dark with a thin light edge, then a sill
                       // along the bottom with a highlight on its top.
                       for (double x : {30.0, 42.0, 54.0, 66.0}) {
                         c.rect(x - 2, 28, 4, 84, rgb255(30, 26, 24));
                         c.rect(x - 1, 28, 1.5, 84, rgb255(120, 110, 100));
                       }
                       c.rect(10, 116, 80, 8, rgb255(80, 60, 50));
                       c.rect(10, 116, 80, 2, rgb255(140, 110, 94));
                     }));
  out.push_back(prop(1000, 100, 100, K::opaque, "emblem (loaded, not drawn)", "the game's emblem",
                     [](Canvas& c) {
                       // Emblem: an orange ring around a dark disc, made by drawing the smaller
                       // disc over the larger one, and a large letter on top.
                       c.rect(0, 0, 100, 100, rgb255(20, 20, 26));
                       c.circle(50, 50, 40, rgb255(180, 70, 40));
                       c.circle(50, 50, 34, rgb255(30, 28, 32));
                       c.text_centered(50, 62, "M", 36, rgb255(230, 220, 200), true);
                     }));
}

}  // namespace assetgen
