// Small helpers shared by the platform tests: temporary folders and in-memory pictures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "tests/common/temp_folder.h"

namespace test {

// A fresh folder under the system's temporary folder, removed again at the end.
class TempDir : public test_files::TempFolder {
 public:
  std::string file(const std::string& name) const { return (path() / name).string(); }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(file(name), std::ios::binary);
    out << bytes;
  }
  void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(file(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
};

// A picture made from rows of characters: '.' is the key colour black, any other
// character a colour of the palette below.
inline uint32_t pixel_of(char c) {
  switch (c) {
    case '.': return 0x000000;
    case 'r': return 0xFF0000;
    case 'g': return 0x00FF00;
    case 'b': return 0x0000FF;
    case 'w': return 0xFFFFFF;
    case 'm': return 0xFF64FF;
    default: return 0x808080;
  }
}

inline void put_picture(int n, const std::vector<std::string>& rows, bool texture = false) {
  auto p = std::make_shared<plat::Picture>();
  p->h = static_cast<int>(rows.size());
  p->w = rows.empty() ? 0 : static_cast<int>(rows[0].size());
  for (const std::string& r : rows)
    for (char c : r) p->px.push_back(pixel_of(c));
  p->texture = texture;
  p->alpha_w = p->w;
  p->alpha_h = p->h;
  plat::store_picture(n, std::move(p));
}

// A solid w x h picture of one colour.
inline void put_solid(int n, int w, int h, uint32_t colour, bool texture = false) {
  auto p = std::make_shared<plat::Picture>();
  p->w = w;
  p->h = h;
  p->px.assign(static_cast<size_t>(w) * h, colour);
  p->texture = texture;
  p->alpha_w = w;
  p->alpha_h = h;
  plat::store_picture(n, std::move(p));
}

}  // namespace test
