// The AddressSanitizer build runs several times slower than the plain one: tests that play
// many frames try fewer cases there, or leave a whole run to the plain build.
#pragma once

namespace test_build {
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool under_sanitizers = true;
#else
inline constexpr bool under_sanitizers = false;
#endif
}  // namespace test_build
