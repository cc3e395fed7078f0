// A folder of a test's own under the system's temporary folder, removed with everything
// in it when the test lets go of it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace test_files {

class TempFolder {
 public:
  // what tells the tests' folders apart: morvask-<what>-XXXXXX.
  explicit TempFolder(const std::string& what = "test") {
    std::string pattern = (std::filesystem::temp_directory_path() / ("morvask-" + what + "-XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) throw std::runtime_error("no temporary folder: " + pattern);
    path_ = name.data();
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace test_files
