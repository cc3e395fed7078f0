// Fonts (fontconfig finds the face, SDL_ttf renders it) and text drawing into the back
// buffer. Rendered texts are cached as coverage masks, so a frame whose texts did not
// change renders no glyphs.
#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <unordered_map>

#include "platform/internal.h"

namespace plat {

std::atomic<int64_t> glyph_renders{0};

namespace {
struct Font {
  TTF_Font* ttf = nullptr;
  int id = 0;   // unique per created font, part of the cache key
  ~Font() {
    if (ttf) TTF_CloseFont(ttf);
  }
};

struct Mask {
  int w = 0, h = 0;
  std::vector<uint8_t> a;   // coverage 0..255
};

std::map<int, std::shared_ptr<Font>> fonts;
std::shared_ptr<Font> default_font;
int next_font_id = 1;
bool ttf_ready = false;
bool fontconfig_used = false;

// Text drawing state.
std::shared_ptr<Font> current;
bool transparent = false;

// Rendered texts, in two generations of at most kTextCacheBytes each. A text is looked up in
// the newer one, then in the older, which hands it on to the newer; when the newer is
// full it becomes the older, and what the older held and nothing drew since is dropped.
// So the texts on screen stay rendered, and the passing ones (a ticker's slices, a diary
// line as it is typed) take no more memory than that, however long the game runs.
using Masks = std::unordered_map<std::string, Mask>;
struct Generation {
  Masks masks;
  size_t bytes = 0;
};
Generation newer, older;

size_t cache_cost(const std::string& key, const Mask& m) {
  return key.size() + m.a.size() + sizeof(Masks::value_type) + 2 * sizeof(void*);
}

bool ensure_ttf() {
  if (!ttf_ready) ttf_ready = TTF_Init() == 0;
  return ttf_ready;
}

// The face that an empty face name asks for. The screens' fixed text positions (the
// menu's labels, the version text) are laid out for Arial's letter widths; fontconfig
// answers its metric-compatible free face where Arial itself is missing, and the system's
// default sans face where both are.
constexpr char kDefaultFace[] = "Arial";

// Resolves a face name through fontconfig to a font file (and face index).
bool find_face(const std::string& face, bool bold, bool italic, std::string& file, int& index,
               bool& is_bold, bool& is_italic) {
  fontconfig_used = true;
  FcPattern* pat = FcPatternCreate();
  if (!pat) return false;
  FcPatternAddString(pat, FC_FAMILY,
                     reinterpret_cast<const FcChar8*>(face.empty() ? kDefaultFace : face.c_str()));
  FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  FcPatternDestroy(pat);
  if (!match) return false;
  FcChar8* path = nullptr;
  int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
  bool ok = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
  if (ok) {
    file = reinterpret_cast<const char*>(path);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    is_bold = weight >= FC_WEIGHT_BOLD;
    is_italic = slant != FC_SLANT_ROMAN;
  }
  FcPatternDestroy(match);
  return ok;
}

std::shared_ptr<Font> open_font(const std::string& face, int points, bool bold, bool italic) {
  if (!ensure_ttf() || points <= 0) return nullptr;
  std::string file;
  int index = 0;
  bool got_bold = false, got_italic = false;
  if (!find_face(face, bold, italic, file, index, got_bold, got_italic)) return nullptr;
  // Points at 96 dots per inch.
  TTF_Font* ttf = TTF_OpenFontIndexDPI(file.c_str(), points, index, 96, 96);
  if (!ttf) return nullptr;
  int style = TTF_STYLE_NORMAL;
  if (bold && !got_bold) style |= TTF_STYLE_BOLD;       // no bold face: embolden
  if (italic && !got_italic) style |= TTF_STYLE_ITALIC; // no italic face: slant
  TTF_SetFontStyle(ttf, style);
  auto f = std::make_shared<Font>();
  f->ttf = ttf;
  f->id = next_font_id++;
  return f;
}

std::shared_ptr<Font> active_font() {
  if (current) return current;
  if (!default_font) default_font = open_font("", 12, false, false);
  return default_font;
}

// The coverage mask of a text in a font.
Mask render(const std::shared_ptr<Font>& font, const Text& text) {
  Mask m;
  std::string utf8 = latin1_to_utf8(text);
  SDL_Surface* s = TTF_RenderUTF8_Blended(font->ttf, utf8.c_str(), SDL_Color{255, 255, 255, 255});
  ++glyph_renders;
  if (s) {
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (conv) {
      m.w = conv->w;
      m.h = conv->h;
      m.a.resize(static_cast<size_t>(m.w) * m.h);
      SDL_LockSurface(conv);
      for (int y = 0; y < m.h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(conv->pixels) +
                                                                static_cast<size_t>(y) * conv->pitch);
        for (int x = 0; x < m.w; ++x) m.a[static_cast<size_t>(y) * m.w + x] = row[x] >> 24;
      }
      SDL_UnlockSurface(conv);
      SDL_FreeSurface(conv);
    }
  }
  return m;
}

const Mask* rendered(const std::shared_ptr<Font>& font, const Text& text) {
  std::string key = std::to_string(font->id);
  key.push_back('\n');
  key += text;
  if (auto it = newer.masks.find(key); it != newer.masks.end()) return &it->second;
  Mask m;
  if (auto it = older.masks.find(key); it != older.masks.end()) {
    older.bytes -= cache_cost(it->first, it->second);
    m = std::move(it->second);
    older.masks.erase(it);
  } else {
    m = render(font, text);
  }
  const size_t cost = cache_cost(key, m);
  if (newer.bytes + cost > kTextCacheBytes && !newer.masks.empty()) {
    older = std::move(newer);
    newer = Generation{};
  }
  newer.bytes += cost;
  return &newer.masks.emplace(std::move(key), std::move(m)).first->second;
}

void fill_rect(int x, int y, int w, int h, uint32_t colour) {
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = static_cast<int>(std::min<int64_t>(int64_t{x} + w, kScreenW));
  const int y1 = static_cast<int>(std::min<int64_t>(int64_t{y} + h, kScreenH));
  if (x0 >= x1 || y0 >= y1) return;  // wholly off the screen
  uint32_t* buf = back_buffer();
  for (int yy = y0; yy < y1; ++yy) std::fill(buf + yy * kScreenW + x0, buf + yy * kScreenW + x1, colour);
}

void draw_text(int x, int y, const Text& text, Colour fg, const Colour* bg) {
  if (frames_unseen || text.empty()) return;   // like every draw: nothing while unseen
  std::shared_ptr<Font> font = active_font();
  if (!font) return;
  const Mask* m = rendered(font, text);
  if (bg) fill_rect(x, y, m->w, m->h, colour_to_pixel(*bg));
  const uint32_t colour = colour_to_pixel(fg);
  const uint32_t fr = (colour >> 16) & 0xFF, fgc = (colour >> 8) & 0xFF, fb = colour & 0xFF;
  uint32_t* buf = back_buffer();
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = static_cast<int>(std::min<int64_t>(int64_t{x} + m->w, kScreenW));
  const int y1 = static_cast<int>(std::min<int64_t>(int64_t{y} + m->h, kScreenH));
  for (int yy = y0; yy < y1; ++yy) {
    const uint8_t* src = &m->a[static_cast<size_t>(int64_t{yy} - y) * m->w];
    uint32_t* dst = buf + yy * kScreenW;
    for (int xx = x0; xx < x1; ++xx) {
      uint32_t a = src[int64_t{xx} - x];
      if (a == 0) continue;
      uint32_t d = dst[xx];
      if (a == 255) {
        dst[xx] = colour;
        continue;
      }
      uint32_t ia = 255 - a;
      uint32_t r = (fr * a + ((d >> 16) & 0xFF) * ia + 127) / 255;
      uint32_t g = (fgc * a + ((d >> 8) & 0xFF) * ia + 127) / 255;
      uint32_t b = (fb * a + (d & 0xFF) * ia + 127) / 255;
      dst[xx] = (r << 16) | (g << 8) | b;
    }
  }
}
}  // namespace

std::string latin1_to_utf8(const std::string& s) {
  std::string out;
  out.reserve(s.size() * 2);
  for (unsigned char c : s) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

size_t text_cache_bytes() { return newer.bytes + older.bytes; }

void reset_text() {
  newer = Generation{};
  older = Generation{};
  fonts.clear();
  current.reset();
  default_font.reset();
  transparent = false;
  if (ttf_ready) {
    TTF_Quit();
    ttf_ready = false;
  }
  if (fontconfig_used) {
    FcFini();   // fontconfig's own caches; the next lookup sets them up again
    fontconfig_used = false;
  }
}

}  // namespace plat

using namespace plat;

int load_font_face(int n, const Text& face, int points, int bold, int italic) {
  end_if_requested();
  std::shared_ptr<Font> f = open_font(face, points, bold != 0, italic != 0);
  if (!f) return 0;
  fonts[n] = std::move(f);
  return 1;
}

Colour pack_rgb(int r, int g, int b) {
  return (r & 0xFF) + 256 * (g & 0xFF) + 65536 * (b & 0xFF);
}

void begin_text_drawing() {
  current.reset();
  transparent = false;
}

void set_text_drawing_mode(int transparent_flag) { transparent = transparent_flag != 0; }

void use_font(int n) {
  auto it = fonts.find(n);
  if (it != fonts.end()) current = it->second;
}

void draw_text_with_background(int x, int y, const Text& text, Colour foreground, Colour background) {
  draw_text(x, y, text, foreground, transparent ? nullptr : &background);
}

void draw_text_plain(int x, int y, const Text& text, Colour foreground) {
  // Without a background colour of its own the opaque mode fills with white, the
  // text layer's default background.
  const Colour white = 0xFFFFFF;
  draw_text(x, y, text, foreground, transparent ? nullptr : &white);
}

void end_text_drawing() {
  current.reset();
  transparent = false;
}
