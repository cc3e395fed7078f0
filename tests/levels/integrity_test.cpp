// The integrity table the game ships with matches the data files it ships with: the byte
// sums of the four grid files and the sizes of the tested pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "shell/integrity.h"
#include "shell/integrity_table.h"
#include "tools/gridgen/reading.h"

namespace {

constexpr const char* kHint = " (after regenerating data/, run tools/update-integrity)";

TEST(IntegrityTable, GridSumsMatchTheGridFiles) {
  for (int n = 1; n <= 4; ++n) {
    const std::string path = std::string(MORVASK_DATA_DIR) + "/Levels/" + std::to_string(n) + ".mvk";
    ASSERT_TRUE(std::filesystem::exists(path)) << path << " is missing";
    const std::string bytes = worldtools::read_file(path);
    EXPECT_GT(bytes.size(), 0u) << path;
    EXPECT_EQ(shipped_integrity.grid_sums[n - 1], static_cast<int32_t>(worldtools::grid_file_sum(bytes)))
        << "Levels/" << n << ".mvk" << kHint;
  }
}

TEST(IntegrityTable, PictureSizesMatchThePictureFiles) {
  for (int i = 0; i < integrity_picture_count; ++i) {
    const int n = integrity_pictures[i];
    const std::string path = std::string(MORVASK_DATA_DIR) + "/Grafiken/" + std::to_string(n) + ".png";
    ASSERT_TRUE(std::filesystem::exists(path)) << path << " is missing";
    EXPECT_EQ(shipped_integrity.picture_sizes[i], static_cast<int64_t>(std::filesystem::file_size(path)))
        << "Grafiken/" << n << ".png" << kHint;
  }
}

}  // namespace
