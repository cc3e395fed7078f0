// fontfit [face ...]: for each face (by default the faces tools/install-packages brings),
// drawn as the game draws its texts, prints
//   gaps       the pixels between neighbouring letters of the logo intro at their fixed
//              positions (10 points, bold; negative: they overlap), their spread
//              (widest - narrowest) and their root-mean-square deviation from their mean
//   labels     the ink centre of each main-menu label (12 points, bold; the buttons'
//              centre is x 400)
//   version    the last ink column of the version text at x 770 (8 points, bold; the
//              screen's last column is 799)
// in the scripted driver. For information only; nothing here is a test.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/driver.h"
#include "shell/game.h"
#include "text_ink.h"

namespace {

constexpr int kFont = 20;   // a font number no screen uses
std::vector<std::string> faces;

struct Label {
  const char* text;
  int x, y;
};
constexpr Label kLabels[] = {{"Fortsetzen", 360, 230}, {"Neues Spiel", 355, 290}, {"Beenden", 365, 350}};
constexpr Label kVersion = {"1.0.1", 770, 30};

// Where one text drawn alone in white on black leaves ink.
text_ink::Columns text_columns(const Label& l) {
  fill_screen(0);
  begin_text_drawing();
  set_text_drawing_mode(1);
  use_font(kFont);
  draw_text_with_background(l.x, l.y, l.text, pack_rgb(255, 255, 255), 0);
  end_text_drawing();
  return text_ink::ink_columns(0, l.y - 5, 799, l.y + 30, [](uint32_t p) { return (p & 0xFF) >= 64; });
}

void measure() {
  for (const std::string& face : faces) {
    std::printf("%-24s", face.c_str());
    if (!load_font_face(kFont, face, 10, 1, 0)) {
      std::printf(" (no such face)\n");
      continue;
    }
    const std::vector<int> gaps = text_ink::maker_letter_gaps(kFont);
    double mean = 0, rms = 0;
    for (int g : gaps) mean += g;
    mean /= double(gaps.size());
    for (int g : gaps) rms += (g - mean) * (g - mean);
    rms = std::sqrt(rms / double(gaps.size()));
    std::printf(" gaps");
    for (int g : gaps) std::printf(" %+d", g);
    const auto [lo, hi] = std::minmax_element(gaps.begin(), gaps.end());
    std::printf("  spread %d  rms %.2f", *hi - *lo, rms);
    load_font_face(kFont, face, 12, 1, 0);
    std::printf("  labels");
    for (const Label& l : kLabels) std::printf(" %.1f", text_columns(l).centre());
    load_font_face(kFont, face, 8, 1, 0);
    std::printf("  version %d\n", text_columns(kVersion).last);
  }
  end_program();
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) faces.push_back(argv[i]);
  if (faces.empty())
    faces = {"Arial", "Arial Narrow", "DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif",
             "Liberation Serif", "Liberation Mono"};
  driver::ScriptedConfig config;
  config.max_frames = 1;
  driver::run_scripted(config, measure);
  return 0;
}
