// Pictures and drawing: one software rasteriser into the 800 x 600 back buffer, used by
// both drivers (the live driver streams the finished buffer to the window).
#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/internal.h"

namespace plat {

namespace {
std::vector<uint32_t> screen(kScreenW * kScreenH, 0);

// The picture table: the loader thread stores entries while the main thread draws.
// Entries are immutable once stored (except the atomics), so a draw holds its own
// reference and never sees a half-built picture.
std::mutex picture_mutex;
std::array<PicturePtr, kMaxPictures> pictures;

enum class Blend { Normal, Additive };
Blend blend = Blend::Normal;

inline bool valid_number(int n) { return n >= 0 && n < kMaxPictures; }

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

void row_additive(const uint32_t* src, uint32_t* dst, int n, uint32_t key, uint32_t a) {
  int i = 0;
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

void row_normal(const uint32_t* src, uint32_t* dst, int n, uint32_t key, uint32_t a) {
  int i = 0;
  if (a == 255) {
    for (; i < n; ++i)
      if (src[i] != key) dst[i] = src[i];
    return;
  }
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
}  // namespace

uint32_t* back_buffer() { return screen.data(); }

const uint32_t* Picture::pixels() {
  if (!unpacked.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> lock(unpack_mutex);
    if (packed) {
      int pw = 0, ph = 0;
      // The file was checked at load; should it fail now after all, the picture is black.
      if (!decode_png(*packed, pw, ph, px) || pw != w || ph != h)
        px.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
      packed.reset();
    }
    unpacked.store(true, std::memory_order_release);
  }
  return px.data();
}

PicturePtr find_picture(int n) {
  if (!valid_number(n)) return nullptr;
  std::lock_guard<std::mutex> lock(picture_mutex);
  return pictures[n];
}

void store_picture(int n, PicturePtr p) {
  if (!valid_number(n)) return;
  PicturePtr old;
  {
    std::lock_guard<std::mutex> lock(picture_mutex);
    old = std::move(pictures[n]);
    pictures[n] = std::move(p);
  }
  // old is freed here, outside the lock
}

void clear_pictures() {
  std::array<PicturePtr, kMaxPictures> old;
  {
    std::lock_guard<std::mutex> lock(picture_mutex);
    old.swap(pictures);
  }
  blend = Blend::Normal;
}

}  // namespace plat

using namespace plat;

void fill_screen(Colour colour) {
  std::fill(screen.begin(), screen.end(), colour_to_pixel(colour));
}

int load_sprite_file(int n, const Text& path, int as_texture) {
  if (n < 0 || n >= kMaxPictures) return 0;
  auto bytes = std::make_shared<std::vector<uint8_t>>();
  auto pic = std::make_shared<Picture>();
  bool ok = read_whole_file(path, *bytes);
  // On the main thread the pixels wait for their first use; a loader thread decodes
  // them here, while the main thread shows its loading screen.
  if (ok && on_main_thread()) {
    ok = check_png(*bytes, pic->w, pic->h);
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
  store_picture(n, std::move(pic));
  return 1;
}

void set_sprite_key_color(int n, Colour key) {
  if (PicturePtr p = find_picture(n)) p->key.store(colour_to_pixel(key));
}

void blit_sprite(int n, int x, int y) {
  PicturePtr p = find_picture(n);
  Clip c;
  if (!p || !clip(x, y, p->w, p->h, c)) return;
  const uint32_t* px = p->pixels();
  for (int row = 0; row < c.h; ++row) {
    const uint32_t* src = px + static_cast<size_t>(c.sy + row) * p->w + c.sx;
    std::memcpy(&screen[static_cast<size_t>(c.dy + row) * kScreenW + c.dx], src,
                static_cast<size_t>(c.w) * sizeof(uint32_t));
  }
}

void blit_sprite_keyed(int n, int x, int y) {
  PicturePtr p = find_picture(n);
  Clip c;
  if (!p || !clip(x, y, p->w, p->h, c)) return;
  const uint32_t key = p->key.load();
  const uint32_t* px = p->pixels();
  for (int row = 0; row < c.h; ++row) {
    const uint32_t* src = px + static_cast<size_t>(c.sy + row) * p->w + c.sx;
    uint32_t* dst = &screen[static_cast<size_t>(c.dy + row) * kScreenW + c.dx];
    for (int i = 0; i < c.w; ++i) {
      uint32_t v = src[i];
      if (v != key) dst[i] = v;
    }
  }
}

int sprites_overlap_pixels(int a, int ax, int ay, int b, int bx, int by) {
  PicturePtr pa = find_picture(a), pb = find_picture(b);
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
  PicturePtr p = find_picture(n);
  return p ? p->w : 0;
}

int sprite_pixel_height(int n) {
  PicturePtr p = find_picture(n);
  return p ? p->h : 0;
}

void release_sprite(int n) { store_picture(n, nullptr); }

int sprite_loaded(int n) { return find_picture(n) ? 1 : 0; }

int make_alpha_sprite(int n) {
  PicturePtr p = find_picture(n);
  if (!p || !p->texture) return 0;
  p->alpha_w = p->w;
  p->alpha_h = p->h;
  p->alpha_sprite = true;
  return 1;
}

void resize_alpha_sprite(int n, int width, int height) {
  PicturePtr p = find_picture(n);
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
  PicturePtr p = find_picture(n);
  if (!p || !p->alpha_sprite) return;
  const uint32_t a = static_cast<uint32_t>(std::clamp(opacity, 0, 255));
  const int w = p->alpha_w.load(), h = p->alpha_h.load();
  Clip c;
  if (a == 0 || w <= 0 || h <= 0 || p->w <= 0 || p->h <= 0 || !clip(x, y, w, h, c)) return;
  const auto row = blend == Blend::Additive ? row_additive : row_normal;
  const uint32_t* px = p->pixels();
  if (w == p->w && h == p->h) {
    const std::shared_ptr<const RowSpans> spans = row_spans(*p);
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
