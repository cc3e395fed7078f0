// The generator makes the same bytes every time: a handful of pictures of each kind and
// one sound, generated twice into fresh folders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "data_files.h"

namespace fs = std::filesystem;

#ifdef MORVASK_ASSETGEN
TEST(Generator, WritesIdenticalBytesOnEveryRun) {
  fs::path base = fs::temp_directory_path() / ("morvask-assetgen-" + std::to_string(::getpid()));
  fs::remove_all(base);
  const std::string pictures = "3,36,101,118,123,350,376,421,502,1000", sounds = "3";
  for (const char* run : {"a", "b"}) {
    std::string cmd = std::string("\"") + MORVASK_ASSETGEN + "\" --data \"" + (base / run).string() +
                      "\" --pictures " + pictures + " --sounds " + sounds + " 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  int compared = 0;
  for (const char* sub : {"Grafiken", "Sounds"})
    for (const auto& e : fs::directory_iterator(base / "a" / sub)) {
      auto other = base / "b" / sub / e.path().filename();
      auto a = read_bytes(e.path().string()), b = read_bytes(other.string());
      EXPECT_FALSE(a.empty()) << e.path();
      EXPECT_EQ(a, b) << e.path().filename();
      ++compared;
    }
  EXPECT_EQ(compared, 11);
  fs::remove_all(base);
}
#else
TEST(Generator, WritesIdenticalBytesOnEveryRun) { GTEST_SKIP() << "the generator is not built here"; }
#endif
