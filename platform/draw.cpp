// Pictures and drawing: one software rasteriser into the 800 x 600 back buffer, used by
// both drivers (the live driver streams the finished buffer to the window).
#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <system_error>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define MORVASK_WIDE_ROWS 1
#include <immintrin.h>
#else
#define MORVASK_WIDE_ROWS 0
#endif

#include "platform/internal.h"

namespace plat {

#if MORVASK_WIDE_ROWS
bool wide_rows = [] {
  __builtin_cpu_init();   // this may run before the compiler's own start-up code
  return __builtin_cpu_supports("avx2") != 0;
}();
#else
bool wide_rows = false;
#endif

namespace {
std::vector<uint32_t> screen(kScreenW * kScreenH, 0);

// The picture table. Its slots hold plain pointers, stored with release and read with
// acquire, so the drawing thread (the main thread of a run; outside a run the one thread
// that uses the platform) looks pictures up without a lock. The pictures are owned by
// `owners`, which writers change under table_mutex. A picture that another thread
// replaces may be in the middle of a draw, so it goes to `replaced` and the drawing
// thread frees it at its next present_frame, when it holds no picture pointer; one that
// the drawing thread replaces itself is freed at once (after its deferred draws, below,
// are done). Other threads take a counted reference under the lock. Pictures never
// change after they are stored, except their atomics and what their own mutexes guard.
std::array<std::atomic<Picture*>, kMaxPictures> slots{};
std::mutex table_mutex;
std::array<PicturePtr, kMaxPictures> owners;   // guarded by table_mutex
std::vector<PicturePtr> replaced;              // guarded by table_mutex
std::atomic<bool> have_replaced{false};
std::atomic<int64_t> table_version{0};

enum class Blend { Normal, Additive };
Blend blend = Blend::Normal;

inline bool valid_number(int n) { return n >= 0 && n < kMaxPictures; }

bool drawing_thread() { return mode == Mode::None || on_main_thread(); }

// The picture the last present_frame showed is kept until the next one, so that a
// screen that hands over in the middle of a frame can put it back (see
// restore_presented_picture). Two buffers take turns: the first fill of the whole screen
// after a present (every screen's frame begins with one) starts the new picture in the
// other buffer, which costs nothing; a draw that comes before any such fill copies the
// shown picture aside first. Only the drawing thread moves them.
std::vector<uint32_t> shown(kScreenW * kScreenH, 0);
bool screen_is_shown = true;   // `screen` holds the shown picture, `shown` nothing of use

// Before the whole screen is drawn anew.
void start_new_picture() {
  if (!screen_is_shown) return;
  screen.swap(shown);
  screen_is_shown = false;
}

// Before the screen is drawn over in part.
void keep_shown_picture() {
  if (!screen_is_shown || !drawing_thread()) return;
  std::copy(screen.begin(), screen.end(), shown.begin());
  screen_is_shown = false;
}

// A picture for the length of one platform call.
struct PictureRef {
  Picture* p = nullptr;
  PicturePtr keep;   // off the drawing thread: holds the picture for the call
  Picture* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};

PictureRef lookup(int n) {
  if (!valid_number(n)) return {};
  if (drawing_thread()) return {slots[n].load(std::memory_order_acquire), nullptr};
  std::lock_guard<std::mutex> lock(table_mutex);
  return {owners[n].get(), owners[n]};
}

// Clips a w x h rectangle at (x, y) to the screen; false when nothing is left.
struct Clip {
  int sx, sy;   // first source pixel
  int dx, dy;   // first screen pixel
  int w, h;
};
inline bool clip(int x, int y, int w, int h, Clip& c) {
  // 64-bit edges: a position near the int range must not wrap onto the screen.
  const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
  const int64_t x1 = std::min<int64_t>(int64_t{x} + w, kScreenW);
  const int64_t y1 = std::min<int64_t>(int64_t{y} + h, kScreenH);
  if (x0 >= x1 || y0 >= y1) return false;
  c = {static_cast<int>(x0 - x), static_cast<int>(y0 - y), static_cast<int>(x0),
       static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
  return true;
}

inline uint32_t div255(uint32_t v) { return (v + 1 + (v >> 8)) >> 8; }

inline uint32_t mix_normal(uint32_t src, uint32_t dst, uint32_t a) {
  uint32_t ia = 255 - a;
  uint32_t r = div255(((src >> 16) & 0xFF) * a + ((dst >> 16) & 0xFF) * ia);
  uint32_t g = div255(((src >> 8) & 0xFF) * a + ((dst >> 8) & 0xFF) * ia);
  uint32_t b = div255((src & 0xFF) * a + (dst & 0xFF) * ia);
  return (r << 16) | (g << 8) | b;
}

inline uint32_t mix_additive(uint32_t src, uint32_t dst, uint32_t a) {
  uint32_t r = std::min<uint32_t>(255, ((dst >> 16) & 0xFF) + div255(((src >> 16) & 0xFF) * a));
  uint32_t g = std::min<uint32_t>(255, ((dst >> 8) & 0xFF) + div255(((src >> 8) & 0xFF) * a));
  uint32_t b = std::min<uint32_t>(255, (dst & 0xFF) + div255((src & 0xFF) * a));
  return (r << 16) | (g << 8) | b;
}

// One row of an alpha draw: n source pixels over n screen pixels, key pixels skipped,
// opacity a in 1..255. The vector paths give exactly the scalar results: every channel
// product (at most 255 * 255) and its div255 stay within 16 bits.
#if defined(__SSE2__)
inline __m128i div255_epu16(__m128i x) {
  const __m128i one = _mm_set1_epi16(1);
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
}
#endif

// Eight pixels at a time where the processor has AVX2: the same operations as the
// four-pixel rows below, on two lanes. Each answers how many pixels it did; the callers
// do the rest.
#if MORVASK_WIDE_ROWS
__attribute__((target("avx2"))) inline __m256i div255_wide(__m256i x) {
  const __m256i one = _mm256_set1_epi16(1);
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, one), _mm256_srli_epi16(x, 8)), 8);
}

enum class WideBlend { additive, normal };

// Eight pixels at a time over the pixels that are not the key colour: row_additive's and
// row_normal's sums.
template <WideBlend blend>
__attribute__((target("avx2"))) int row_keyed_blend_wide(const uint32_t* src, uint32_t* dst, int n,
                                                         uint32_t key, uint32_t a) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i va = _mm256_set1_epi16(static_cast<short>(a));
  const __m256i via = _mm256_set1_epi16(static_cast<short>(255 - a));
  const __m256i vkey = _mm256_set1_epi32(static_cast<int>(key));
  const __m256i rgb = _mm256_set1_epi32(0x00FFFFFF);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    const __m256i keyed = _mm256_cmpeq_epi32(s, vkey);
    if (_mm256_movemask_epi8(keyed) == -1) continue;
    __m256i mixed;
    if constexpr (blend == WideBlend::additive) {
      const __m256i lo = div255_wide(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), va));
      const __m256i hi = div255_wide(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), va));
      mixed = _mm256_and_si256(_mm256_adds_epu8(d, _mm256_packus_epi16(lo, hi)), rgb);
    } else {
      const __m256i lo = div255_wide(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), va),
                                                      _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), via)));
      const __m256i hi = div255_wide(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), va),
                                                      _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), via)));
      mixed = _mm256_and_si256(_mm256_packus_epi16(lo, hi), rgb);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_blendv_epi8(mixed, d, keyed));
  }
  return i;
}

__attribute__((target("avx2"))) int row_under_wide(const uint32_t* src, uint32_t* dst, int n,
                                                   uint32_t colour, uint32_t a) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i via = _mm256_set1_epi16(static_cast<short>(255 - a));
  const __m256i c = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(colour & 0xFFFFFF)), zero);
  const __m256i ca = _mm256_mullo_epi16(c, _mm256_set1_epi16(static_cast<short>(a)));
  const __m256i rgb = _mm256_set1_epi32(0x00FFFFFF);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    const __m256i lo = div255_wide(_mm256_add_epi16(ca, _mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), via)));
    const __m256i hi = div255_wide(_mm256_add_epi16(ca, _mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), via)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_and_si256(_mm256_packus_epi16(lo, hi), rgb));
  }
  return i;
}
#endif

void row_additive(const uint32_t* src, uint32_t* dst, int n, uint32_t key, uint32_t a) {
  int i = 0;
#if MORVASK_WIDE_ROWS
  if (wide_rows) i = row_keyed_blend_wide<WideBlend::additive>(src, dst, n, key, a);
#endif
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i va = _mm_set1_epi16(static_cast<short>(a));
  const __m128i vkey = _mm_set1_epi32(static_cast<int>(key));
  const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    const __m128i keyed = _mm_cmpeq_epi32(s, vkey);
    if (_mm_movemask_epi8(keyed) == 0xFFFF) continue;
    const __m128i lo = div255_epu16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), va));
    const __m128i hi = div255_epu16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), va));
    const __m128i sum = _mm_and_si128(_mm_adds_epu8(d, _mm_packus_epi16(lo, hi)), rgb);
    const __m128i out = _mm_or_si128(_mm_and_si128(keyed, d), _mm_andnot_si128(keyed, sum));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
  }
#endif
  for (; i < n; ++i)
    if (src[i] != key) dst[i] = mix_additive(src[i], dst[i], a);
}

// Copies the n values of a row over the screen where keys[i] is not the key colour.
// values and keys are the same row for a plain keyed draw; under an overlay, values is
// the overlaid row of the picture and keys its own.
void row_keyed(const uint32_t* keys, const uint32_t* values, uint32_t* dst, int n, uint32_t key) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i vkey = _mm_set1_epi32(static_cast<int>(key));
  for (; i + 4 <= n; i += 4) {
    const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + i));
    const __m128i keyed = _mm_cmpeq_epi32(k, vkey);
    const int mask = _mm_movemask_epi8(keyed);
    if (mask == 0xFFFF) continue;
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + i));
    if (mask == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), v);
      continue;
    }
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                     _mm_or_si128(_mm_and_si128(keyed, d), _mm_andnot_si128(keyed, v)));
  }
#endif
  for (; i < n; ++i)
    if (keys[i] != key) dst[i] = values[i];
}

void row_normal(const uint32_t* src, uint32_t* dst, int n, uint32_t key, uint32_t a) {
  if (a == 255) {
    row_keyed(src, src, dst, n, key);
    return;
  }
  int i = 0;
#if MORVASK_WIDE_ROWS
  if (wide_rows) i = row_keyed_blend_wide<WideBlend::normal>(src, dst, n, key, a);
#endif
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i va = _mm_set1_epi16(static_cast<short>(a));
  const __m128i via = _mm_set1_epi16(static_cast<short>(255 - a));
  const __m128i vkey = _mm_set1_epi32(static_cast<int>(key));
  const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    const __m128i keyed = _mm_cmpeq_epi32(s, vkey);
    if (_mm_movemask_epi8(keyed) == 0xFFFF) continue;
    const __m128i lo = div255_epu16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), va),
                                                  _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), via)));
    const __m128i hi = div255_epu16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), va),
                                                  _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), via)));
    const __m128i mixed = _mm_and_si128(_mm_packus_epi16(lo, hi), rgb);
    const __m128i out = _mm_or_si128(_mm_and_si128(keyed, d), _mm_andnot_si128(keyed, mixed));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
  }
#endif
  for (; i < n; ++i)
    if (src[i] != key) dst[i] = mix_normal(src[i], dst[i], a);
}

// dst[i] := src[i] under one colour at opacity a (normal blending), for every pixel: the
// same sums and rounding as row_normal with that colour as its source.
void row_under(const uint32_t* src, uint32_t* dst, int n, uint32_t colour, uint32_t a) {
  int i = 0;
#if MORVASK_WIDE_ROWS
  if (wide_rows) i = row_under_wide(src, dst, n, colour, a);
#endif
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i via = _mm_set1_epi16(static_cast<short>(255 - a));
  const __m128i c = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour & 0xFFFFFF)), zero);
  const __m128i ca = _mm_mullo_epi16(c, _mm_set1_epi16(static_cast<short>(a)));
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i lo = div255_epu16(_mm_add_epi16(ca, _mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), via)));
    const __m128i hi = div255_epu16(_mm_add_epi16(ca, _mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), via)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                     _mm_and_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(0x00FFFFFF)));
  }
#endif
  for (; i < n; ++i) dst[i] = mix_normal(colour, src[i], a);
}

void fill_pixels(uint32_t* dst, size_t n, uint32_t v) {
  if ((v & 0xFF) == ((v >> 8) & 0xFF) && (v & 0xFF) == ((v >> 16) & 0xFF) && (v >> 24) == (v & 0xFF)) {
    std::memset(dst, static_cast<int>(v & 0xFF), n * sizeof(uint32_t));
    return;
  }
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i vv = _mm_set1_epi32(static_cast<int>(v));
  for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), vv);
#endif
  for (; i < n; ++i) dst[i] = v;
}

// The non-key column range of every row of p for its current key, built once per key.
std::shared_ptr<const RowSpans> row_spans(Picture& p) {
  const uint32_t key = p.key.load();
  std::lock_guard<std::mutex> lock(p.spans_mutex);
  if (p.spans && p.spans->key == key) return p.spans;
  auto s = std::make_shared<RowSpans>();
  s->key = key;
  s->rows.resize(static_cast<size_t>(p.h));
  const uint32_t* px = p.pixels();
  for (int y = 0; y < p.h; ++y) {
    const uint32_t* row = px + static_cast<size_t>(y) * p.w;
    int first = 0, end = p.w;
    while (first < end && row[first] == key) ++first;
    while (end > first && row[end - 1] == key) --end;
    s->rows[static_cast<size_t>(y)] = {first, end};
  }
  p.spans = s;
  return s;
}

// ---- Deferred scenery -----------------------------------------------------------------
// After fill_screen, the drawing thread keeps the opaque and keyed draws that follow in
// a list instead of drawing them. Whatever else comes next (an alpha draw, text, a look
// at the back buffer, a new picture) draws the list first, so every pixel ends up as if
// each draw had been made at once. The one exception is the overlay of a level's
// darkness: a full-screen draw of a one-colour picture with normal blending. It changes
// every pixel by the same rule, so the list is drawn with each picture as it looks under
// the overlay (made once per picture and kept) over the overlaid fill colour, and the
// overlay pass itself is left out: the same pixels from about half the work.
struct DeferredDraw {
  Picture* p;            // valid until the list is drawn (see the picture table)
  const uint32_t* px;
  bool keyed;
  uint32_t key;          // as at the draw
  Clip c;
};
struct Deferred {
  bool active = false;   // a fill_screen began the list
  uint32_t fill = 0;
  std::vector<DeferredDraw> draws;
  int64_t lists = 0;     // lists begun so far
  // The overlay the last list went under, and which list that was.
  uint32_t under_colour = 0, under_opacity = 0;
  int64_t under_list = -1;
};
Deferred deferred;

void draw_now(const DeferredDraw& d, const uint32_t* values) {
  const int w = d.p->w;
  for (int r = 0; r < d.c.h; ++r) {
    const size_t from = static_cast<size_t>(d.c.sy + r) * w + d.c.sx;
    uint32_t* dst = &screen[static_cast<size_t>(d.c.dy + r) * kScreenW + d.c.dx];
    if (d.keyed) row_keyed(d.px + from, values + from, dst, d.c.w, d.key);
    else std::memcpy(dst, values + from, static_cast<size_t>(d.c.w) * sizeof(uint32_t));
  }
}

void draw_deferred() {
  if (!deferred.active) return;
  deferred.active = false;
  start_new_picture();
  fill_pixels(screen.data(), screen.size(), deferred.fill);
  for (const DeferredDraw& d : deferred.draws) draw_now(d, d.px);
  deferred.draws.clear();
}

// The copies of pictures under an overlay are made a few rows at a time: new memory is
// slow to touch the first time (on some machines tens of microseconds a page), so a
// frame makes at most this many pixels of them, and draws the rows still missing
// overlaid as it goes, from the pictures' own pixels.
constexpr int kUnderOverlayPixelsPerFrame = 8192;

// p's copy under the overlay colour at opacity a (its rows made as they are needed), or
// nullptr when there is none yet and `make` is false.
UnderOverlay* under_overlay(Picture& p, uint32_t colour, uint32_t a, bool make) {
  std::unique_ptr<UnderOverlay>& u = p.under_overlay;
  if (u && u->colour == colour && u->opacity == a) return u.get();
  if (!make) return nullptr;
  u = std::make_unique<UnderOverlay>();
  u->colour = colour;
  u->opacity = a;
  u->px.resize(static_cast<size_t>(p.w) * p.h);
  u->ready.assign(static_cast<size_t>(p.h), 0);
  return u.get();
}

// The whole screen under one colour at opacity a, in place.
void overlay_screen(uint32_t colour, uint32_t a) { row_under(screen.data(), screen.data(), kScreenW * kScreenH, colour, a); }

// Makes the missing rows of a deferred draw's copy while the frame's allowance lasts.
void make_copy_rows(const DeferredDraw& d, uint32_t colour, uint32_t a, int& allowance) {
  const int w = d.p->w;
  UnderOverlay* u = under_overlay(*d.p, colour, a, allowance >= w);
  for (int y = d.c.sy; u && y < d.c.sy + d.c.h && allowance >= w; ++y) {
    if (u->ready[static_cast<size_t>(y)]) continue;
    row_under(d.px + static_cast<size_t>(y) * w, u->px.data() + static_cast<size_t>(y) * w, w, colour, a);
    u->ready[static_cast<size_t>(y)] = 1;
    allowance -= w;
  }
}

// The pixels of a deferred draw whose copy rows are made.
int64_t copied_pixels(const DeferredDraw& d, uint32_t colour, uint32_t a) {
  const UnderOverlay* u = under_overlay(*d.p, colour, a, false);
  if (!u) return 0;
  int64_t rows = 0;
  for (int y = d.c.sy; y < d.c.sy + d.c.h; ++y) rows += u->ready[static_cast<size_t>(y)];
  return rows * d.c.w;
}

// One deferred draw under the overlay: each row from the picture's copy where it is
// made, else overlaid as it is drawn.
void draw_under(const DeferredDraw& d, uint32_t colour, uint32_t a) {
  const int w = d.p->w;
  const UnderOverlay* u = under_overlay(*d.p, colour, a, false);
  uint32_t row[kScreenW];
  for (int r = 0; r < d.c.h; ++r) {
    const int y = d.c.sy + r;
    const uint32_t* own = d.px + static_cast<size_t>(y) * w + d.c.sx;
    uint32_t* dst = &screen[static_cast<size_t>(d.c.dy + r) * kScreenW + d.c.dx];
    const uint32_t* values = nullptr;
    if (u && u->ready[static_cast<size_t>(y)]) {
      values = u->px.data() + static_cast<size_t>(y) * w + d.c.sx;
    } else if (!d.keyed) {
      row_under(own, dst, d.c.w, colour, a);
      continue;
    } else {
      row_under(own, row, d.c.w, colour, a);
      values = row;
    }
    if (d.keyed) row_keyed(own, values, dst, d.c.w, d.key);
    else std::memcpy(dst, values, static_cast<size_t>(d.c.w) * sizeof(uint32_t));
  }
}

// The deferred draws under the overlay. Once most of their copies are made, each draw
// takes its copy's rows; until then (a level's first frames) drawing them as they are
// and overlaying the screen afterwards is the cheaper way to the same pixels, the list
// covering some pixels more than once.
void draw_deferred_under(uint32_t colour, uint32_t a) {
  deferred.active = false;
  start_new_picture();
  // Copies are begun only from the second list in a row under the same overlay: the
  // first (a level's first play frame) has enough to do already.
  const bool again = deferred.under_list == deferred.lists - 1 &&
                     deferred.under_colour == colour && deferred.under_opacity == a;
  deferred.under_colour = colour;
  deferred.under_opacity = a;
  deferred.under_list = deferred.lists;
  int allowance = again ? kUnderOverlayPixelsPerFrame : 0;
  for (const DeferredDraw& d : deferred.draws) make_copy_rows(d, colour, a, allowance);
  int64_t copied = 0, all = 0;
  for (const DeferredDraw& d : deferred.draws) {
    copied += copied_pixels(d, colour, a);
    all += int64_t{d.c.w} * d.c.h;
  }
  if (2 * copied >= all) {
    fill_pixels(screen.data(), screen.size(), mix_normal(colour, deferred.fill, a));
    for (const DeferredDraw& d : deferred.draws) draw_under(d, colour, a);
  } else {
    fill_pixels(screen.data(), screen.size(), deferred.fill);
    for (const DeferredDraw& d : deferred.draws) draw_now(d, d.px);
    overlay_screen(colour, a);
  }
  deferred.draws.clear();
}

// True (and the colour) when every pixel of p has the same colour.
bool one_colour(Picture& p, uint32_t& colour) {
  p.pixels();
  colour = p.colour;
  return p.one_colour;
}

void blit(int n, int x, int y, bool keyed) {
  if (frames_unseen) return;
  PictureRef p = lookup(n);
  Clip c;
  if (!p || !clip(x, y, p->w, p->h, c)) return;
  const DeferredDraw d{p.p, p->pixels(), keyed, keyed ? p->key.load() : 0, c};
  if (deferred.active && drawing_thread()) {
    deferred.draws.push_back(d);
    return;
  }
  keep_shown_picture();
  draw_now(d, d.px);
}
}  // namespace

bool frames_unseen = false;

const uint32_t* back_buffer_pixels() {
  if (drawing_thread()) draw_deferred();
  return screen.data();
}

uint32_t* back_buffer() {
  back_buffer_pixels();
  keep_shown_picture();
  return screen.data();
}

void picture_presented() {
  if (!drawing_thread()) return;
  draw_deferred();   // the draws still waiting are part of the picture shown
  screen_is_shown = true;
}

namespace {
// Decodes p's pixels unless they are decoded or, with releases_seen, let go of since.
void unpack(Picture& p, const uint32_t* releases_seen) {
  if (p.unpacked.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> lock(p.unpack_mutex);
  if (p.unpacked.load(std::memory_order_relaxed)) return;
  if (releases_seen && p.releases.load() != *releases_seen) return;
  const int w = p.w, h = p.h;
  Pixels& px = p.px;
  if (p.packed) {
    int pw = 0, ph = 0;
    // The file was checked at load; should it fail now after all, the picture is black.
    if (!decode_png(*p.packed, pw, ph, px) || pw != w || ph != h)
      px.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    if (px.get_allocator().pool != PixelPool::whole_run) p.packed.reset();
  }
  const size_t n = std::min(px.size(), static_cast<size_t>(w) * static_cast<size_t>(h));
  const uint32_t colour = n > 0 ? px[0] : 0;
  p.colour = colour;
  p.one_colour = n > 0 && std::all_of(px.begin(), px.begin() + n, [&](uint32_t v) { return v == colour; });
  p.unpacked.store(true, std::memory_order_release);
}
}  // namespace

void Picture::decode() { unpack(*this, nullptr); }

void Picture::decode_unless_released_since(uint32_t releases_seen) { unpack(*this, &releases_seen); }

const uint32_t* Picture::pixels() {
  decode();
  return px.data();
}

void Picture::release_pixels() {
  std::lock_guard<std::mutex> lock(unpack_mutex);
  if (!packed) return;
  releases.fetch_add(1);
  if (!unpacked.load(std::memory_order_relaxed)) return;
  unpacked.store(false, std::memory_order_relaxed);
  Pixels(px.get_allocator()).swap(px);
  under_overlay.reset();
}

PicturePtr find_picture(int n) {
  if (!valid_number(n)) return nullptr;
  std::lock_guard<std::mutex> lock(table_mutex);
  return owners[n];
}

void store_picture(int n, PicturePtr p) {
  if (!valid_number(n)) return;
  const bool drawer = drawing_thread();
  if (drawer) draw_deferred();   // the list may point at the picture being replaced
  PicturePtr old;
  {
    std::lock_guard<std::mutex> lock(table_mutex);
    old = std::exchange(owners[n], std::move(p));
    slots[n].store(owners[n].get(), std::memory_order_release);
    table_version.fetch_add(1, std::memory_order_relaxed);
    if (old && !drawer) {
      replaced.push_back(std::move(old));
      have_replaced.store(true, std::memory_order_relaxed);
    }
  }
  // a picture the drawing thread replaced is freed here, outside the lock
}

void free_replaced_pictures() {
  if (!have_replaced.load(std::memory_order_relaxed) || !drawing_thread()) return;
  draw_deferred();
  std::vector<PicturePtr> old;
  {
    std::lock_guard<std::mutex> lock(table_mutex);
    old.swap(replaced);
    have_replaced.store(false, std::memory_order_relaxed);
  }
}

void clear_pictures() {
  if (drawing_thread()) draw_deferred();
  std::array<PicturePtr, kMaxPictures> old;
  std::vector<PicturePtr> old_replaced;
  {
    std::lock_guard<std::mutex> lock(table_mutex);
    old.swap(owners);
    old_replaced.swap(replaced);
    for (auto& slot : slots) slot.store(nullptr, std::memory_order_release);
    table_version.fetch_add(1, std::memory_order_relaxed);
    have_replaced.store(false, std::memory_order_relaxed);
  }
  blend = Blend::Normal;
}

}  // namespace plat

using namespace plat;

void fill_screen(Colour colour) {
  if (frames_unseen) return;
  if (!drawing_thread()) {
    fill_pixels(screen.data(), screen.size(), colour_to_pixel(colour));
    return;
  }
  // Everything drawn so far is covered: the list starts again.
  deferred.active = true;
  deferred.fill = colour_to_pixel(colour);
  ++deferred.lists;
  deferred.draws.clear();
}

void restore_presented_picture() {
  if (!drawing_thread()) return;
  deferred.active = false;   // what was drawn since is forgotten, waiting draws with it
  deferred.draws.clear();
  if (!screen_is_shown) screen.swap(shown);
  screen_is_shown = true;
}

namespace {
// The pictures a loader (a worker procedure) loaded, decoded by helper threads while it
// goes on loading; finish_loading_sprites decodes what is left and waits for the helpers.
class DecodeBatch {
 public:
  ~DecodeBatch() { finish(); }
  void add(PicturePtr p) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(std::move(p));
    }
    ready_.notify_one();
    if (!started_) start_helpers();
  }
  void finish(std::vector<PicturePtr> also = {}) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (PicturePtr& p : also) queue_.push_back(std::move(p));
      closed_ = true;
    }
    ready_.notify_all();
    while (PicturePtr p = next(false)) p->decode();
    for (std::thread& t : helpers_) t.join();
    helpers_.clear();
    started_ = false;
    closed_ = false;
  }

 private:
  static constexpr unsigned kMaxHelpers = 3;
  void start_helpers() {
    started_ = true;
    const unsigned cores = std::max(std::thread::hardware_concurrency(), 1u);
    try {
      for (unsigned k = 0; k < std::min(cores - 1, kMaxHelpers); ++k)
        helpers_.emplace_back([this] {
          while (PicturePtr p = next(true)) p->decode();
        });
    } catch (const std::system_error&) {
      // fewer helpers, or none: finish decodes the rest
    }
  }
  // The next picture to decode; nullptr when none is left (and, waiting, the batch is
  // closed).
  PicturePtr next(bool wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (wait) ready_.wait(lock, [this] { return closed_ || !queue_.empty(); });
    if (queue_.empty()) return nullptr;
    PicturePtr p = std::move(queue_.front());
    queue_.pop_front();
    return p;
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<PicturePtr> queue_;
  bool closed_ = false;
  bool started_ = false;   // the loading thread's own
  std::vector<std::thread> helpers_;
};
thread_local DecodeBatch loaded_undecoded;
}  // namespace

int load_sprite_file(int n, const Text& path, int as_texture) {
  end_if_requested();
  if (n < 0 || n >= kMaxPictures) return 0;
  auto bytes = std::make_shared<std::vector<uint8_t>>();
  auto pic = std::make_shared<Picture>(in_worker_procedure() ? PixelPool::level : PixelPool::whole_run);
  bool ok = read_whole_file(path, *bytes);
  // In a run a file is checked here and decoded later: a loader's pictures together, on
  // several threads, when it calls finish_loading_sprites; the start-up's when each is
  // first needed (most are not drawn for a long time, or never). Outside a run (tests
  // of the platform itself) it is decoded at once.
  if (ok && mode != Mode::None) {
    ok = probe_png(*bytes, pic->w, pic->h);
    if (ok) pic->packed = std::move(bytes);
  } else if (ok) {
    ok = decode_png(*bytes, pic->w, pic->h, pic->px);
  }
  if (!ok) {
    store_picture(n, nullptr);
    return 0;
  }
  pic->texture = as_texture != 0;
  pic->alpha_w = pic->w;
  pic->alpha_h = pic->h;
  if (pic->packed && in_worker_procedure()) loaded_undecoded.add(pic);
  store_picture(n, std::move(pic));
  return 1;
}

void finish_loading_sprites() {
  if (!in_worker_procedure()) return;
  // The alpha sprites the start-up loaded (the full-screen overlays among them) are drawn
  // in every frame of a level: they are decoded with the level's pictures.
  std::vector<PicturePtr> overlays;
  {
    std::lock_guard<std::mutex> lock(table_mutex);
    for (const PicturePtr& p : owners)
      if (p && p->alpha_sprite && !p->unpacked.load(std::memory_order_acquire)) overlays.push_back(p);
  }
  loaded_undecoded.finish(std::move(overlays));
}

void decode_sprites_ahead(int first, int last) {
  std::vector<std::pair<PicturePtr, uint32_t>> ahead;
  for (int n = std::max(first, 0); n <= last && n < kMaxPictures; ++n)
    if (PicturePtr p = find_picture(n); p && !p->unpacked.load(std::memory_order_acquire)) {
      const uint32_t releases = p->releases.load();
      ahead.emplace_back(std::move(p), releases);
    }
  if (ahead.empty()) return;
  try {
    // The helper holds the pictures it decodes: one replaced or released meanwhile stays
    // whole until it is done with it.
    std::thread([ahead = std::move(ahead)] {
      for (const auto& [p, releases] : ahead) p->decode_unless_released_since(releases);
    }).detach();
  } catch (const std::system_error&) {
    // no thread: each picture decodes at its first draw
  }
}

int64_t sprite_table_version() { return table_version.load(std::memory_order_relaxed); }

void set_sprite_key_color(int n, Colour key) {
  if (PictureRef p = lookup(n)) p->key.store(colour_to_pixel(key));
}

void blit_sprite(int n, int x, int y) { blit(n, x, y, false); }

void blit_sprite_keyed(int n, int x, int y) { blit(n, x, y, true); }

int sprites_overlap_pixels(int a, int ax, int ay, int b, int bx, int by) {
  PictureRef pa = lookup(a), pb = lookup(b);
  if (!pa || !pb) return 0;
  // Bounding rectangles first (64-bit: positions may be far off-screen).
  int64_t x0 = std::max<int64_t>(ax, bx), y0 = std::max<int64_t>(ay, by);
  int64_t x1 = std::min<int64_t>(int64_t{ax} + pa->w, int64_t{bx} + pb->w);
  int64_t y1 = std::min<int64_t>(int64_t{ay} + pa->h, int64_t{by} + pb->h);
  if (x0 >= x1 || y0 >= y1) return 0;
  const uint32_t ka = pa->key.load(), kb = pb->key.load();
  const uint32_t *pxa = pa->pixels(), *pxb = pb->pixels();
  for (int64_t y = y0; y < y1; ++y) {
    const uint32_t* ra = pxa + static_cast<size_t>(y - ay) * pa->w;
    const uint32_t* rb = pxb + static_cast<size_t>(y - by) * pb->w;
    for (int64_t x = x0; x < x1; ++x) {
      if (ra[x - ax] != ka && rb[x - bx] != kb) return 1;
    }
  }
  return 0;
}

int sprite_pixel_width(int n) {
  PictureRef p = lookup(n);
  return p ? p->w : 0;
}

int sprite_pixel_height(int n) {
  PictureRef p = lookup(n);
  return p ? p->h : 0;
}

void release_sprite(int n) { store_picture(n, nullptr); }

void release_sprite_pixels(int n) {
  if (!drawing_thread()) return;
  PictureRef p = lookup(n);
  if (!p) return;
  draw_deferred();   // the list may point at its pixels
  p->release_pixels();
}

int sprite_loaded(int n) { return lookup(n) ? 1 : 0; }

int make_alpha_sprite(int n) {
  PictureRef p = lookup(n);
  if (!p || !p->texture) return 0;
  p->alpha_w = p->w;
  p->alpha_h = p->h;
  p->alpha_sprite = true;
  return 1;
}

void resize_alpha_sprite(int n, int width, int height) {
  PictureRef p = lookup(n);
  if (!p || !p->alpha_sprite) return;
  p->alpha_w = std::max(width, 0);
  p->alpha_h = std::max(height, 0);
}

void begin_alpha_pass() { blend = Blend::Normal; }

void set_alpha_blend_factors(int source, int destination) {
  if (source == blend_source_alpha && destination == blend_one) blend = Blend::Additive;
  else if (source == blend_source_alpha && destination == blend_inverse_source_alpha)
    blend = Blend::Normal;
}

void draw_sprite_alpha(int n, int x, int y, int opacity) {
  if (frames_unseen) return;
  PictureRef p = lookup(n);
  if (!p || !p->alpha_sprite) return;
  const uint32_t a = static_cast<uint32_t>(std::clamp(opacity, 0, 255));
  const int w = p->alpha_w.load(), h = p->alpha_h.load();
  Clip c;
  if (a == 0 || w <= 0 || h <= 0 || p->w <= 0 || p->h <= 0 || !clip(x, y, w, h, c)) return;
  // A full-screen overlay of one colour with normal blending (the darkness, the fades)
  // changes every pixel by one rule: folded into the deferred draws when they are
  // waiting, else made over the screen in place.
  uint32_t colour = 0;
  const bool whole_screen = c.dx == 0 && c.dy == 0 && c.w == kScreenW && c.h == kScreenH;
  const bool overlay = blend == Blend::Normal && whole_screen && drawing_thread() &&
                       one_colour(*p.p, colour) && colour != p->key.load();
  if (overlay && deferred.active) {
    draw_deferred_under(colour, a);
    return;
  }
  if (drawing_thread()) draw_deferred();
  keep_shown_picture();
  if (overlay) {
    overlay_screen(colour, a);
    return;
  }
  const auto row = blend == Blend::Additive ? row_additive : row_normal;
  const uint32_t* px = p->pixels();
  if (w == p->w && h == p->h) {
    const std::shared_ptr<const RowSpans> spans = row_spans(*p.p);
    const uint32_t key = spans->key;
    for (int r = 0; r < c.h; ++r) {
      const auto [first, end] = spans->rows[static_cast<size_t>(c.sy + r)];
      const int from = std::max(first, c.sx), to = std::min(end, c.sx + c.w);
      if (from >= to) continue;
      row(px + static_cast<size_t>(c.sy + r) * p->w + from,
          &screen[static_cast<size_t>(c.dy + r) * kScreenW + c.dx + (from - c.sx)], to - from, key, a);
    }
    return;
  }
  // Drawn at another size: the nearest source pixel in 16.16 fixed point, gathered into
  // one row at a time.
  const uint32_t key = p->key.load();
  const int64_t step_x = (int64_t{p->w} << 16) / w, step_y = (int64_t{p->h} << 16) / h;
  std::vector<int> columns(static_cast<size_t>(c.w));
  for (int i = 0; i < c.w; ++i) columns[i] = static_cast<int>(((c.sx + i) * step_x) >> 16);
  std::vector<uint32_t> gathered(static_cast<size_t>(c.w));
  for (int r = 0; r < c.h; ++r) {
    const int sy = static_cast<int>(((c.sy + r) * step_y) >> 16);
    const uint32_t* src = px + static_cast<size_t>(sy) * p->w;
    for (int i = 0; i < c.w; ++i) gathered[i] = src[columns[i]];
    row(gathered.data(), &screen[static_cast<size_t>(c.dy + r) * kScreenW + c.dx], c.w, key, a);
  }
}

void end_alpha_pass() {}
