// Reference pictures of scripted runs (references/shots.txt): the listed frames of a
// script must show exactly the pixels of their reference picture.
#pragma once

#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace scenario {

class ReferenceShots {
 public:
  // The frames listed for this script (its path as shots.txt names it).
  explicit ReferenceShots(const std::string& script);

  // From an on_frame callback: when frame n is listed, compares the back buffer with
  // its reference picture and keeps any difference as a failure.
  void check(int64_t n);

  bool empty() const { return pictures_.empty(); }
  int size() const { return static_cast<int>(pictures_.size()); }
  // The listed frames before frame n.
  int listed_before(int64_t n) const {
    return static_cast<int>(std::distance(pictures_.begin(), pictures_.lower_bound(n)));
  }
  int64_t last_frame() const { return pictures_.empty() ? -1 : pictures_.rbegin()->first; }
  // The frames compared so far, and what differed.
  int compared() const { return compared_; }
  const std::vector<std::string>& failures() const { return failures_; }

 private:
  std::map<int64_t, std::string> pictures_;   // frame -> reference picture path
  int compared_ = 0;
  std::vector<std::string> failures_;
};

}  // namespace scenario
