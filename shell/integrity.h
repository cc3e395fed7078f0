// Data-file integrity: the byte sums of the four grid files and the sizes of the tested
// pictures, compared with what the game was shipped with. Run at start-up and by every
// level's loader thread.
#pragma once

#include <cstdint>

#include "platform/platform.h"

constexpr int integrity_picture_count = 23;
// The tested pictures, in the order they are tested.
constexpr int integrity_pictures[integrity_picture_count] = {
    101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112,
    113, 114, 115, 116, 117, 118, 119, 123, 124, 421, 439};

struct IntegrityExpectation {
  int32_t grid_sums[4];                              // Levels\1.mvk .. Levels\4.mvk
  int64_t picture_sizes[integrity_picture_count];    // bytes, in integrity_pictures order
};

// The sum of the byte values of every character of every line of a file (line ends are
// not characters), 32-bit wrapping; false when the file cannot be opened.
bool grid_file_byte_sum(int slot, const Text& path, int32_t& sum);

// True when all four grid files and all tested pictures match the expectation in use.
// Safe to call from a loader thread (it uses its own file slot).
bool data_files_intact();

// The expectation in use: the shipped values unless a test put its own in place.
const IntegrityExpectation& integrity_expectation();
// For tests with a fixture data folder: nullptr goes back to the shipped values.
void use_integrity_expectation(const IntegrityExpectation* expectation);
