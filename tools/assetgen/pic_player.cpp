// The hero: a young person in an orange hoodie, drawn from a jointed figure in every pose.
// Pictures are 100 x 200 with the feet on row 199; every frame stays within x 20..79 and
// below row 75 (ladder frames within x 25..74, the lowest crouch within rows 150..199).
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>

#include "assets.h"

namespace assetgen {
namespace {

// Converts the pose angles, which are all given in degrees, into the radians that the
// trigonometric calls and cairo_rotate take.
constexpr double kDeg = M_PI / 180.0;
// Bone lengths in pixels. Thigh plus shin is 59, so solve first places the hip at row 196 - 59 =
// 137.
constexpr double kThigh = 30, kShin = 29, kUpper = 21, kFore = 19, kTorso = 34, kNeck = 6, kHead = 9.5;
constexpr double kAnkleLift = 4;  // ankle above the sole

const Rgb kOutline = rgb255(22, 16, 20);
const Rgb kHoodie = rgb255(222, 108, 40);
const Rgb kJeans = rgb255(58, 88, 140);
const Rgb kShoe = rgb255(226, 224, 214);
const Rgb kSkin = rgb255(236, 186, 146);
const Rgb kHair = rgb255(84, 50, 30);

// A point in picture coordinates, with y growing downwards.
struct P {
  double x = 0, y = 0;
};
// Steps len pixels from a at angle ang measured from straight down. Sin feeds x and cos feeds y,
// so 0 points down and 90 degrees points towards +x, as the pose angles do.
P add(P a, double len, double ang) { return {a.x + len * std::sin(ang), a.y + len * std::cos(ang)}; }

enum class View { side, back, front };

// A pose, facing right. Angles in degrees from straight down, positive towards +x.
struct Limb {
  double upper = 0, bend = 0;  // bend: how far the lower part folds (leg: backwards, arm: forwards)
  double foot = 0;             // foot tilt (legs only), positive = toe down
};
struct Pose {
  View view = View::side;
  double torso = 4;        // lean
  double head = 0;         // head tilt relative to the torso
  Limb leg[2], arm[2];     // [0] near side, [1] far side
  double lift = 0;         // raise above the ground (jumps, falls)
  bool grounded = true;    // place the lowest sole on the ground
  double hip_x = 50;
  double bright = 1.0;
  double scale = 1.0;      // about the feet
  double spin = 0;         // whole-body rotation in degrees about `pivot`
  P pivot{50, 196};
  // Back/front view: explicit limb targets.
  std::optional<P> hand_t[2], foot_t[2];
  // A non-zero value sets the hip row outright after grounding, so 0 means no override.
  double hip_y_override = 0;
};

// Every point solve places; each [2] array follows Pose's near/far order.
struct Joints {
  P hip, shoulder, neck, head;
  P knee[2], ankle[2], heel[2], toe[2];
  P elbow[2], hand[2];
};

// Two-bone reach from `root` to `target`; `sign` picks the side the middle joint bends to.
P ik(P root, P target, double l1, double l2, double sign) {
  // Finds the middle joint by the law of cosines: a is the angle at root between the line to
  // target and the first bone, and the joint lies l1 along that line turned by sign * a. For l1
  // 21, l2 19 and d 20, cos a = (441 + 400 - 361) / 840 = 0.571, so a is about 55 degrees.
  double dx = target.x - root.x, dy = target.y - root.y;
  // Clamping just short of l1 + l2 makes an unreachable target give a straight limb pointing at
  // it, and keeps acos inside its domain.
  double d = std::clamp(std::hypot(dx, dy), 1e-3, l1 + l2 - 1e-3);
  double a = std::acos(std::clamp((l1 * l1 + d * d - l2 * l2) / (2 * l1 * d), -1.0, 1.0));
  // atan2(dy, dx) is the usual angle from +x, not add's from-down convention; only the joint point
  // is returned, and the limb end stays at target.
  double base = std::atan2(dy, dx);
  double ang = base + sign * a;
  return {root.x + l1 * std::cos(ang), root.y + l1 * std::sin(ang)};
}

// Places the joints in passes: the legs hang from a provisional hip, the hip is moved so the feet
// land, and then torso, head and arms are built from the final hip. legs() is rerun after each hip
// change because knees and ankles are stored as absolute points.
Joints solve(const Pose& p) {
  Joints j;
  double hip_y = 196 - kThigh - kShin;
  j.hip = {p.hip_x, hip_y};
  auto legs = [&](P hip) {
    for (int k = 0; k < 2; ++k) {
      // With a foot target in back or front view, the ankle is pinned there. The knee is found by
      // ik from a hip point 5 pixels to that leg's side, and the two legs bend in opposite
      // directions.
      if (p.view != View::side && p.foot_t[k]) {
        double side = k == 0 ? -1 : 1;  // near = picture-left leg in back view
        P hp{hip.x + side * 5, hip.y};
        j.ankle[k] = *p.foot_t[k];
        j.knee[k] = ik(hp, j.ankle[k], kThigh, kShin, side > 0 ? -1 : 1);
      } else {
        // The shin angle is the thigh angle minus bend, so a positive bend folds the lower leg
        // backwards.
        double th = p.leg[k].upper * kDeg, sh = (p.leg[k].upper - p.leg[k].bend) * kDeg;
        P hp = hip;
        if (p.view != View::side) hp.x += (k == 0 ? -5 : 5);
        j.knee[k] = add(hp, kThigh, th);
        j.ankle[k] = add(j.knee[k], kShin, sh);
      }
      double fa = p.leg[k].foot * kDeg;
      if (p.view == View::side) {
        // The heel sits 3 behind and 3 below the ankle whatever the tilt. Only the toe, 9 ahead,
        // drops with the foot angle: 12 degrees lowers it by 9 sin 12, about 1.9.
        j.heel[k] = {j.ankle[k].x - 3 * std::cos(fa), j.ankle[k].y + kAnkleLift - 1 - 3 * std::sin(fa) * 0};
        j.toe[k] = {j.ankle[k].x + 9 * std::cos(fa), j.ankle[k].y + kAnkleLift - 1 + 9 * std::sin(fa)};
      } else {
        // Seen from the front or back the foot has no length, so heel and toe coincide 2.5 below
        // the ankle.
        j.heel[k] = {j.ankle[k].x, j.ankle[k].y + kAnkleLift - 1.5};
        j.toe[k] = {j.ankle[k].x, j.ankle[k].y + kAnkleLift - 1.5};
      }
    }
  };
  legs(j.hip);
  // Moves the hip by whatever puts the lowest heel or toe at row 196.5. For standing() the soles
  // first reach about row 199, so the hip rises about 2.5 to row 134.5.
  if (p.grounded) {
    double low = std::max({j.heel[0].y, j.heel[1].y, j.toe[0].y, j.toe[1].y});
    double dy = 196.5 - low;
    j.hip.y += dy;
    legs(j.hip);
  }
  // Applied after grounding, so it wins over grounding. The climb and fall poses also clear
  // grounded and use this to hang the hip at a fixed row.
  if (p.hip_y_override != 0) {
    j.hip.y = p.hip_y_override;
    legs(j.hip);
  }
  // Lift raises the whole figure last, so even a grounded pose can leave the floor; the run uses
  // up to 3 pixels.
  j.hip.y -= p.lift;
  // The final leg pass. Ankles pinned by foot targets do not follow the hip.
  legs(j.hip);
  double t = p.torso * kDeg;
  // The shoulder is kTorso above the hip, turned by the lean. The neck and head continue along the
  // lean plus the head tilt, with the head centre kHead - 1 past the neck.
  j.shoulder = {j.hip.x + kTorso * std::sin(t), j.hip.y - kTorso * std::cos(t)};
  double ht = (p.torso + p.head) * kDeg;
  j.neck = {j.shoulder.x + kNeck * std::sin(ht), j.shoulder.y - kNeck * std::cos(ht)};
  j.head = {j.neck.x + (kHead - 1) * std::sin(ht), j.neck.y - (kHead - 1) * std::cos(ht)};
  for (int k = 0; k < 2; ++k) {
    P sh = j.shoulder;
    // Front and back views spread the shoulders 8 pixels to each side and 2 down. The arm painter
    // in draw_figure repeats this offset.
    if (p.view != View::side) sh.x += (k == 0 ? -8 : 8), sh.y += 2;
    if (p.view != View::side && p.hand_t[k]) {
      j.hand[k] = *p.hand_t[k];
      j.elbow[k] = ik(sh, j.hand[k], kUpper, kFore, k == 0 ? -1 : 1);
    } else {
      double ua = p.arm[k].upper * kDeg;
      // Unlike the shin, the forearm angle adds bend, so arms fold forwards.
      double fa = (p.arm[k].upper + p.arm[k].bend) * kDeg;
      // Mirrors the near arm in front and back views, so the same angles on both arms, such as {8,
      // 6}, swing them outwards symmetrically.
      if (p.view != View::side && k == 0) ua = -ua, fa = -fa;
      j.elbow[k] = add(sh, kUpper, ua);
      j.hand[k] = add(j.elbow[k], kFore, fa);
    }
  }
  return j;
}

// Draws a limb in three strokes: an outline 2.6 wider, the shaded fill over it, then a thin
// brighter line offset 0.22 w along the normal.
void capsule(Canvas& c, P a, P b, double w, Rgb col, double bright) {
  c.line(a.x, a.y, b.x, b.y, w + 2.6, shade(kOutline, 1.0));
  c.line(a.x, a.y, b.x, b.y, w, shade(col, bright));
  // A highlight along the upper-left side.
  double dx = b.x - a.x, dy = b.y - a.y, L = std::hypot(dx, dy);
  // A zero-length segment gets no highlight, since its normal would divide by zero.
  if (L < 1e-3) return;
  double nx = -dy / L, ny = dx / L;
  // Flips the normal to point up or left, so the highlight stays on the upper-left side whichever
  // way a to b runs.
  if (nx + ny > 0) nx = -nx, ny = -ny;
  double o = w * 0.22;
  c.line(a.x + nx * o, a.y + ny * o, b.x + nx * o, b.y + ny * o, w * 0.28, shade(col, bright * 1.25), 0.8);
}

// Solves the joints and paints the parts in turn. Each stroke covers what came before, so the
// order of the calls at the end decides what hides what.
void draw_figure(Canvas& c, const Pose& p) {
  Joints j = solve(p);
  cairo_t* cr = c.cr();
  cairo_save(cr);
  // Whole-body transforms: scale about the feet, then the spin.
  cairo_translate(cr, p.pivot.x, p.pivot.y);
  // Cairo applies these to points in reverse order (pivot to origin, scale, rotate, back), so both
  // the scaling and the spin happen about pivot.
  cairo_rotate(cr, p.spin * kDeg);
  cairo_scale(cr, p.scale, p.scale);
  cairo_translate(cr, -p.pivot.x, -p.pivot.y);
  double br = p.bright;
  // The factor f dims a limb; in side view the far limbs get 0.72, so they read as further away.
  auto leg = [&](int k, double f) {
    capsule(c, j.hip, j.knee[k], 11, kJeans, br * f);
    capsule(c, j.knee[k], j.ankle[k], 9, kJeans, br * f);
    if (p.view == View::side) {
      capsule(c, j.heel[k], j.toe[k], 6.5, kShoe, br * f);
    } else {
      capsule(c, {j.ankle[k].x, j.ankle[k].y - 1}, {j.ankle[k].x, j.ankle[k].y + 1.5}, 9, kShoe, br * f);
    }
  };
  auto arm = [&](int k, double f) {
    P sh = j.shoulder;
    // This must match solve's shoulder offset, or the upper arm would not meet the elbow it was
    // solved for.
    if (p.view != View::side) sh.x += (k == 0 ? -8 : 8), sh.y += 2;
    capsule(c, sh, j.elbow[k], 7.5, kHoodie, br * f);
    capsule(c, j.elbow[k], j.hand[k], 6.5, kHoodie, br * f);
    c.circle(j.hand[k].x, j.hand[k].y, 4.4, kOutline);
    c.circle(j.hand[k].x, j.hand[k].y, 3.2, shade(kSkin, br * f));
  };
  auto torso = [&] {
    capsule(c, j.hip, j.shoulder, p.view == View::side ? 17 : 21, kHoodie, br);
    // Hoodie pocket and hem.
    P mid{(j.hip.x * 2 + j.shoulder.x) / 3, (j.hip.y * 2 + j.shoulder.y) / 3};
    // The pocket line sits one third of the way from the hip to the shoulder.
    if (p.view == View::side) {
      c.line(mid.x + 1, mid.y, mid.x + 6, mid.y + 6, 1.2, shade(kHoodie, br * 0.6));
    } else if (p.view == View::front) {
      c.line(mid.x - 6, mid.y, mid.x + 6, mid.y, 1.2, shade(kHoodie, br * 0.6));
      c.line(j.shoulder.x - 2, j.shoulder.y + 3, j.shoulder.x - 2, j.shoulder.y + 12, 1, shade(kShoe, br));
      c.line(j.shoulder.x + 2, j.shoulder.y + 3, j.shoulder.x + 2, j.shoulder.y + 12, 1, shade(kShoe, br));
    } else {
      c.line(j.shoulder.x - 7, j.shoulder.y + 4, j.shoulder.x + 7, j.shoulder.y + 4, 3, shade(kHoodie, br * 0.75));
    }
    c.line(j.hip.x - (p.view == View::side ? 7 : 10), j.hip.y - 2, j.hip.x + (p.view == View::side ? 7 : 10),
           j.hip.y - 2, 1.4, shade(kHoodie, br * 0.55));
  };
  auto head = [&] {
    double ht = (p.torso + p.head) * kDeg;
    c.line(j.shoulder.x, j.shoulder.y, j.neck.x, j.neck.y, 7, kOutline);
    c.line(j.shoulder.x, j.shoulder.y, j.neck.x, j.neck.y, 5, shade(kSkin, br * 0.85));
    P h = j.head;
    c.circle(h.x, h.y, kHead + 1.3, kOutline);
    c.circle(h.x, h.y, kHead, shade(kSkin, br));
    // Features are drawn in a frame centred on the head and turned by the lean plus the tilt, so
    // they tilt with the head. The save and restore keep that turn from reaching later strokes.
    cairo_save(cr);
    cairo_translate(cr, h.x, h.y);
    cairo_rotate(cr, ht);
    // In this frame +x is the face side of a right-facing figure: the eye is at x 5.2 and the nose
    // juts past the outline at kHead.
    if (p.view == View::side) {
      // Hair over the top and back, a fringe at the front, nose, eye, ear.
      cairo_new_path(cr);
      cairo_arc(cr, 0, 0, kHead + 0.6, M_PI * 0.72, M_PI * 2.05);
      cairo_line_to(cr, 2, -3);
      cairo_line_to(cr, -4, 1);
      cairo_close_path(cr);
      c.set(shade(kHair, br));
      cairo_fill(cr);
      c.circle(-1.5, 1.5, 2.2, shade(kSkin, br * 0.8));
      c.circle(5.2, -0.5, 1.3, kOutline);
      cairo_move_to(cr, kHead - 0.5, 0);
      cairo_line_to(cr, kHead + 2.5, 3);
      cairo_line_to(cr, kHead - 0.5, 4.5);
      c.set(shade(kSkin, br));
      cairo_fill(cr);
      c.line(4, 6, 7, 6, 1, shade(kOutline, 1), 0.7);
    } else if (p.view == View::back) {
      cairo_new_path(cr);
      cairo_arc(cr, 0, 0, kHead + 0.6, M_PI * 0.9, M_PI * 2.1);
      cairo_line_to(cr, kHead * 0.8, kHead * 0.7);
      cairo_line_to(cr, -kHead * 0.8, kHead * 0.7);
      cairo_close_path(cr);
      c.set(shade(kHair, br));
      cairo_fill(cr);
      // The hood hanging between the shoulders.
    } else {
      cairo_new_path(cr);
      cairo_arc(cr, 0, 0, kHead + 0.6, M_PI * 1.02, M_PI * 1.98);
      cairo_close_path(cr);
      c.set(shade(kHair, br));
      cairo_fill(cr);
      c.circle(-3.5, 0.5, 1.3, kOutline);
      c.circle(3.5, 0.5, 1.3, kOutline);
      c.line(-2, 5.5, 2, 5.5, 1, kOutline, 0.8);
    }
    cairo_restore(cr);
  };
  // In side view the far arm and far leg go first, then the torso, near leg and head, and the near
  // arm last so it crosses the body.
  if (p.view == View::side) {
    arm(1, 0.72);
    leg(1, 0.72);
    torso();
    leg(0, 1.0);
    head();
    arm(0, 1.0);
  } else {
    leg(0, 0.95);
    leg(1, 0.95);
    torso();
    // From behind, the head goes under the arms that reach up to the rungs. From the front, the
    // face is painted over the arms.
    if (p.view == View::back) {
      head();
      arm(0, 1.0);
      arm(1, 1.0);
    } else {
      arm(0, 1.0);
      arm(1, 1.0);
      head();
    }
  }
  cairo_restore(cr);
}

// The defaults are the body column, x 20..80 and rows 75..200, which render keeps a frame inside.
struct Bounds {
  double x0 = 20, x1 = 80, y0 = 75, y1 = 200;
};

struct Box {
  // An empty box starts inverted, so the first add takes the other box's edges, and adding an
  // empty box changes nothing.
  double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
  void add(const Box& o) {
    x0 = std::min(x0, o.x0), x1 = std::max(x1, o.x1), y0 = std::min(y0, o.y0), y1 = std::max(y1, o.y1);
  }
};

// The box of the opaque pixels of a pose drawn without any fitting.
Box measure(const Pose& p) {
  // The 300 x 300 canvas is shifted by (100, 50), so parts of a pose left of column 0 or above row
  // 0 are still counted. Coordinates are shifted back into picture space below.
  Canvas c(300, 300);
  cairo_translate(c.cr(), 100, 50);
  draw_figure(c, p);
  // Flushes cairo's drawing before the pixels are read directly.
  cairo_surface_flush(c.surface());
  Box b;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 300; ++x) {
      double r, g, bl, a;
      c.get(x, y, r, g, bl, a);
      // Only pixels at least half opaque count, so faint antialiased edges do not widen the box.
      // x1 and y1 end one past the last pixel.
      if (a >= 0.5) {
        b.x0 = std::min(b.x0, x - 100.0), b.x1 = std::max(b.x1, x - 100.0 + 1);
        b.y0 = std::min(b.y0, y - 50.0), b.y1 = std::max(b.y1, y - 50.0 + 1);
      }
    }
  return b;
}

// Draws pose `p` so that the box `fit` (the union of the boxes of every frame of its
// animation) lands inside `b`: shifted sideways to the middle, and squeezed a little where
// it is too wide or too tall. The feet stay on the bottom row.
void render(Canvas& c, const Pose& p, Bounds b, Box fit) {
  // sx fits the box's width into the bounds with 0.6 spare on each side, and sy fits the height
  // from row 200 up to the box's top; neither ever enlarges. With body bounds and a box 70 wide,
  // sx = 58.8 / 70 = 0.84; a top at row 70 gives sy = 124.4 / 130, about 0.957.
  double margin = 0.6;
  double sx = std::min(1.0, (b.x1 - b.x0 - 2 * margin) / std::max(1.0, fit.x1 - fit.x0));
  double sy = std::min(1.0, (200.0 - b.y0 - margin) / std::max(1.0, 200.0 - fit.y0));
  double cx = (fit.x0 + fit.x1) / 2, tx = (b.x0 + b.x1) / 2;
  cairo_save(c.cr());
  // Clipping to the bounds cuts off anything that still reaches outside them.
  cairo_rectangle(c.cr(), b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
  cairo_clip(c.cr());
  // Scaling about row 200 keeps the feet on the bottom row, while the box centre cx is moved to
  // the bounds' centre tx.
  cairo_translate(c.cr(), tx, 200);
  cairo_scale(c.cr(), sx, sy);
  cairo_translate(c.cr(), -cx, -200);
  draw_figure(c, p);
  cairo_restore(c.cr());
}

// An animation: its poses are fitted together, so the figure does not jump between frames.
struct Anim {
  std::vector<Pose> poses;
  Box fit;
  // Each pose is measured once, when the set is built, and the union is what every frame is
  // rendered against.
  explicit Anim(std::vector<Pose> ps) : poses(std::move(ps)) {
    for (const auto& p : poses) fit.add(measure(p));
  }
};

double lerp(double a, double b, double t) { return a + (b - a) * t; }
// Interpolates only the joint angles, hip_x and lift. View, grounding, override, targets, scale,
// spin and brightness all come from a; t 0 gives a itself.
Pose blend(const Pose& a, const Pose& b, double t) {
  Pose r = a;
  r.torso = lerp(a.torso, b.torso, t);
  r.head = lerp(a.head, b.head, t);
  for (int k = 0; k < 2; ++k) {
    r.leg[k].upper = lerp(a.leg[k].upper, b.leg[k].upper, t);
    r.leg[k].bend = lerp(a.leg[k].bend, b.leg[k].bend, t);
    r.leg[k].foot = lerp(a.leg[k].foot, b.leg[k].foot, t);
    r.arm[k].upper = lerp(a.arm[k].upper, b.arm[k].upper, t);
    r.arm[k].bend = lerp(a.arm[k].bend, b.arm[k].bend, t);
  }
  r.hip_x = lerp(a.hip_x, b.hip_x, t);
  r.lift = lerp(a.lift, b.lift, t);
  return r;
}

// A relaxed stance with the knees slightly bent. Several poses start from it or blend away from
// it.
Pose standing() {
  Pose p;
  p.torso = 2;
  p.leg[0] = {3, 4, 0};
  p.leg[1] = {-3, 4, 0};
  p.arm[0] = {4, 10};
  p.arm[1] = {-4, 12};
  return p;
}

// Walk frame i of 18: the legs swing with the sine of the phase in opposite senses. A leg bends
// its knee and tilts its foot only while cos is positive for it, so the two legs take turns.
Pose walk(int i) {
  double ph = 2 * M_PI * i / 18.0;
  Pose p;
  p.torso = 4;
  double s = std::sin(ph), co = std::cos(ph);
  // |sin(ph / 2)| is 0 at frame 0 and 0.17 at frame 1, where calm is already 0.45 + 0.52, about
  // 0.97, so it damps the near leg only very close to the cycle's start.
  double calm = std::min(1.0, 0.45 + 3.0 * std::fabs(std::sin(ph / 2.0)));  // near frame 0 the stance is relaxed
  p.leg[0] = {20 * s, 4 + 30 * std::pow(std::max(0.0, co), 1.5) * calm, std::max(0.0, co) * 12 * calm};
  p.leg[1] = {-20 * s, 4 + 30 * std::pow(std::max(0.0, -co), 1.5), std::max(0.0, -co) * 12};
  p.arm[0] = {-16 * s, 12 + 10 * std::max(0.0, -s)};
  p.arm[1] = {16 * s, 12 + 10 * std::max(0.0, s)};
  // Frame 0 is replaced by the standing pose, which is why picture 421 serves both as standing and
  // as the first walk frame.
  if (i == 0) {
    Pose st = standing();
    return st;
  }
  return p;
}

// Run frame i of 12: more lean and swing than the walk, and arms bent at 80 degrees. The lift of
// 3|cos| is greatest at frames 0 and 6 and zero at frames 3 and 9.
Pose run(int i) {
  double ph = 2 * M_PI * i / 12.0;
  Pose p;
  p.torso = 12;
  double s = std::sin(ph), co = std::cos(ph);
  p.leg[0] = {26 * s, 14 + 62 * std::pow(std::max(0.0, co), 1.2), std::max(0.0, co) * 20};
  p.leg[1] = {-26 * s, 14 + 62 * std::pow(std::max(0.0, -co), 1.2), std::max(0.0, -co) * 20};
  p.arm[0] = {-34 * s, 80};
  p.arm[1] = {34 * s, 80};
  p.lift = 3 * std::fabs(std::cos(ph));
  p.hip_x = 46;
  return p;
}

// Eases from standing at k 0 to a deep crouch at k 6 with a smoothstep: k 3 gives t 0.5, and both
// ends move slowly.
Pose crouch(int k) {
  double t = k / 6.0;
  t = t * t * (3 - 2 * t);
  Pose a = standing();
  Pose b;
  b.torso = 62;
  b.head = 40;
  b.leg[0] = {104, 168, 0};
  b.leg[1] = {98, 160, 0};
  b.arm[0] = {38, 70};  // hands pulled in over the knees
  b.arm[1] = {30, 78};
  b.hip_x = 30;
  Pose r = blend(a, b, t);
  return r;
}

// Ladder grab: from standing to the back view with both hands on the rungs.
Pose climb_pose(double up) {
  // The fixed hip row and the foot targets, not grounding, decide where the feet go.
  Pose p;
  p.view = View::back;
  p.torso = 0;
  p.grounded = false;
  p.hip_y_override = 140;
  // Hands on the two rails (the ladder stands in the body column, rails at x 29..36 and 64..71).
  p.hand_t[0] = P{33, 96 + 12 * up};
  // As up goes from 0 to 1, the near hand drops from row 96 to 108 while the far one climbs from
  // 108 to 96. The feet swap between row 174 and the floor at 196.
  p.hand_t[1] = P{67, 108 - 12 * up};
  p.foot_t[0] = P{41, 196 - 22 * (1 - up)};
  p.foot_t[1] = P{59, 196 - 22 * up};
  return p;
}

// Frames 0..3 raise both arms in side view from the standing angles to about 122 degrees. Frames
// 4..7 are climb_pose with up at 0, 1/3, 2/3 and 1.
Pose grab(int k) {
  if (k <= 3) {
    Pose p = standing();
    double t = k / 3.0;
    p.arm[0] = {lerp(4, 122, t), lerp(10, 34, t)};
    p.arm[1] = {lerp(-4, 112, t), lerp(12, 40, t)};
    p.torso = lerp(2, -2, t);
    return p;
  }
  return climb_pose((k - 4) / 3.0);
}

// k must be 0..4, the size of the tables below.
Pose pull(int k) {
  Pose p = standing();
  p.view = View::side;
  // Near arm reaches the handle at (75, 116), then pulls it down towards the body.
  static const P hand[5] = {{70, 118}, {74, 116}, {68, 122}, {54, 132}, {58, 130}};
  static const double lean[5] = {8, 10, 4, -4, -2};
  p.torso = lean[k];
  // Solving the pose built so far gives the shoulder that the near arm reaches from.
  Joints j = solve(p);
  // Solve the near arm by reach.
  P sh = j.shoulder;
  P h = hand[k];
  P e = ik(sh, h, kUpper, kFore, -1);
  // Turns the solved elbow and hand into add's convention, angles from straight down, via atan2(x,
  // y). The bend is the difference of the two, because solve adds bend to upper.
  double ua = std::atan2(e.x - sh.x, e.y - sh.y) / kDeg;
  double fa = std::atan2(h.x - e.x, h.y - e.y) / kDeg;
  p.arm[0] = {ua, fa - ua};
  p.arm[1] = {double(-10 + k * 3), 30};
  p.leg[0] = {8, 6, 0};
  p.leg[1] = {-8, 8, 0};
  return p;
}

// The phase repeats every 5 frames, so falling frames k and k + 5 are the same pose. The hip hangs
// at row 150 with the arms thrown up.
Pose fall(int k) {
  Pose p;
  double ph = 2 * M_PI * k / 5.0;
  p.grounded = false;
  p.hip_y_override = 150;
  p.torso = -6;
  p.head = -8;
  p.leg[0] = {30 + 12 * std::sin(ph), 60 + 20 * std::cos(ph), 20};
  p.leg[1] = {-10 + 12 * std::sin(ph + 2), 40 + 20 * std::cos(ph + 1), 20};
  p.arm[0] = {120 + 14 * std::sin(ph), 30};
  p.arm[1] = {-110 + 14 * std::cos(ph), -30};
  return p;
}

// Returns the pose for death frame k of 18 and puts the frame's brightness in bright: 1.0 up to k
// 9, then 0.03 less per frame, down to 0.76 at k 17.
Pose death(int k, double& bright) {
  bright = 1.0 - 0.03 * std::max(0, k - 9);
  if (k < 3) {  // struck: thrown back
    Pose p = standing();
    double t = (k + 1) / 3.0;
    p.torso = -14 * t;
    p.head = -16 * t;
    p.arm[0] = {-40 * t, 30};
    p.arm[1] = {60 * t, 20};
    p.leg[0] = {10 * t, 10 * t, 0};
    return p;
  }
  if (k < 8) {  // knees give way
    // t runs from 0.2 to 1.0 over frames 3..7, from the end of the throw back down to a kneel.
    double t = (k - 2) / 5.0;
    Pose a = standing();
    a.torso = -14;
    a.head = -16;
    Pose b;
    b.torso = 30;
    b.head = 30;
    b.leg[0] = {80, 170, 0};
    b.leg[1] = {70, 160, 0};
    b.arm[0] = {20, 20};
    b.arm[1] = {10, 30};
    b.hip_x = 34;
    return blend(a, b, t);
  }
  // Toppling forward onto the floor, then lying still.
  Pose p;
  p.torso = 30;
  p.head = 30;
  p.leg[0] = {80, 170, 0};
  p.leg[1] = {70, 160, 0};
  p.arm[0] = {20, 20};
  p.arm[1] = {10, 30};
  p.hip_x = 34;
  // From k 8 the kneel tips about (58, 192). Squaring t makes the fall speed up: k 8 gives 0.04, a
  // spin of about 2.5 degrees, and from k 12 the spin stays at 62 degrees.
  double t = std::min(1.0, (k - 7) / 5.0);
  t = t * t;
  p.spin = 62 * t;
  p.pivot = {58, 192};
  p.head = 30 + 10 * t;
  return p;
}

// Every player picture is 100 x 200 and keyed. A non-zero mirror gives the number of the picture
// this one mirrors.
PictureSpec frame(int n, std::string role, std::function<void(Canvas&)> f, int mirror = 0) {
  PictureSpec s;
  s.n = n;
  s.w = 100;
  s.h = 200;
  s.kind = PictureKind::keyed;
  s.role = std::move(role);
  s.how = "jointed figure, outlined and shaded";
  s.draw = std::move(f);
  s.mirror_of = mirror;
  s.sheet = "player";
  return s;
}

// Only the right-facing picture gets the drawing. The left-facing one has none and names the right
// picture as its mirror source.
void add_pair(std::vector<PictureSpec>& out, int right, int left, const std::string& role,
              std::function<void(Canvas&)> f) {
  out.push_back(frame(right, role + ", facing right", f));
  out.push_back(frame(left, role + ", facing left", nullptr, right));
}

}  // namespace

void add_player_pictures(std::vector<PictureSpec>& out) {
  const Bounds body{20, 80, 75, 200}, ladder{25, 75, 75, 200}, low{20, 80, 150, 200};
  // The Anim is shared so that the drawing closures, which are kept in the specs and run later,
  // keep it alive after this function returns.
  auto anim = [](int n, auto f) {
    std::vector<Pose> ps;
    for (int i = 0; i < n; ++i) ps.push_back(f(i));
    return std::make_shared<Anim>(std::move(ps));
  };
  auto walks = anim(18, walk), runs = anim(12, run), crouches = anim(7, crouch), grabs = anim(8, grab),
       pulls = anim(5, pull);
  // The standing picture is also the first walk picture: it is fitted with the walk.
  for (int i = 0; i < 18; ++i)
    add_pair(out, 421 + i, 439 + i, i == 0 ? "standing, first walk frame" : "walk frame " + std::to_string(i + 1) + " of 18",
             [i, body, walks](Canvas& c) { render(c, walks->poses[size_t(i)], body, walks->fit); });
  // Run pictures are 457..468 facing right and 469..480 facing left; frame 4 doubles as the
  // running-jump pose.
  for (int i = 0; i < 12; ++i)
    add_pair(out, 457 + i, 469 + i, i == 3 ? "run frame 4 of 12, also the running-jump pose" : "run frame " + std::to_string(i + 1) + " of 12",
             [i, body, runs](Canvas& c) { render(c, runs->poses[size_t(i)], body, runs->fit); });
  for (int k = 0; k < 7; ++k)
    add_pair(out, 481 + k, 488 + k, k == 6 ? "crouched (lowest)" : "crouch frame " + std::to_string(k + 1) + " of 7",
             [k, body, low, crouches](Canvas& c) {
               Box f = crouches->fit;
               // The lowest crouch is squeezed into rows 150..200 by its own height. It keeps the
               // set's horizontal extent, so it is centred like the other crouch frames.
               if (k == 6) f = measure(crouches->poses[6]), f.x0 = crouches->fit.x0, f.x1 = crouches->fit.x1;
               render(c, crouches->poses[size_t(k)], k == 6 ? low : body, f);
             });
  for (int k = 0; k < 8; ++k)
    add_pair(out, 495 + k, 503 + k, k == 7 ? "on the ladder" : "ladder grab frame " + std::to_string(k + 1) + " of 8",
             [k, ladder, grabs](Canvas& c) {
               // The side-view frames are fitted one by one, the back view as one set.
               Box f;
               if (k <= 3) f = measure(grabs->poses[size_t(k)]);
               else for (int i = 4; i < 8; ++i) f.add(measure(grabs->poses[size_t(i)]));
               render(c, grabs->poses[size_t(k)], ladder, f);
             });
  for (int k = 0; k < 5; ++k)
    add_pair(out, 511 + k, 516 + k, "lever pull frame " + std::to_string(k + 1) + " of 5",
             [k, body, pulls](Canvas& c) { render(c, pulls->poses[size_t(k)], body, pulls->fit); });
  // Four spare single pictures, 521..524, with no mirrored copy. They are fitted with the walk's
  // box, so they sit where the standing picture does.
  for (int k = 0; k < 4; ++k) {
    out.push_back(frame(521 + k, "spare idle pose", [k, body, walks](Canvas& c) {
      Pose p = standing();
      p.arm[0].upper += k;
      p.head = -2 + k;
      render(c, p, body, walks->fit);
    }));
  }
  // Into a door: a step, the turn, then the back view.
  auto into = [](int k) {
    // Frames 0..2 reuse walk frames 3, 5 and 7 and are fitted with the walk's box so they join the
    // walk. Frames 3..5 turn to the back view, bend one knee, then the other, then stand, each
    // fitted alone.
    if (k < 3) {
      Pose p = walk(3 + k * 2);
      return p;
    }
    Pose p;
    p.view = View::back;
    p.torso = 0;
    p.leg[0] = {0, double(2 + (k == 4 ? 14 : 0)), 0};
    p.leg[1] = {0, double(2 + (k == 3 ? 14 : 0)), 0};
    p.arm[0] = {8, 6};
    p.arm[1] = {8, 6};
    return p;
  };
  for (int k = 0; k < 6; ++k)
    add_pair(out, 525 + k, 531 + k, "stepping into a door, frame " + std::to_string(k + 1) + " of 6",
             [k, into, body, walks](Canvas& c) { render(c, into(k), body, k < 3 ? walks->fit : measure(into(k))); });
  auto outof = [](int k) {
    // The reverse of going in: the front view for frames 0..2, then walk frames 1, 3 and 5 fitted
    // with the walk's box.
    if (k >= 3) return walk(1 + (k - 3) * 2);
    Pose p;
    p.view = View::front;
    p.torso = 0;
    p.leg[0] = {0, double(2 + (k == 1 ? 14 : 0)), 0};
    p.leg[1] = {0, double(2 + (k == 2 ? 14 : 0)), 0};
    p.arm[0] = {8, 6};
    p.arm[1] = {8, 6};
    return p;
  };
  for (int k = 0; k < 6; ++k)
    add_pair(out, 537 + k, 543 + k, "stepping out of a door, frame " + std::to_string(k + 1) + " of 6",
             [k, outof, body, walks](Canvas& c) { render(c, outof(k), body, k >= 3 ? walks->fit : measure(outof(k))); });
  // Ten more spare single pictures, 549..558.
  for (int k = 0; k < 10; ++k) {
    out.push_back(frame(549 + k, "spare idle pose", [k, body, walks](Canvas& c) {
      Pose p = standing();
      p.arm[1].upper -= k % 3;
      p.torso = 1 + (k % 4) * 0.5;
      render(c, p, body, walks->fit);
    }));
  }
  auto falls = anim(10, fall);
  for (int k = 0; k < 10; ++k)
    add_pair(out, 559 + k, 569 + k, "falling frame " + std::to_string(k + 1) + " of 10",
             [k, body, falls](Canvas& c) { render(c, falls->poses[size_t(k)], body, falls->fit); });
  // Through the door: the back view fading into the dark doorway, and out again.
  for (int k = 0; k < 15; ++k) {
    // Pictures 579..593 shrink the back view from scale 1 to 0.748 about (50, 176) and darken it
    // to 0.132. Pictures 594..608 grow the front view from 0.75 to about 1 and brighten it from
    // 0.12 to 0.988. The legs alternate every two frames.
    out.push_back(frame(579 + k, k == 0 ? "door passage start (set and advanced in one frame)" : "going through a door, frame " + std::to_string(k) + " of 14",
                        [k, body](Canvas& c) {
                          Pose p;
                          p.view = View::back;
                          p.torso = 0;
                          p.leg[0] = {0, double(2 + ((k / 2) % 2 ? 12 : 0)), 0};
                          p.leg[1] = {0, double(2 + ((k / 2) % 2 ? 0 : 12)), 0};
                          p.arm[0] = {8, 6};
                          p.arm[1] = {8, 6};
                          p.scale = 1.0 - 0.018 * k;
                          p.pivot = {50, 176};
                          p.bright = std::max(0.12, 1.0 - 0.062 * k);
                          // Each door frame is fitted to its own measured box, which already
                          // includes the scaling, so render recentres every shrunken figure.
                          render(c, p, body, measure(p));
                        }));
    out.push_back(frame(594 + k, k == 0 ? "door passage end (set and advanced in one frame)" : "coming out of a door, frame " + std::to_string(k) + " of 14",
                        [k, body](Canvas& c) {
                          Pose p;
                          p.view = View::front;
                          p.torso = 0;
                          p.leg[0] = {0, double(2 + ((k / 2) % 2 ? 12 : 0)), 0};
                          p.leg[1] = {0, double(2 + ((k / 2) % 2 ? 0 : 12)), 0};
                          p.arm[0] = {8, 6};
                          p.arm[1] = {8, 6};
                          p.scale = 0.75 + 0.018 * k;
                          p.pivot = {50, 176};
                          p.bright = std::min(1.0, 0.12 + 0.062 * k);
                          render(c, p, body, measure(p));
                        }));
  }
  for (int k = 0; k < 18; ++k)
    add_pair(out, 210 + k, 228 + k, "death frame " + std::to_string(k + 1) + " of 18", [k](Canvas& c) {
      double b;
      Pose p = death(k, b);
      p.bright = b;
      // Death frames use the whole picture width, since the toppled figure lies along the floor,
      // and each is fitted to its own box.
      render(c, p, Bounds{0, 100, 75, 200}, measure(p));
    });
}

}  // namespace assetgen
