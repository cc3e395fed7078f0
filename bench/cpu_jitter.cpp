// cpu-jitter: how much the processor time of one fixed piece of work varies on this
// machine from one repetition to the next. The work is the size of a play frame (a pass
// over a screen-sized buffer, the same every time), timed the way `morvask-replay
// --frame-times` times a frame (this thread's processor time), so its slowest
// repetitions show what the machine adds to a frame that does not change.
//   bench_cpu_jitter [repetitions=50000]
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

int64_t thread_cpu_ns() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

// One repetition: every pixel of an 800 x 600 screen mixed with a picture at half
// opacity, three times (about a quarter of a millisecond here, like a play frame).
uint32_t work(std::vector<uint32_t>& screen, const std::vector<uint32_t>& picture) {
  for (int pass = 0; pass < 3; ++pass)
    for (size_t i = 0; i < screen.size(); ++i) {
      const uint32_t s = picture[i], d = screen[i];
      screen[i] = ((s & 0xFEFEFE) >> 1) + ((d & 0xFEFEFE) >> 1);
    }
  return screen[screen.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50000;
  std::vector<uint32_t> screen(800 * 600, 0x202020), picture(800 * 600);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint32_t>(i * 2654435761u);
  std::vector<int64_t> us(static_cast<size_t>(repetitions));
  uint32_t sink = 0;
  for (int64_t& t : us) {
    const int64_t start = thread_cpu_ns();
    sink ^= work(screen, picture);
    t = (thread_cpu_ns() - start) / 1000;
  }
  std::sort(us.begin(), us.end());
  auto at = [&](double q) { return us[std::min(us.size() - 1, static_cast<size_t>(q * us.size()))]; };
  const auto over = us.end() - std::upper_bound(us.begin(), us.end(), int64_t{1000});
  std::printf("%d repetitions, microseconds of processor time: min %lld median %lld p99 %lld "
              "p99.9 %lld max %lld; over 1 ms: %lld (%u)\n",
              repetitions, static_cast<long long>(us.front()), static_cast<long long>(at(0.5)),
              static_cast<long long>(at(0.99)), static_cast<long long>(at(0.999)),
              static_cast<long long>(us.back()), static_cast<long long>(over), sink & 1);
}
