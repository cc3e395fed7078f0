/*
 * Checks the frames a script lists against reference pictures. The constructor reads shots.txt and
 * keeps a frame-to-picture map for the lines naming this script. check, called per frame, loads
 * that frame's PNG, compares it with the scripted back buffer pixel by pixel, and records any
 * mismatch as a failure text.
 */
#include "reference_shots.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/driver.h"
#include "platform/internal.h"

namespace fs = std::filesystem;

namespace scenario {

namespace {
fs::path references_dir() { return fs::path(MORVASK_SOURCE_DIR) / "tests" / "scenario" / "references"; }
}  // namespace

ReferenceShots::ReferenceShots(const std::string& script) {
  std::ifstream list(references_dir() / "shots.txt");
  std::string line;
  while (std::getline(list, line)) {
    // Anything after '#' is a comment.
    if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string name;
    int64_t frame = -1;
    // Lines without a name and frame, or naming another script, are skipped.
    if (!(words >> name >> frame) || name != script) continue;
    const std::string stem = fs::path(name).stem().string();
    // Stem "intro" at frame 120 gives "intro_120.png". A repeated frame replaces the earlier path.
    pictures_[frame] = (references_dir() / (stem + "_" + std::to_string(frame) + ".png")).string();
  }
}

void ReferenceShots::check(int64_t n) {
  const auto it = pictures_.find(n);
  if (it == pictures_.end()) return;
  // The frame counts as compared even if its picture fails to load.
  ++compared_;
  const std::string& path = it->second;
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  int w = 0, h = 0;
  std::vector<uint32_t> want;
  // A missing file leaves bytes empty, so decoding fails and lands here.
  if (!plat::decode_png(bytes, w, h, want) || w != plat::kScreenW || h != plat::kScreenH) {
    failures_.push_back(path + ": no 800 x 600 picture");
    return;
  }
  const uint32_t* got = driver::scripted_pixels();
  int differ = 0, first = -1;
  for (int i = 0; i < w * h; ++i) {
    if (got[i] == want[i]) continue;
    if (first < 0) first = i;
    ++differ;
  }
  if (differ == 0) return;
  char at[96];
  // The pixel index becomes a position: index 1601 at width 800 is (1, 2).
  std::snprintf(at, sizeof at, "first at (%d, %d): %06X, want %06X", first % w, first / w,
                got[first], want[first]);
  failures_.push_back("frame " + std::to_string(n) + ": " + std::to_string(differ) +
                      " pixels differ from " + fs::path(path).filename().string() + ", " + at);
}

}  // namespace scenario
