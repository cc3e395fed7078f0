// assetgen: writes the game's pictures (Grafiken/<n>.png), sounds (Sounds/<n>.ogg) and the
// catalogue of both, and the header of the numbers the game's code names. Usage:
//   assetgen --data DIR [--pictures LIST] [--sounds LIST] [--catalog] [--numbers FILE]
//            [--contact DIR]
// LIST is "all", "none" or numbers and ranges such as 101-119,123,421.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "assets.h"
#include "numbers.h"

namespace fs = std::filesystem;
using namespace assetgen;

namespace assetgen {

// Renders one spec and appends any off-canvas text reports to problems. A spec with mirror_of
// renders the named spec recursively and flips it; if no spec has that number, its own draw
// function is used. Keyed pictures keep their key colour, while additive and opaque ones are both
// composited over black.
Picture render_picture(const std::vector<PictureSpec>& all, const PictureSpec& spec,
                       std::vector<std::string>& problems) {
  if (spec.mirror_of) {
    for (const auto& s : all)
      if (s.n == spec.mirror_of) return mirrored(render_picture(all, s, problems));
  }
  Canvas c(spec.w, spec.h);
  if (spec.draw) spec.draw(c);
  for (const std::string& t : c.texts_off_canvas())
    problems.push_back("picture " + std::to_string(spec.n) + ": text " + t + " runs off the picture");
  switch (spec.kind) {
    case PictureKind::keyed:
      return to_keyed(c, spec.key[0], spec.key[1], spec.key[2]);
    case PictureKind::additive:
    case PictureKind::opaque:
      break;
  }
  return to_opaque(c);
}

}  // namespace assetgen

// Parses "all", "none" or comma-separated numbers and inclusive ranges into out. all is reset
// first, so any value but "all" limits the selection, and "none" selects nothing. "3-5" inserts 3,
// 4 and 5, and "5-3" inserts nothing. A part that stoi rejects, such as an empty one or "-5",
// makes the whole list invalid.
static bool parse_list(const std::string& s, std::set<int>& out, bool& all) {
  all = false;
  if (s == "all") {
    all = true;
    return true;
  }
  if (s == "none") return true;
  std::stringstream ss(s);
  std::string part;
  while (std::getline(ss, part, ',')) {
    auto dash = part.find('-');
    try {
      if (dash == std::string::npos) {
        out.insert(std::stoi(part));
      } else {
        int a = std::stoi(part.substr(0, dash)), b = std::stoi(part.substr(dash + 1));
        for (int i = a; i <= b; ++i) out.insert(i);
      }
    } catch (...) {
      return false;
    }
  }
  return true;
}

// Writes one PNG per sheet name, holding every rendered picture that names that sheet, in spec
// order.
static void write_contact_sheets(const std::vector<PictureSpec>& specs,
                                 const std::map<int, Picture>& pics, const fs::path& dir) {
  fs::create_directories(dir);
  std::map<std::string, std::vector<const PictureSpec*>> sheets;
  for (const auto& s : specs)
    if (!s.sheet.empty() && pics.count(s.n)) sheets[s.sheet].push_back(&s);
  for (auto& [name, list] : sheets) {
    // Scale big pictures down so a sheet stays readable.
    int cell_w = 0, cell_h = 0;
    double scale = 1.0;
    for (auto* s : list) {
      cell_w = std::max(cell_w, s->w);
      cell_h = std::max(cell_h, s->h);
    }
    // Cells fit the largest picture, and a width above 400 scales all down: 800 gives scale 0.5,
    // so cw = 408 and cols = min(count, 1600 / 408 = 3). rows rounds count / cols up, and the
    // extra 22 rows per cell hold the label.
    if (cell_w > 400) scale = 400.0 / cell_w;
    int cw = int(cell_w * scale) + 8, ch = int(cell_h * scale) + 22;
    int cols = std::max(1, std::min(int(list.size()), 1600 / cw));
    int rows = int((list.size() + cols - 1) / cols);
    Canvas sheet(cols * cw, rows * ch);
    sheet.rect(0, 0, sheet.w(), sheet.h(), rgb255(70, 72, 80));
    for (size_t i = 0; i < list.size(); ++i) {
      const PictureSpec& s = *list[i];
      const Picture& p = pics.at(s.n);
      int ox = int(i % cols) * cw + 4, oy = int(i / cols) * ch + 4;
      Canvas cell(p.w, p.h);
      // Rebuilds the Picture as a canvas in which key-colour pixels are transparent, letting the
      // sheet's grey show through; all other pixels are fully opaque.
      cell.map_pixels([&](int x, int y, double& r, double& g, double& b, double& a) {
        int R = p.at(x, y, 0), G = p.at(x, y, 1), B = p.at(x, y, 2);
        bool key = s.kind == PictureKind::keyed && R == s.key[0] && G == s.key[1] && B == s.key[2];
        if (key) {
          a = 0;
          r = g = b = 0;
        } else {
          r = R / 255.0;
          g = G / 255.0;
          b = B / 255.0;
          a = 1;
        }
      });
      cairo_save(sheet.cr());
      cairo_translate(sheet.cr(), ox, oy);
      cairo_scale(sheet.cr(), scale, scale);
      cairo_set_source_surface(sheet.cr(), cell.surface(), 0, 0);
      // Nearest-neighbour filtering keeps scaled pixels hard-edged. It applies to the source just
      // installed, so it must follow cairo_set_source_surface.
      cairo_pattern_set_filter(cairo_get_source(sheet.cr()), CAIRO_FILTER_NEAREST);
      cairo_paint(sheet.cr());
      cairo_restore(sheet.cr());
      // The number goes 14 units below the bottom of the scaled cell.
      sheet.text(ox, oy + int(cell_h * scale) + 14, std::to_string(s.n), 11, rgb255(255, 255, 160));
    }
    write_png(to_opaque(sheet), (dir / (name + ".png")).string());
  }
}

// Shows chosen pictures enlarged three times, keyed pixels as grey.
static void write_zoom(const std::vector<PictureSpec>& specs, const std::map<int, Picture>& pics,
                       const std::set<int>& which, const fs::path& dir) {
  // Only numbers both requested and rendered this run are shown; with none, no file is written.
  std::vector<const PictureSpec*> list;
  for (const auto& s : specs)
    if (which.count(s.n) && pics.count(s.n)) list.push_back(&s);
  if (list.empty()) return;
  int W = 0, H = 0;
  // Pictures sit side by side, each three times its width plus a 6-pixel gap; the height fits the
  // tallest plus 20 for the label.
  for (auto* s : list) W += s->w * 3 + 6, H = std::max(H, s->h * 3 + 20);
  Canvas sheet(W, H);
  sheet.rect(0, 0, W, H, rgb255(70, 72, 80));
  int x = 0;
  for (auto* s : list) {
    const Picture& p = pics.at(s->n);
    for (int y = 0; y < p.h; ++y)
      for (int xx = 0; xx < p.w; ++xx) {
        int R = p.at(xx, y, 0), G = p.at(xx, y, 1), B = p.at(xx, y, 2);
        bool key = s->kind == PictureKind::keyed && R == s->key[0] && G == s->key[1] && B == s->key[2];
        if (key) continue;
        sheet.rect(x + xx * 3, y * 3, 3, 3, rgb255(R, G, B));
      }
    sheet.text(x, H - 4, std::to_string(s->n), 12, rgb255(255, 255, 160));
    x += s->w * 3 + 6;
  }
  write_png(to_opaque(sheet), (dir / "zoom.png").string());
}

// A storey of a level, put together from the pictures as the game draws it, with the
// darkness and the lamp light over it.
static void write_scene(const std::map<int, Picture>& pics, const fs::path& dir, int room, int wall,
                        int strip, int door, const char* name) {
  // Every picture the scene uses must have been rendered this run; if any is missing, nothing is
  // written and nothing is reported.
  auto has = [&](int n) { return pics.count(n) > 0; };
  for (int n : {room, wall, strip, door, 372, 375, 376, 403, 421, 101, 123, 122, 200, 199, 356})
    if (!has(n)) return;
  Canvas c(800, 600);
  // Copies a picture into c at (x, y), clipped to 800 by 600, skipping pixels equal to kr, kg, kb
  // when keyed. With add of zero or more, the picture's colour times add is added to what is
  // there, capped at 1 per channel, as light; otherwise the pixel is replaced. Every written pixel
  // is opaque.
  auto draw = [&](int n, int x, int y, bool keyed, int kr = 0, int kg = 0, int kb = 0, double add = -1) {
    const Picture& p = pics.at(n);
    // Direct writes alternate with cairo_paint below, so the surface is flushed here and marked
    // dirty at the end.
    cairo_surface_flush(c.surface());
    for (int yy = 0; yy < p.h; ++yy)
      for (int xx = 0; xx < p.w; ++xx) {
        int X = x + xx, Y = y + yy;
        if (X < 0 || Y < 0 || X >= 800 || Y >= 600) continue;
        int R = p.at(xx, yy, 0), G = p.at(xx, yy, 1), B = p.at(xx, yy, 2);
        if (keyed && R == kr && G == kg && B == kb) continue;
        double r, g, b, a;
        c.get(X, Y, r, g, b, a);
        if (add >= 0) c.put(X, Y, std::min(1.0, r + R / 255.0 * add), std::min(1.0, g + G / 255.0 * add), std::min(1.0, b + B / 255.0 * add), 1);
        else c.put(X, Y, R / 255.0, G / 255.0, B / 255.0, 1);
      }
    cairo_surface_mark_dirty(c.surface());
  };
  // One storey as the player sees it: its room at screen y 125..349, its floor strips at
  // 350, a hole with a ladder at x 500, walls at both ends.
  for (int x = 0; x < 800; x += 100)
    for (int y = -100; y < 600; y += 100) draw(y < 300 && (x == 0 || x == 700) ? wall : room, x, y, false);
  // Strips at 350 and one storey lower at 650 leave x 500 open; drawn keyed, so their black pixels
  // show the room behind.
  for (int x = 0; x < 800; x += 100) if (x != 500) draw(strip, x, 125 + 225, true);
  for (int x = 0; x < 800; x += 100) if (x != 500) draw(strip, x, 125 + 525, true);
  draw(372, 500, 325, true);
  draw(door, 325 - 200, 150, true);
  draw(200, 600, 175, true);
  draw(199, 625, 275, true);
  draw(403, 425, 275, true);
  draw(356, 250, 225, true);
  draw(375, 300, 175, true);
  // Darkness, then the cones.
  cairo_set_source_rgba(c.cr(), 0, 0, 0, 150 / 255.0);
  // Darkens everything drawn so far by painting black at alpha 150/255 over the whole canvas;
  // later draws stay undarkened.
  cairo_paint(c.cr());
  // Five slightly offset additive passes build the light up, one copy with add rising from 0.2 to
  // 0.4 and the other at 0.2; black pixels are skipped.
  for (int pass = 0; pass < 5; ++pass) {
    draw(376, 298 + pass % 2, 165 + pass, true, 0, 0, 0, 0.2 + 0.05 * pass);
    draw(376, 315, 166 + pass, true, 0, 0, 0, 0.2);
  }
  draw(421, 325, 175, true);
  draw(101, 150, 250, true, 248, 177, 248);
  // Three additive copies, 5 pixels apart, each at full strength.
  for (int k = 0; k < 3; ++k) draw(123, 230 + k * 5, 125, true, 0, 0, 0, 1.0);
  draw(122, 230, 350, false);
  write_png(to_opaque(c), (dir / name).string());
}

// Returns true only if every byte was written and fclose succeeded; only a failed open is reported
// here.
static bool write_text_file(const fs::path& path, const std::string& text) {
  FILE* f = std::fopen(path.string().c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "assetgen: cannot write %s\n", path.string().c_str());
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && written;
}

// A bar would split a Markdown table cell, so it becomes a slash.
static std::string md_escape(const std::string& s) {
  std::string o;
  for (char c : s) o += (c == '|') ? '/' : c;
  return o;
}

// Parses options, builds and checks the spec lists, and optionally writes the numbers header.
// Pictures are then rendered on a thread pool while each selected sound runs on its own thread.
// The catalogue and contact output follow only after every thread has joined. Exit status is 2 for
// bad arguments and 1 for any failed check, render or write.
int main(int argc, char** argv) {
  std::string data_dir, contact_dir, numbers_path;
  std::set<int> want_pics, want_sounds, zoom;
  // Pictures and sounds default to all; --pictures and --sounds narrow them through parse_list.
  bool all_pics = true, all_sounds = true, catalog = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument as the option's value and exits with status 2 when there is none.
    auto need = [&](const char* what) -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "assetgen: %s needs a value\n", what);
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--data") data_dir = need("--data");
    else if (a == "--contact") contact_dir = need("--contact");
    else if (a == "--catalog") catalog = true;
    else if (a == "--numbers") numbers_path = need("--numbers");
    else if (a == "--zoom") {
      // The all flag is discarded here, so "all" adds nothing to the zoom set.
      bool dummy;
      if (!parse_list(need("--zoom"), zoom, dummy)) return 2;
    }
    else if (a == "--pictures") {
      if (!parse_list(need("--pictures"), want_pics, all_pics)) return 2;
    } else if (a == "--sounds") {
      if (!parse_list(need("--sounds"), want_sounds, all_sounds)) return 2;
    } else {
      std::fprintf(stderr, "usage: assetgen --data DIR [--pictures LIST] [--sounds LIST] "
                           "[--catalog] [--numbers FILE] [--contact DIR]\n");
      return 2;
    }
  }
  if (data_dir.empty()) {
    std::fprintf(stderr, "assetgen: --data DIR is required\n");
    return 2;
  }
  auto t0 = std::chrono::steady_clock::now();

  std::vector<PictureSpec> specs;
  add_shell_pictures(specs);
  add_world_pictures(specs);
  add_prop_pictures(specs);
  add_hazard_pictures(specs);
  add_player_pictures(specs);
  // Sorting puts equal numbers next to each other, so comparing neighbours finds any duplicate;
  // the catalogue also lists pictures in this order.
  std::sort(specs.begin(), specs.end(), [](auto& a, auto& b) { return a.n < b.n; });
  for (size_t i = 1; i < specs.size(); ++i)
    if (specs[i].n == specs[i - 1].n) {
      std::fprintf(stderr, "assetgen: picture %d defined twice\n", specs[i].n);
      return 1;
    }
  std::vector<SoundSpec> sounds;
  add_sounds(sounds);
  std::sort(sounds.begin(), sounds.end(), [](auto& a, auto& b) { return a.n < b.n; });
  // The header is built from the spec lists alone and written before any rendering.
  if (!numbers_path.empty()) {
    std::string header, error;
    if (!numbers_header(specs, sounds, header, error)) {
      std::fprintf(stderr, "assetgen: %s\n", error.c_str());
      return 1;
    }
    if (!write_text_file(numbers_path, header)) return 1;
  }

  fs::path pic_dir = fs::path(data_dir) / "Grafiken", snd_dir = fs::path(data_dir) / "Sounds";
  fs::create_directories(pic_dir);
  fs::create_directories(snd_dir);

  // Holds pointers into specs, which is not changed while the threads run.
  std::vector<const PictureSpec*> todo;
  for (const auto& s : specs)
    if (all_pics || want_pics.count(s.n)) todo.push_back(&s);
  std::map<int, Picture> done;
  std::mutex mu;
  // Workers claim indices with next++, so each picture is rendered by exactly one thread and
  // threads that finish early take more.
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  // Rendered pictures are kept only when contact output is requested; done is shared and guarded
  // by mu.
  bool keep = !contact_dir.empty();
  auto worker = [&] {
    for (;;) {
      size_t i = next++;
      if (i >= todo.size()) return;
      std::vector<std::string> problems;
      Picture p = render_picture(specs, *todo[i], problems);
      for (const std::string& problem : problems) {
        std::fprintf(stderr, "assetgen: %s\n", problem.c_str());
        failed = true;
      }
      std::string path = (pic_dir / (std::to_string(todo[i]->n) + ".png")).string();
      if (!write_png(p, path)) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
        failed = true;
      }
      if (keep) {
        std::lock_guard<std::mutex> lock(mu);
        done.emplace(todo[i]->n, std::move(p));
      }
    }
  };
  // Uses between 1 and 8 threads; a hardware_concurrency of 0 becomes 1.
  unsigned nthreads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < nthreads; ++t) pool.emplace_back(worker);

  // Sounds run beside the pictures, one thread each.
  std::map<int, double> lengths;
  std::vector<std::thread> sound_threads;
  std::mutex smu;
  for (const auto& s : sounds) {
    if (!(all_sounds || want_sounds.count(s.n))) continue;
    // sp points into sounds, which stays unchanged until the join. The third write_ogg argument is
    // 0.2 for music and 0.4 otherwise.
    sound_threads.emplace_back([&, sp = &s] {
      Sound snd = sp->make();
      std::string path = (snd_dir / (std::to_string(sp->n) + ".ogg")).string();
      if (!write_ogg(snd, path, sp->music ? 0.2f : 0.4f)) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
        failed = true;
      }
      std::lock_guard<std::mutex> lock(smu);
      // Length in seconds from the left channel at 44100 samples per second, e.g. 88200 samples
      // give 2.00 s; lengths is shared, hence smu.
      lengths[sp->n] = snd.left.size() / 44100.0;
    });
  }
  // Both thread groups must finish before done and lengths are read below.
  for (auto& t : pool) t.join();
  for (auto& t : sound_threads) t.join();

  if (catalog) {
    std::string text =
        "# Morvask data catalogue\n\n"
        "Pictures live in `Grafiken/<n>.png`, sounds in `Sounds/<n>.ogg`. All of them are made by\n"
        "`tools/assetgen`; `tools/regenerate-data` rebuilds it and rewrites this folder.\n\n"
        "A storey whose floor position is `scroll_y` = s shows its room from y s+125 to s+349: three\n"
        "rows of 100 x 100 tiles at s+125, s+225 and s+325, covered from s+350 by a 100 x 75 floor\n"
        "strip. The top 25 rows of a strip are the walkable floor surface (the player's feet stand on\n"
        "its row 24, world y s+374), the rows below are the front of the slab. Where no strip covers\n"
        "the third tile row, the floor has a hole. Ladders hang from their top at the upper storey's\n"
        "s+325. Keyed pictures use black as their key colour unless another key is named.\n\n"
        "Player pictures (100 x 200, drawn at the player's box): every frame is opaque only within\n"
        "x 20..79 and nowhere above row 75; the ladder frames 495..510 stay within x 25..74; the\n"
        "lowest crouch pictures 487 and 494 use only rows 150..199; the feet stand on row 199.\n\n"
        "## Pictures\n\n| n | size | kind | role | how it is drawn |\n|---|---|---|---|---|\n";
    for (const auto& s : specs) {
      std::string kind = s.kind == PictureKind::opaque ? "opaque"
                         : s.kind == PictureKind::additive ? "additive, on black"
                                                           : "keyed";
      // A key is named only when it is not black, since the catalogue text states black as the
      // default key.
      if (s.kind == PictureKind::keyed && (s.key[0] || s.key[1] || s.key[2]))
        kind += " RGB(" + std::to_string(s.key[0]) + "," + std::to_string(s.key[1]) + "," +
                std::to_string(s.key[2]) + ")";
      std::string how = s.how;
      // A mirror image describes its source rather than its own how text.
      if (s.mirror_of) how = "mirror image of " + std::to_string(s.mirror_of);
      text += "| " + std::to_string(s.n) + " | " + std::to_string(s.w) + "x" + std::to_string(s.h) +
              " | " + kind + " | " + md_escape(s.role) + " | " + md_escape(how) + " |\n";
    }
    text += "\n## Sounds\n\nOgg Vorbis, 44.1 kHz stereo. Music pieces are seamless loops.\n\n"
            "| n | length | role |\n|---|---|---|\n";
    for (const auto& s : sounds) {
      char len[32];
      // Sounds not generated this run have no recorded length and show "?".
      if (lengths.count(s.n)) std::snprintf(len, sizeof len, "%.2f s", lengths[s.n]);
      else std::snprintf(len, sizeof len, "?");
      text += "| " + std::to_string(s.n) + " | " + len + " | " + md_escape(s.role) + " |\n";
    }
    if (!write_text_file(fs::path(data_dir) / "CATALOG.md", text)) return 1;
  }
  // Contact output uses only pictures rendered this run, so a sheet may be partial and a scene
  // missing.
  if (keep) {
    write_contact_sheets(specs, done, contact_dir);
    write_zoom(specs, done, zoom, contact_dir);
    write_scene(done, contact_dir, 350, 351, 347, 205, "scene-1.png");
    write_scene(done, contact_dir, 129, 133, 134, 131, "scene-2.png");
    write_scene(done, contact_dir, 248, 126, 127, 130, "scene-3.png");
    write_scene(done, contact_dir, 249, 133, 257, 256, "scene-4.png");
  }

  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::fprintf(stderr, "assetgen: %zu pictures, %zu sounds in %.1f s\n", todo.size(),
               sound_threads.size(), secs);
  // An off-canvas text or a failed write gives status 1, even though every file that could be
  // written has been.
  return failed ? 1 : 0;
}
