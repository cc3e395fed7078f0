// The game's music and sound effects: a small synthesizer (pads, bass, lead, bells, drums,
// wind), composed pieces rendered as seamless loops, and the Ogg Vorbis writer.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "assets.h"

namespace assetgen {
namespace {

// Renders the generator's music and sound effects as stereo float samples at kRate frames per
// second and writes them as Ogg Vorbis. Each maker in add_sounds builds a list of Notes, often
// through Piece and pads. It hands them to render_loop for music or render_once for effects, which
// call render_note per note and then reverb per channel. render_loop then cuts the loop at a quiet
// frame and normalises to kMusicPeak. render_once fades both ends and normalises to kEffectPeak.
// The wave tables are built once on first use and shared by every note after.
constexpr int kRate = 44100;
constexpr double kTau = 2 * M_PI;

// MIDI note 69 maps to 440 Hz and every 12 steps double it: 57 gives 220 Hz, 81 gives 880 Hz.
double midi_hz(double m) { return 440.0 * std::pow(2.0, (m - 69) / 12.0); }

// One-cycle wave tables (band-limited by construction).
struct Table {
  std::array<float, 4096> v{};
  // Keeps only the fractional part of the phase, scales it to 4096 slots and blends slot i with
  // i+1 linearly; the & 4095 wraps slot 4095's neighbour to slot 0. For example, phase 2.3 gives p
  // = 1228.8, so 0.2 of v[1228] and 0.8 of v[1229].
  float at(double phase) const {  // phase in cycles
    double p = (phase - std::floor(phase)) * 4096.0;
    int i = int(p);
    double f = p - i;
    return float(v[i & 4095] * (1 - f) + v[(i + 1) & 4095] * f);
  }
};
// Sums harmonics 1..harmonics with amplitude 1/h^rolloff, skipping even h when odd_only, then
// divides every slot by the largest magnitude, so each table peaks at exactly ±1. harmonics = 1
// leaves a pure sine.
Table make_table(int harmonics, bool odd_only, double rolloff) {
  Table t;
  double peak = 0;
  for (int i = 0; i < 4096; ++i) {
    double s = 0;
    for (int h = 1; h <= harmonics; ++h) {
      if (odd_only && h % 2 == 0) continue;
      s += std::sin(kTau * h * i / 4096.0) / std::pow(h, rolloff);
    }
    t.v[i] = float(s);
    peak = std::max(peak, std::fabs(s));
  }
  for (auto& x : t.v) x = float(x / peak);
  return t;
}
// Function-local statics: the table is built on the first call and the same one is returned
// afterwards.
const Table& saw_table() {
  static const Table t = make_table(12, false, 1.0);
  return t;
}
const Table& soft_table() {
  static const Table t = make_table(6, false, 1.6);
  return t;
}
const Table& square_table() {
  static const Table t = make_table(15, true, 1.0);
  return t;
}
const Table& sine_table() {
  static const Table t = make_table(1, false, 1.0);
  return t;
}

// Each instrument's sound is its case in render_note's sample switch; its release tail is chosen
// in the switch before it, with 0.3 s for any not listed.
enum class Inst { pad, warm_pad, choir, bass, pluck_bass, lead, bell, pluck, kick, snare, hat, clank, wind, siren };

struct Note {
  Inst inst;
  double start;  // seconds
  double dur;
  double pitch;  // midi note
  double vel;
  double pan;    // -1..1
};

// Zero before the note starts, a linear rise over `a` seconds, then 1 until `dur`, then an
// exponential fall with time constant r (at least 1 ms). With a = 0.5, t = 0.25 gives 0.5, and t =
// dur + r gives about 0.37.
double envelope(double t, double dur, double a, double r) {
  if (t < 0) return 0;
  double e = t < a ? t / a : 1.0;
  if (t > dur) e *= std::exp(-(t - dur) / std::max(1e-3, r));
  return e;
}

// Renders one note into (l, r) starting at sample `off` (wrapping is the caller's job).
void render_note(const Note& n, std::vector<float>& L, std::vector<float>& R, uint32_t seed) {
  double f = midi_hz(n.pitch);
  // The note keeps rendering this long past its duration so its release can fall away.
  double tail = 0.3;
  switch (n.inst) {
    case Inst::pad: case Inst::warm_pad: case Inst::choir: tail = 2.5; break;
    case Inst::bell: tail = 3.0; break;
    case Inst::wind: tail = 1.5; break;
    default: break;
  }
  long start = long(n.start * kRate);
  long len = long((n.dur + tail) * kRate);
  // Equal-power pan: gl² + gr² = 1. Pan 0 gives 0.707 on each side, and pan 1 gives 0 left and 1
  // right.
  double gl = std::sqrt(0.5 * (1 - n.pan)), gr = std::sqrt(0.5 * (1 + n.pan));
  // Noise and start phases come only from `seed`, so the same note with the same seed renders
  // identical samples; render_loop depends on this.
  Rng rng(seed);
  // Filter states carry from sample to sample across the whole note.
  double lp = 0, lp2 = 0, hp_prev = 0;
  // Start phases of the three detuned pad voices; kick and siren use ph[0] as a running phase, and
  // wind uses it as a per-note offset.
  double ph[3] = {rng.uniform(), rng.uniform(), rng.uniform()};
  for (long i = 0; i < len; ++i) {
    long k = start + i;
    // Samples before the buffer or past its end are dropped, not wrapped.
    if (k < 0 || k >= long(L.size())) continue;
    double t = double(i) / kRate;
    double v = 0;
    switch (n.inst) {
      case Inst::pad:
      case Inst::warm_pad: {
        double e = envelope(t, n.dur, n.inst == Inst::pad ? 1.6 : 0.9, 1.8);
        const Table& tb = n.inst == Inst::pad ? saw_table() : soft_table();
        double det[3] = {-0.11, 0.0, 0.13};
        // Three voices at -0.11, 0 and +0.13 semitones beat slowly against each other.
        for (int d = 0; d < 3; ++d) v += tb.at(ph[d] + f * std::pow(2.0, det[d] / 12.0) * t);
        v /= 3;
        // Smoothing coefficient of two one-pole lowpasses in series; the pad's coefficient sweeps
        // between 0.03 and 0.09.
        double cut = n.inst == Inst::pad ? 0.06 + 0.03 * std::sin(t * 0.7) : 0.05;
        lp += cut * (v - lp);
        lp2 += cut * (lp - lp2);
        v = lp2 * e;
        break;
      }
      case Inst::choir: {
        double e = envelope(t, n.dur, 1.2, 2.0);
        double vib = 1 + 0.004 * std::sin(kTau * 5.0 * t);
        // Vowel-like: emphasise harmonics near 600 and 1100 Hz.
        for (int h = 1; h <= 10; ++h) {
          double fh = f * h;
          // Weight of harmonic h: Gaussian bumps centred on 650 Hz and 1100 Hz, plus a 0.25/h
          // floor; each harmonic also gets its own phase offset h.
          double w = std::exp(-std::pow((fh - 650) / 250, 2)) + 0.6 * std::exp(-std::pow((fh - 1100) / 300, 2)) + 0.25 / h;
          v += w * std::sin(kTau * fh * vib * t + h);
        }
        v *= 0.25 * e;
        break;
      }
      case Inst::bass: {
        double e = envelope(t, n.dur, 0.01, 0.12);
        v = (0.8 * sine_table().at(f * t) + 0.35 * soft_table().at(f * t)) * e;
        break;
      }
      case Inst::pluck_bass: {
        // The lowpass coefficient starts near 0.27 and falls toward 0.02, so the tone darkens as
        // it sounds.
        double e = std::exp(-t * 5.0) * envelope(t, n.dur, 0.004, 0.06);
        double raw = saw_table().at(f * t);
        lp += (0.02 + 0.25 * std::exp(-t * 12)) * (raw - lp);
        v = (lp + 0.4 * std::sin(kTau * f * t)) * e;
        break;
      }
      case Inst::lead: {
        double e = envelope(t, n.dur, 0.03, 0.25);
        // Vibrato depth grows from zero to its full 0.5 % over the first half second.
        double vib = 1 + 0.005 * std::sin(kTau * 5.5 * t) * std::min(1.0, t * 2);
        double raw = 0.6 * square_table().at(f * vib * t) + 0.4 * sine_table().at(f * vib * t);
        lp += 0.18 * (raw - lp);
        v = lp * e;
        break;
      }
      case Inst::bell: {
        // FM bell: a modulator at 3.5 × f with an index starting at 2.2 and decaying. Its envelope
        // is given dur + 2 seconds, so the release starts two seconds later.
        double e = std::exp(-t * 1.6) * envelope(t, n.dur + 2.0, 0.002, 0.5);
        double mod = 2.2 * std::exp(-t * 3.0) * std::sin(kTau * f * 3.5 * t);
        v = std::sin(kTau * f * t + mod) * e;
        break;
      }
      case Inst::pluck: {
        double e = std::exp(-t * 3.0) * envelope(t, n.dur, 0.003, 0.2);
        double mod = 1.2 * std::exp(-t * 6.0) * std::sin(kTau * f * 2 * t);
        v = std::sin(kTau * f * t + mod) * e;
        break;
      }
      case Inst::kick: {
        // Frequency sweeps from 135 Hz down toward 45 Hz, so the phase is accumulated per sample,
        // not computed as f·t; min(1, t·800) ramps the onset over 1.25 ms.
        double fr = 45 + 90 * std::exp(-t * 25);
        ph[0] += fr / kRate;
        v = std::sin(kTau * ph[0]) * std::exp(-t * 7) * std::min(1.0, t * 800);
        break;
      }
      case Inst::snare: {
        double noise = rng.uniform() * 2 - 1;
        // The difference of successive noise samples acts as a crude highpass; a 190 Hz sine adds
        // the body.
        double hp = noise - hp_prev;
        hp_prev = noise;
        v = (0.7 * hp * std::exp(-t * 18) + 0.4 * std::sin(kTau * 190 * t) * std::exp(-t * 25)) * std::min(1.0, t * 800);
        break;
      }
      case Inst::hat: {
        double noise = rng.uniform() * 2 - 1;
        double hp = noise - hp_prev;
        hp_prev = noise;
        v = hp * std::exp(-t * 60) * 0.5 * std::min(1.0, t * 2000);
        break;
      }
      case Inst::clank: {
        double e = std::exp(-t * 9);
        // The 2.76 ratio puts the modulator off any harmonic, giving a metallic clang; the noise
        // burst decays within tens of milliseconds.
        double mod = 3.0 * std::exp(-t * 14) * std::sin(kTau * f * 2.76 * t);
        v = (std::sin(kTau * f * t + mod) * 0.8 + 0.3 * (rng.uniform() * 2 - 1) * std::exp(-t * 40)) * e *
            std::min(1.0, t * 3000);
        break;
      }
      case Inst::wind: {
        double e = envelope(t, n.dur, 2.0, 1.5);
        double noise = rng.uniform() * 2 - 1;
        // The cutoff wanders between 0.01 and 0.03 at 0.11 Hz, offset per note by ph[0]; the gain
        // of 6 restores level lost to the heavy filtering.
        double cut = 0.01 + 0.02 * (0.5 + 0.5 * std::sin(kTau * 0.11 * t + ph[0] * 6));
        lp += cut * (noise - lp);
        lp2 += cut * (lp - lp2);
        v = lp2 * 6.0 * e;
        break;
      }
      case Inst::siren: {
        double e = envelope(t, n.dur, 0.02, 0.05);
        // Two-tone: rises through the note.
        double fr = f * (1 + 0.25 * std::min(1.0, t / std::max(0.05, n.dur)));
        ph[0] += fr / kRate;
        double raw = 0.7 * square_table().at(ph[0]) + 0.3 * sine_table().at(ph[0]);
        lp += 0.2 * (raw - lp);
        v = lp * e;
        break;
      }
    }
    // Notes are mixed by summing; the overall level is set later by normalise.
    v *= n.vel;
    L[size_t(k)] += float(v * gl);
    R[size_t(k)] += float(v * gr);
  }
}

// A plain Schroeder reverb per channel.
void reverb(std::vector<float>& x, double mix, double room, uint32_t salt) {
  // Four parallel feedback combs, each with a lowpass in its loop scaled by `room` and added at a
  // quarter weight, then two allpasses in series. `salt` lengthens every comb, so the left channel
  // (salt 0) and the right channel (salt 23) decorrelate. For scale, 1557 samples is about 35 ms.
  const int combs[4] = {1557, 1617, 1491, 1422}, aps[2] = {225, 556};
  std::vector<float> wet(x.size(), 0.f);
  for (int c = 0; c < 4; ++c) {
    int d = combs[c] + int(salt);
    std::vector<float> buf(size_t(d), 0.f);
    size_t p = 0;
    float lpst = 0;
    for (size_t i = 0; i < x.size(); ++i) {
      float y = buf[p];
      lpst = y * 0.7f + lpst * 0.3f;
      buf[p] = x[i] + lpst * float(room);
      wet[i] += y * 0.25f;
      p = (p + 1) % size_t(d);
    }
  }
  for (int a = 0; a < 2; ++a) {
    std::vector<float> buf(size_t(aps[a]), 0.f);
    size_t p = 0;
    for (size_t i = 0; i < wet.size(); ++i) {
      float b = buf[p];
      float y = -wet[i] + b;
      buf[p] = wet[i] + b * 0.5f;
      wet[i] = y;
      p = (p + 1) % size_t(aps[a]);
    }
  }
  // The dry part is scaled by 1 - mix and the wet part by mix × 1.6.
  for (size_t i = 0; i < x.size(); ++i) x[i] = float(x[i] * (1 - mix) + wet[i] * mix * 1.6);
}

// The mix: any effect over any piece of music, both at full volume, stays below full
// scale. The two peaks leave room for the codec, whose decoded peaks run some percent over
// the ones it is given (most on sharp attacks).
constexpr double kMusicPeak = 0.42;
constexpr double kEffectPeak = 0.46;
constexpr double kCodecRoom = 0.1;
// 0.42 + 0.46 + 0.1 = 0.98, so raising either peak by more than 0.02 fails the build.
static_assert(kMusicPeak + kEffectPeak + kCodecRoom <= 1.0);

// Every sound starts from silence and returns to it, so starting or ending one never clicks.
constexpr double kEffectFadeIn = 0.005;   // seconds
constexpr double kEffectFadeOut = 0.06;
// A loop is cut where it is nearly silent, within this many seconds of its bar line, and
// what is left there is taken out by a smooth dip this long on each side of the seam.
constexpr double kSeamSearch = 0.01;
// At kRate that is 441 frames searched each side of the bar line and a dip 882 frames wide on each
// side.
constexpr double kSeamSmoothing = 0.02;

// Finds the largest magnitude over both channels and scales both by the same gain, keeping the
// balance; for example, peak 2.1 with target 0.42 gives gain 0.2. The 1e-6 floor avoids dividing
// by zero on silence. It reads right[i] for every left index, so right must be at least as long.
void normalise(Sound& s, double peak_target) {
  float peak = 1e-6f;
  for (size_t i = 0; i < s.left.size(); ++i) peak = std::max({peak, std::fabs(s.left[i]), std::fabs(s.right[i])});
  float g = float(peak_target / peak);
  for (auto& v : s.left) v *= g;
  for (auto& v : s.right) v *= g;
}

// Moves the start of a loop (a circle of samples, so any start is as seamless as another)
// to the quietest cut near its bar line, then takes the little that is left at
// that frame out with a raised-cosine dip across the seam, in both channels alike. The
// loop then begins and ends at exactly zero and still runs on across its seam.
void cut_at_silence(Sound& s) {
  const long n = long(s.left.size());
  // Clamped to half the loop so a very short loop is not searched past its middle.
  const long search = std::min(n / 2, long(kSeamSearch * kRate));
  // The frames on both sides of a cut: the loop's last and its first.
  auto loudness = [&](long i) {
    // Indices wrap modulo n, so i = -5 looks at the last frames of the loop.
    const size_t k = size_t((i + n) % n), before = size_t((i - 1 + n) % n);
    return std::max({std::fabs(s.left[k]), std::fabs(s.right[k]), std::fabs(s.left[before]),
                     std::fabs(s.right[before])});
  };
  // Starts at the bar line (frame 0); a frame replaces it only when strictly quieter, and among
  // equally quiet frames the one reached first in the scan is kept.
  long best = 0;
  for (long i = -search; i <= search; ++i)
    if (loudness(i) < loudness(best)) best = i;
  // Maps a negative best to n + best. For example, n = 100000 and best = -200 give shift 99800, so
  // that frame becomes index 0.
  const long shift = (best + n) % n;
  std::rotate(s.left.begin(), s.left.begin() + shift, s.left.end());
  std::rotate(s.right.begin(), s.right.begin() + shift, s.right.end());
  const long half = std::min(n / 2, long(kSeamSmoothing * kRate));
  for (std::vector<float>* ch : {&s.left, &s.right}) {
    // rest is the sample now at frame 0; dip is 1 at k = 0 and 0 at k = ±half, so frame 0 becomes
    // exactly zero and the dip fades smoothly to nothing on either side, wrapping over the loop's
    // end.
    const double rest = (*ch)[0];
    for (long k = -half; k <= half; ++k) {
      const double dip = 0.5 * (1 + std::cos(M_PI * double(k) / double(half)));
      (*ch)[size_t((k + n) % n)] -= float(rest * dip);
    }
  }
}

// Renders `notes` (times within [0, length)) as a seamless loop: the piece is played twice
// with its effects running through, and the second pass is kept, so the end flows into the
// start exactly as one bar flows into the next.
Sound render_loop(const std::vector<Note>& notes, double length, double rev_mix, double room) {
  // N frames per pass; the buffers hold two passes.
  size_t N = size_t(std::lround(length * kRate));
  std::vector<float> L(2 * N, 0.f), R(2 * N, 0.f);
  // A note sounds the same in both passes (same seed), so the loop point is continuous.
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < notes.size(); ++i) {
      // The second copy of each note starts one loop length later. Tails spilling from the first
      // pass into the second are exactly what would wrap round from the loop's end.
      Note m = notes[i];
      m.start += pass * double(N) / kRate;
      // The seed depends only on the note's index, so both copies draw the same noise and phases.
      render_note(m, L, R, uint32_t(i * 7919 + 1));
    }
  // Reverb runs over both passes, so the second pass carries the first pass's reverb tail as it
  // would when looping.
  reverb(L, rev_mix, room, 0);
  reverb(R, rev_mix, room, 23);
  Sound s;
  // Only the second pass is kept.
  s.left.assign(L.begin() + long(N), L.end());
  s.right.assign(R.begin() + long(N), R.end());
  s.loop = true;
  cut_at_silence(s);
  normalise(s, kMusicPeak);
  return s;
}

Sound render_once(const std::vector<Note>& notes, double length, double rev_mix, double room) {
  // Notes or tails past `length` are cut; seeds count up from 7 in note order.
  size_t N = size_t(std::lround(length * kRate));
  std::vector<float> L(N, 0.f), R(N, 0.f);
  uint32_t seed = 7;
  for (const auto& n : notes) render_note(n, L, R, seed++);
  reverb(L, rev_mix, room, 0);
  reverb(R, rev_mix, room, 23);
  Sound s;
  s.left = std::move(L);
  s.right = std::move(R);
  // Fade in from silence and out to it.
  const size_t fade_in = std::min(N, size_t(kEffectFadeIn * kRate));
  const size_t fade_out = std::min(N, size_t(kEffectFadeOut * kRate));
  for (std::vector<float>* ch : {&s.left, &s.right}) {
    for (size_t i = 0; i < fade_in; ++i) (*ch)[i] *= float(i) / float(fade_in);
    for (size_t i = 0; i < fade_out; ++i) (*ch)[N - 1 - i] *= float(i) / float(fade_out);
  }
  normalise(s, kEffectPeak);
  return s;
}

// ---- Composition helpers --------------------------------------------------------------

struct Piece {
  // Times are in beats with 4 beats a bar; add converts to seconds. At 74 bpm a beat is about 0.81
  // s, so 14 bars last about 45.4 s.
  double bpm;
  int bars;
  std::vector<Note> notes;
  double beat() const { return 60.0 / bpm; }
  double length() const { return bars * 4 * beat(); }
  void add(Inst i, double beat_pos, double beats, double pitch, double vel, double pan = 0) {
    notes.push_back({i, beat_pos * beat(), beats * beat(), pitch, vel, pan});
  }
};

// Chords as midi roots plus intervals; one chord per `bars_per_chord` bars.
void pads(Piece& p, Inst inst, const std::vector<std::vector<int>>& chords, int bars_per_chord, double vel) {
  // ci cycles through the chords; a final group shorter than bars_per_chord plays a shorter chord.
  // Each chord ends 0.3 beat before the next starts, and its tones alternate between pans -0.35
  // and +0.35.
  int ci = 0;
  for (int bar = 0; bar < p.bars; bar += bars_per_chord, ci = (ci + 1) % int(chords.size())) {
    double len = std::min(bars_per_chord, p.bars - bar) * 4.0;
    int k = 0;
    for (int m : chords[size_t(ci)]) p.add(inst, bar * 4.0, len - 0.3, m, vel, (k++ % 2 ? 0.35 : -0.35));
  }
}

Sound menu_music() {
  Piece p{74, 14, {}};
  std::vector<std::vector<int>> ch = {{57, 60, 64, 67}, {53, 57, 60, 64}, {48, 55, 60, 64}, {55, 59, 62, 67}};
  // 14 bars: chords of 2 bars, A minor 7, F maj 7, C, G; then again; a final A minor that
  // leads back to the start.
  pads(p, Inst::warm_pad, ch, 2, 0.28);
  // Bass root on beat 1 and its fifth on beat 3.5, following the chord every two bars.
  int roots[4] = {45, 41, 36, 43};
  for (int bar = 0; bar < p.bars; ++bar) {
    int r = roots[(bar / 2) % 4];
    p.add(Inst::bass, bar * 4.0, 1.8, r, 0.45);
    p.add(Inst::bass, bar * 4.0 + 2.5, 1.2, r + 7, 0.3);
  }
  // A fixed seed gives the same bell pattern on every run.
  Rng rng(1);
  for (int bar = 0; bar < p.bars; ++bar) {
    const auto& c = ch[size_t((bar / 2) % 4)];
    for (int k = 0; k < 8; ++k) {
      // About a quarter of the eighth-note slots stay empty; each bell takes a chord tone one or,
      // less often, two octaves up.
      if (rng.uniform() < 0.25) continue;
      int m = c[size_t(rng.upto(int(c.size())))] + 12 + (rng.uniform() < 0.3 ? 12 : 0);
      p.add(Inst::bell, bar * 4.0 + k * 0.5, 0.4, m, 0.12 + 0.06 * rng.uniform(), rng.range(-0.6, 0.6));
    }
  }
  return render_loop(p.notes, p.length(), 0.35, 0.82);
}

Sound credits_music() {
  Piece p{84, 16, {}};
  std::vector<std::vector<int>> ch = {{48, 55, 60, 64}, {45, 57, 60, 64}, {41, 57, 60, 65}, {43, 55, 59, 62}};
  pads(p, Inst::warm_pad, ch, 2, 0.25);
  int roots[4] = {36, 33, 41, 43};
  for (int bar = 0; bar < p.bars; ++bar) {
    int r = roots[(bar / 2) % 4];
    for (int b = 0; b < 4; ++b) p.add(Inst::pluck_bass, bar * 4.0 + b, 0.8, r + (b == 2 ? 7 : 0), 0.45);
    p.add(Inst::kick, bar * 4.0, 0.2, 36, 0.5);
    p.add(Inst::kick, bar * 4.0 + 2, 0.2, 36, 0.4);
    p.add(Inst::snare, bar * 4.0 + 1, 0.2, 60, 0.18);
    p.add(Inst::snare, bar * 4.0 + 3, 0.2, 60, 0.18);
    for (int h = 0; h < 8; ++h) p.add(Inst::hat, bar * 4.0 + h * 0.5, 0.1, 80, 0.12, 0.3);
  }
  // A warm tune over the changes.
  const int tune[16][4] = {{72, 74, 76, 79}, {76, 74, 72, 72}, {72, 76, 79, 81}, {79, 76, 76, 76},
                           {77, 76, 74, 72}, {72, 74, 77, 77}, {74, 76, 79, 83}, {81, 79, 74, 74},
                           {72, 74, 76, 79}, {79, 81, 84, 84}, {81, 79, 76, 76}, {76, 79, 81, 81},
                           {77, 79, 81, 77}, {76, 74, 72, 72}, {74, 76, 74, 71}, {72, 72, 67, 67}};
  // When a bar's last two notes match, beat 4 stays silent instead of repeating the note.
  for (int bar = 0; bar < p.bars; ++bar)
    for (int b = 0; b < 4; ++b)
      if (!(b == 3 && tune[bar][3] == tune[bar][2]))
        p.add(Inst::lead, bar * 4.0 + b, 0.85, tune[bar][b], 0.22, 0.1);
  return render_loop(p.notes, p.length(), 0.3, 0.8);
}

Sound diary_music() {
  Piece p{64, 12, {}};
  std::vector<std::vector<int>> ch = {{50, 57, 62, 65}, {46, 53, 58, 62}, {48, 55, 60, 64}, {45, 52, 57, 61}};
  // Three bars per chord over 12 bars plays each of the four chords once.
  pads(p, Inst::warm_pad, ch, 3, 0.3);
  const int mel[] = {74, 72, 69, 72, 70, 69, 67, 65, 69, 67, 64, 65};
  for (int bar = 0; bar < p.bars; ++bar) {
    p.add(Inst::bell, bar * 4.0, 1.5, mel[bar], 0.2, -0.2);
    p.add(Inst::bell, bar * 4.0 + 2.5, 1.0, mel[bar] - 5, 0.12, 0.3);
    // The bass plays the current chord's lowest note an octave down.
    p.add(Inst::bass, bar * 4.0, 3.5, ch[size_t((bar / 3) % 4)][0] - 12, 0.3);
  }
  return render_loop(p.notes, p.length(), 0.45, 0.85);
}

Sound eerie(double bpm, int bars, int root, uint32_t seed, Inst pad_inst, bool clanks) {
  Piece p{bpm, bars, {}};
  // A drone on the root with a minor second and a tritone drifting above it.
  p.add(pad_inst, 0, bars * 4.0 - 0.5, root, 0.35, -0.3);
  p.add(pad_inst, 0, bars * 4.0 - 0.5, root + 7, 0.2, 0.3);
  for (int bar = 0; bar < bars; bar += 2) {
    // Every two bars the upper voice cycles through root + 13, + 18 and + 15, each held 7 beats.
    int over = (bar / 2) % 3 == 0 ? root + 13 : (bar / 2) % 3 == 1 ? root + 18 : root + 15;
    p.add(pad_inst, bar * 4.0 + 0.5, 7.0, over, 0.16, (bar % 4) ? 0.5 : -0.5);
  }
  p.add(Inst::wind, 0, bars * 4.0 - 1, 40, 0.5, 0);
  Rng rng(seed);
  for (int bar = 0; bar < bars; ++bar) {
    // A slow heartbeat in the low register.
    p.add(Inst::kick, bar * 4.0, 0.3, 30, 0.35);
    p.add(Inst::kick, bar * 4.0 + 0.6, 0.3, 30, 0.22);
    if (rng.uniform() < 0.7) {
      double at = bar * 4.0 + rng.range(1.0, 3.5);
      // A random offset from {0, 1, 6, 7, 10} semitones, two octaves above the root.
      int m = root + 24 + std::array<int, 5>{0, 1, 6, 7, 10}[size_t(rng.upto(5))];
      p.add(clanks ? Inst::clank : Inst::bell, at, 0.5, m, clanks ? 0.18 : 0.12, rng.range(-0.8, 0.8));
    }
    if (clanks && bar % 2 == 1) p.add(Inst::clank, bar * 4.0 + 2, 0.2, root + 12, 0.12, -0.4);
  }
  return render_loop(p.notes, p.length(), 0.5, 0.88);
}

Sound tension_music() {
  Piece p{132, 24, {}};
  int prog[4] = {38, 38, 34, 36};  // D, D, Bb, C
  for (int bar = 0; bar < p.bars; ++bar) {
    int r = prog[bar % 4];
    // Eighth-note bass with the seventh eighth an octave up.
    for (int e = 0; e < 8; ++e) p.add(Inst::pluck_bass, bar * 4.0 + e * 0.5, 0.4, r + (e == 6 ? 12 : 0), 0.5);
    for (int b = 0; b < 4; ++b) p.add(Inst::kick, bar * 4.0 + b, 0.2, 36, 0.6);
    p.add(Inst::snare, bar * 4.0 + 1, 0.2, 60, 0.3);
    p.add(Inst::snare, bar * 4.0 + 3, 0.2, 60, 0.3);
    for (int h = 0; h < 16; ++h) p.add(Inst::hat, bar * 4.0 + h * 0.25, 0.1, 80, h % 2 ? 0.1 : 0.18, 0.4);
    // The comma joins two pad adds: a minor third stacked two octaves above the root, every other
    // bar.
    if (bar % 2 == 0) p.add(Inst::pad, bar * 4.0, 7.5, r + 24, 0.18, -0.3), p.add(Inst::pad, bar * 4.0, 7.5, r + 27, 0.16, 0.3);
    // Stabs.
    p.add(Inst::lead, bar * 4.0 + 3.5, 0.3, r + 26, 0.12, 0.2);
  }
  const int riff[8] = {74, 77, 76, 74, 73, 74, 70, 69};
  for (int bar = 8; bar < 24; bar += 2)
    for (int k = 0; k < 8; ++k) p.add(Inst::lead, bar * 4.0 + k, 0.9, riff[k] + (bar >= 16 ? 0 : -12), 0.16, -0.1);
  return render_loop(p.notes, p.length(), 0.22, 0.75);
}

Sound alarm_music() {
  // 22 bars × 4 beats at 120 bpm = 88 beats, that is 44 s.
  Piece p{120, 22, {}};  // 44 s
  for (int bar = 0; bar < p.bars; ++bar) {
    // High-low siren, one tone per beat.
    for (int b = 0; b < 4; ++b) p.add(Inst::siren, bar * 4.0 + b, 0.9, b % 2 ? 78 : 82, 0.2, b % 2 ? -0.3 : 0.3);
    // Every fourth bar the bass rises a semitone, from 38 to 39.
    for (int e = 0; e < 8; ++e) p.add(Inst::pluck_bass, bar * 4.0 + e * 0.5, 0.4, 38 + (bar % 4 == 3 ? 1 : 0), 0.4);
    p.add(Inst::kick, bar * 4.0, 0.2, 36, 0.5);
    p.add(Inst::kick, bar * 4.0 + 2, 0.2, 36, 0.5);
    for (int h = 0; h < 8; ++h) p.add(Inst::hat, bar * 4.0 + h * 0.5, 0.1, 80, 0.1, -0.4);
    if (bar % 4 == 0) {
      // A grinding minor second under the siren, rising a step every four bars.
      int r = 50 + (bar / 4) % 3;
      p.add(Inst::pad, bar * 4.0, 15.5, r, 0.16, -0.4);
      p.add(Inst::pad, bar * 4.0, 15.5, r + 1, 0.14, 0.4);
    }
    if (bar % 2 == 1) p.add(Inst::clank, bar * 4.0 + 3.5, 0.2, 62, 0.14, 0.3);
  }
  return render_loop(p.notes, p.length(), 0.25, 0.7);
}

// ---- Effects ---------------------------------------------------------------------------

Sound click() {
  std::vector<Note> n = {{Inst::pluck, 0, 0.02, 96, 0.7, 0}, {Inst::hat, 0, 0.02, 80, 0.8, 0}};
  return render_once(n, 0.18, 0.05, 0.5);
}
Sound jingle() {
  std::vector<Note> n;
  const int m[] = {60, 64, 67, 72, 76};
  // Five bells 0.18 s apart, panning from -0.4 to +0.4.
  for (int i = 0; i < 5; ++i) n.push_back({Inst::bell, 0.18 * i, 0.5, double(m[i]), 0.5, -0.4 + 0.2 * i});
  n.push_back({Inst::warm_pad, 0.0, 1.6, 48, 0.4, 0});
  n.push_back({Inst::warm_pad, 0.2, 1.4, 55, 0.3, 0});
  return render_once(n, 2.6, 0.3, 0.8);
}
Sound death_sound() {
  std::vector<Note> n;
  // Six quick notes falling by three semitones each, 67 down to 52, before the low hit at 0.55 s.
  for (int i = 0; i < 6; ++i) n.push_back({Inst::lead, 0.09 * i, 0.12, 67.0 - 3 * i, 0.4, 0});
  n.push_back({Inst::kick, 0.55, 0.3, 30, 0.9, 0});
  n.push_back({Inst::snare, 0.55, 0.2, 60, 0.5, 0});
  n.push_back({Inst::pad, 0.55, 0.6, 38, 0.5, 0});
  n.push_back({Inst::pad, 0.55, 0.6, 39, 0.4, 0});
  return render_once(n, 1.8, 0.3, 0.75);
}
Sound lever_sound() {
  std::vector<Note> n = {{Inst::clank, 0, 0.1, 50, 0.8, 0},   {Inst::kick, 0, 0.2, 40, 0.6, 0},
                         {Inst::hat, 0.08, 0.02, 80, 0.6, 0.2}, {Inst::hat, 0.14, 0.02, 80, 0.5, 0.2},
                         {Inst::clank, 0.25, 0.1, 62, 0.5, 0.1}};
  return render_once(n, 0.8, 0.15, 0.6);
}
Sound save_sound() {
  std::vector<Note> n = {{Inst::clank, 0, 0.1, 52, 0.6, 0}, {Inst::kick, 0, 0.2, 40, 0.5, 0},
                         {Inst::bell, 0.3, 0.3, 79, 0.45, -0.2}, {Inst::bell, 0.5, 0.5, 84, 0.45, 0.2}};
  return render_once(n, 1.5, 0.25, 0.7);
}

}  // namespace

// n is the sound's number and the flag marks looping music; the lambdas fix eerie's tempo, length,
// root, seed, pad and clank choice per level.
void add_sounds(std::vector<SoundSpec>& out) {
  out.push_back({1, true, "main menu music, calm (loop)", menu_music});
  out.push_back({2, true, "credits music, warm (loop)", credits_music});
  out.push_back({3, false, "menu click", click});
  out.push_back({4, false, "logo jingle", jingle});
  out.push_back({5, true, "diary music, soft (loop)", diary_music});
  out.push_back({101, false, "death", death_sound});
  out.push_back({102, true, "level 1 music, eerie (loop)", [] { return eerie(60, 11, 40, 102, Inst::pad, false); }});
  out.push_back({103, true, "tension music, also level 4's music, urgent (loop)", tension_music});
  out.push_back({104, false, "lever", lever_sound});
  out.push_back({105, false, "save lever", save_sound});
  out.push_back({106, true, "alarm, urgent (loop)", alarm_music});
  out.push_back({107, true, "level 2 music, eerie and industrial (loop)", [] { return eerie(70, 12, 37, 107, Inst::pad, true); }});
  out.push_back({108, true, "level 3 music, eerie and deep (loop)", [] { return eerie(56, 10, 35, 108, Inst::choir, false); }});
}

// Returns false when the file cannot be opened or the VBR setup fails. After that, write errors
// are not checked, and the result is only whether fclose succeeds. The steps follow libvorbis
// order: encoder setup, comment, analysis state, stream, headers, audio, then cleanup in reverse.
bool write_ogg(const Sound& s, const std::string& path, float quality) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 2, kRate, quality) != 0) {
    std::fclose(f);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  // The serial number is written into every page, so a fixed one keeps the output reproducible.
  ogg_stream_init(&os, 0x4D6F7276);  // fixed serial: the same input gives the same bytes
  ogg_packet h, hc, hcode;
  vorbis_analysis_headerout(&vd, &vc, &h, &hc, &hcode);
  ogg_stream_packetin(&os, &h);
  ogg_stream_packetin(&os, &hc);
  ogg_stream_packetin(&os, &hcode);
  ogg_page og;
  // Flushing here puts the three header packets on their own pages before any audio, as Ogg Vorbis
  // requires.
  while (ogg_stream_flush(&os, &og)) {
    std::fwrite(og.header, 1, size_t(og.header_len), f);
    std::fwrite(og.body, 1, size_t(og.body_len), f);
  }
  size_t pos = 0, n = s.left.size();
  bool eos = false;
  while (!eos) {
    // chunk becomes 0 once every frame has been fed; passing 0 to vorbis_analysis_wrote marks the
    // end of input.
    size_t chunk = std::min<size_t>(1024, n - pos);
    if (chunk == 0) {
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buf = vorbis_analysis_buffer(&vd, int(chunk));
      // Copies `chunk` frames from each channel, so right must be at least as long as left.
      std::memcpy(buf[0], s.left.data() + pos, chunk * sizeof(float));
      std::memcpy(buf[1], s.right.data() + pos, chunk * sizeof(float));
      vorbis_analysis_wrote(&vd, int(chunk));
      pos += chunk;
    }
    // Each finished block is analysed and its packets are paged out; pages are written only until
    // the end-of-stream page appears.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (!eos && ogg_stream_pageout(&os, &og)) {
          std::fwrite(og.header, 1, size_t(og.header_len), f);
          std::fwrite(og.body, 1, size_t(og.body_len), f);
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
    // When input has ended and no end-of-stream page came out of pageout, the remaining pages are
    // flushed; eos is then set regardless, so the loop ends.
    if (chunk == 0 && !eos) {
      // Everything is flushed once the end-of-stream page is out.
      while (ogg_stream_flush(&os, &og)) {
        std::fwrite(og.header, 1, size_t(og.header_len), f);
        std::fwrite(og.body, 1, size_t(og.body_len), f);
        if (ogg_page_eos(&og)) eos = true;
      }
      eos = true;
    }
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return std::fclose(f) == 0;
}

}  // namespace assetgen
