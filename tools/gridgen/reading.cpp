/*
 * Parses the markdown table of picture readings into a map keyed by (level, picture) and
 * rasterises a level's fixed scenery onto a grid through those readings. It also reads, writes and
 * encodes grid text maps. load_reading feeds derive_grid, whose result leaves through
 * write_grid_map. read_grid_map checks a map before grid_file_bytes encodes its characters through
 * cell_value. Each malformed input throws std::runtime_error naming the file and, where it can,
 * the line.
 */
#include "tools/gridgen/reading.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace worldtools {
namespace {

// Leading trimming stops at spaces and tabs, but trailing trimming also drops CR, so rows of CRLF
// files lose their CR. A line of only blanks gives an empty string.
std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  std::istringstream in(s);
  while (std::getline(in, cur, sep)) out.push_back(trim(cur));
  return out;
}

// Every comma-separated part must be a whole integer: "12a" fails the used-length check and an
// empty part makes stoi throw. Either fault is rethrown with the location and the whole list.
std::vector<int> numbers(const std::string& s, const std::string& where) {
  std::vector<int> out;
  for (const std::string& part : split(s, ',')) {
    try {
      size_t used = 0;
      out.push_back(std::stoi(part, &used));
      if (used != part.size()) throw std::invalid_argument(part);
    } catch (const std::exception&) {
      throw std::runtime_error(where + ": not a number list: " + s);
    }
  }
  return out;
}

}  // namespace

const PictureReading* ReadingTable::find(int level, int picture) const {
  auto it = entries.find({level, picture});
  return it == entries.end() ? nullptr : &it->second;
}

ReadingTable load_reading(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  ReadingTable table;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    line = trim(line);
    // Only lines opening with '|' are table rows; the substr drops that bar and the line's final
    // character before splitting.
    if (line.size() < 2 || line.front() != '|') continue;
    std::vector<std::string> cells = split(line.substr(1, line.size() - 2), '|');
    if (cells.size() < 4) continue;
    // Skips the header row and the dashed separator row.
    if (cells[0] == "level" || cells[0].find("---") != std::string::npos) continue;
    const std::string where = path + ":" + std::to_string(number);
    PictureReading r;
    if (cells[2] == "none") r.reading = Reading::none;
    else if (cells[2] == "room") r.reading = Reading::room;
    else if (cells[2] == "solid" || cells[2] == "strip") r.reading = Reading::solid;
    else if (cells[2] == "ladder") r.reading = Reading::ladder;
    else throw std::runtime_error(where + ": unknown reading " + cells[2]);
    // "W × H" (the multiplication sign, or x)
    std::string size = cells[3];
    size_t times = size.find("\xC3\x97");
    // The multiplication sign takes two bytes in UTF-8, so the height starts two bytes after it;
    // the ASCII x needs a skip of one.
    size_t skip = 2;
    if (times == std::string::npos) { times = size.find('x'); skip = 1; }
    if (times == std::string::npos) throw std::runtime_error(where + ": bad size " + size);
    r.width = numbers(size.substr(0, times), where).at(0);
    r.height = numbers(size.substr(times + skip), where).at(0);
    // A row may name several levels and pictures, and each pair gets the same reading: levels "1,
    // 2" with pictures "7, 8" make four entries. A pair already present throws, even when it comes
    // from an earlier row.
    for (int level : numbers(cells[0], where))
      for (int picture : numbers(cells[1], where)) {
        if (table.entries.count({level, picture}))
          throw std::runtime_error(where + ": picture " + std::to_string(picture) +
                                   " of level " + std::to_string(level) + " read twice");
        table.entries[{level, picture}] = r;
      }
  }
  return table;
}

GridMap derive_grid(const std::vector<SceneryItem>& items, int level, const ReadingTable& table,
                    std::vector<int>* unread) {
  GridMap grid(kGridRows, std::string(kGridColumns, '.'));
  for (const SceneryItem& item : items) {
    if (item.kind != SceneryKind::fixed) continue;
    const PictureReading* r = table.find(level, item.picture);
    if (!r) {
      if (unread) unread->push_back(item.picture);
      continue;
    }
    if (r->reading == Reading::none) continue;
    const char mark = r->reading == Reading::room ? '.' : r->reading == Reading::solid ? '#' : 'H';
    const int x0 = item.x, y0 = item.y, x1 = item.x + r->width, y1 = item.y + r->height;
    // A cell takes the mark only when the picture covers more than half its area: covering the
    // full width but exactly half the height gives 2 * cover equal to kCell * kCell, so the cell
    // stays as it was. Later items overwrite earlier ones, and a room reading writes '.' over
    // them. Rows and columns before 0 are skipped, while coverage still uses the real pixel edges.
    for (int row = std::max(0, y0 / kCell); row < kGridRows && row * kCell < y1; ++row) {
      const int cover_y = std::min(y1, (row + 1) * kCell) - std::max(y0, row * kCell);
      for (int col = std::max(0, x0 / kCell); col < kGridColumns && col * kCell < x1; ++col) {
        const int cover_x = std::min(x1, (col + 1) * kCell) - std::max(x0, col * kCell);
        if (cover_x > 0 && cover_y > 0 && 2 * cover_x * cover_y > kCell * kCell)
          grid[row][col] = mark;
      }
    }
  }
  return grid;
}

GridMap read_grid_map(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  GridMap grid;
  std::string line;
  while (std::getline(in, line)) {
    // CR is stripped before the width check, so maps with CRLF line ends pass.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string where = path + ":" + std::to_string(grid.size() + 1);
    if (line.size() != static_cast<size_t>(kGridColumns))
      throw std::runtime_error(where + ": " + std::to_string(line.size()) + " characters, expected " +
                               std::to_string(kGridColumns));
    if (line.find_first_not_of(".#H4") != std::string::npos)
      throw std::runtime_error(where + ": characters other than . # H 4");
    grid.push_back(line);
  }
  if (grid.size() != static_cast<size_t>(kGridRows))
    throw std::runtime_error(path + ": " + std::to_string(grid.size()) + " lines, expected " +
                             std::to_string(kGridRows));
  return grid;
}

void write_grid_map(const GridMap& grid, const std::string& path) {
  std::string out;
  for (const std::string& row : grid) out += row + "\n";
  write_file(path, out);
}

int cell_value(char c) {
  switch (c) {
    case '#': return 1;
    case 'H': return 2;
    case '4': return 3;
    default: return 0;
  }
}

std::string grid_file_bytes(const GridMap& grid) {
  std::string out;
  for (const std::string& row : grid) {
    // The byte is cell_value + 1, so cells encode as 1 to 4 and never collide with the LF row
    // terminator.
    for (char c : row) out += static_cast<char>(cell_value(c) + 1);
    out += '\n';
  }
  return out;
}

uint32_t grid_file_sum(const std::string& bytes) {
  uint32_t sum = 0;
  for (unsigned char b : bytes)
    if (b != '\n' && b != '\r' && b != 0) sum += b;
  return sum;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  if (!out) throw std::runtime_error("cannot write " + path);
  out << bytes;
  // Checked again after writing, because opening can succeed while the write itself fails.
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace worldtools
