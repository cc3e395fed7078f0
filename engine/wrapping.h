// 32-bit arithmetic that wraps around instead of overflowing.
//
// The player's position, the ball offsets and the pictures a save holds come back from
// the save file as any 32-bit value (its checksum is easy to compute). Every value a
// played game reaches lies far inside the range, where these are the plain + and -; a
// save at the edge of the range goes on in wrapping arithmetic, the way the save's own
// sum wraps, and the game keeps running. So do the counters that run on from them: a
// saved position outside the grid falls for ever, and its fall_time wraps too. A value
// that names one of a fixed set of pictures (level 4's clock digits) is stepped only
// while it names one of them.
#pragma once

#include <cstdint>

constexpr int32_t wrap_add(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

constexpr int32_t wrap_sub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
