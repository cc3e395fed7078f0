// The generator makes the same bytes every time: a handful of pictures of each kind and
// one sound, generated twice into fresh folders. The committed header of named numbers
// is the one it writes from its tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "data_files.h"

namespace fs = std::filesystem;

#ifdef MORVASK_ASSETGEN
namespace {

fs::path fresh_folder(const std::string& name) {
  fs::path base = fs::temp_directory_path() / ("morvask-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(base);
  return base;
}

// Runs the generator into data folder `data` with the options after it.
int run_generator(const fs::path& data, const std::string& options) {
  const std::string cmd = std::string("\"") + MORVASK_ASSETGEN + "\" --data \"" + data.string() +
                          "\" " + options + " 2>/dev/null";
  return std::system(cmd.c_str());
}

}  // namespace

TEST(Generator, WritesIdenticalBytesOnEveryRun) {
  const fs::path base = fresh_folder("assetgen");
  const std::string pictures = "3,36,101,118,123,350,376,421,502,1000", sounds = "3";
  for (const char* run : {"a", "b"})
    ASSERT_EQ(run_generator(base / run, "--pictures " + pictures + " --sounds " + sounds), 0);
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

TEST(Generator, NamedNumbersHeaderIsTheOneItWrites) {
  const fs::path base = fresh_folder("asset-numbers");
  const fs::path written = base / "asset_numbers.h";
  fs::create_directories(base);
  ASSERT_EQ(run_generator(base, "--pictures none --sounds none --numbers \"" + written.string() + "\""), 0);
  const auto committed = read_bytes(MORVASK_SOURCE_DIR "/shell/asset_numbers.h");
  EXPECT_FALSE(committed.empty());
  EXPECT_TRUE(read_bytes(written.string()) == committed)
      << "shell/asset_numbers.h differs from the generator's tables; run tools/regenerate-data";
  fs::remove_all(base);
}
#else
TEST(Generator, WritesIdenticalBytesOnEveryRun) { GTEST_SKIP() << "the generator is not built here"; }
TEST(Generator, NamedNumbersHeaderIsTheOneItWrites) {
  GTEST_SKIP() << "the generator is not built here";
}
#endif
