// morvask-replay: runs the game from start_game in the scripted driver.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <time.h>

#include "levels/registry.h"
#include "platform/driver.h"
#include "shell/game.h"

namespace {
// Prints the usage text to stderr; main calls it for --help (exit 0) and, with exit 2, for a
// missing value or an unknown option.
void usage() {
  std::fprintf(stderr,
               "usage: morvask-replay [--data DIR] [--appdata DIR] [--script FILE] [--frames N]\n"
               "                      [--seed S] [--trace FILE|-] [--fields a,b,c]\n"
               "                      [--shot N:FILE.png]... [--frame-times FILE]\n");
}

// Accepts only a whole base-10 string; the empty check matters because strtoll would leave end on
// the terminating '\0' and report success with 0.
bool parse_number(const std::string& s, long long& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtoll(s.c_str(), &end, 10);
  return end && *end == '\0';
}

bool parse_unsigned(const std::string& s, unsigned long long& out) {
  // A leading '-' is refused because strtoull would otherwise accept "-1" and wrap it to the
  // largest unsigned value.
  if (s.empty() || s[0] == '-') return false;
  char* end = nullptr;
  out = std::strtoull(s.c_str(), &end, 10);
  return end && *end == '\0';
}
}  // namespace

int main(int argc, char** argv) {
  driver::ScriptedConfig config;
  std::string frame_times_path;
  // Every option but --help takes the next argument as its value; a repeated single-valued option
  // keeps the last value, while --fields and --shot accumulate.
  for (int i = 1; i < argc; ++i) {
    std::string opt = argv[i];
    if (opt == "--help" || opt == "-h") {
      usage();
      return 0;
    }
    // This runs before the option is matched, so a trailing unknown option is reported as needing
    // a value rather than as unknown.
    if (i + 1 >= argc) {
      std::fprintf(stderr, "morvask-replay: %s needs a value\n", opt.c_str());
      usage();
      return 2;
    }
    std::string value = argv[++i];
    if (opt == "--data") {
      config.data_dir = value;
    } else if (opt == "--appdata") {
      config.appdata_dir = value;
    } else if (opt == "--script") {
      std::ifstream in(value, std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "morvask-replay: cannot read %s\n", value.c_str());
        return 2;
      }
      std::stringstream text;
      text << in.rdbuf();
      std::string error;
      if (!driver::parse_script(text.str(), config.events, &error)) {
        std::fprintf(stderr, "morvask-replay: %s: %s\n", value.c_str(), error.c_str());
        return 2;
      }
    } else if (opt == "--frames") {
      long long n = 0;
      // Zero is allowed; only a negative count or trailing text is rejected.
      if (!parse_number(value, n) || n < 0) {
        std::fprintf(stderr, "morvask-replay: bad frame count %s\n", value.c_str());
        return 2;
      }
      config.max_frames = n;
    } else if (opt == "--seed") {
      unsigned long long s = 0;
      if (!parse_unsigned(value, s)) {
        std::fprintf(stderr, "morvask-replay: bad seed %s\n", value.c_str());
        return 2;
      }
      config.seed = s;
    } else if (opt == "--trace") {
      config.trace_path = value;
    } else if (opt == "--fields") {
      std::stringstream list(value);
      std::string name;
      // Empty names are dropped, so "a,,b," yields the two fields a and b.
      while (std::getline(list, name, ','))
        if (!name.empty()) config.trace_fields.push_back(name);
    } else if (opt == "--shot") {
      // The split is at the first colon, so "30:out:x.png" gives frame 30 and file "out:x.png";
      // "5:" is rejected because the file name would be empty.
      size_t colon = value.find(':');
      long long n = 0;
      if (colon == std::string::npos || !parse_number(value.substr(0, colon), n) || n < 0 ||
          colon + 1 >= value.size()) {
        std::fprintf(stderr, "morvask-replay: bad shot %s (want N:FILE.png)\n", value.c_str());
        return 2;
      }
      config.shots.emplace_back(n, value.substr(colon + 1));
    } else if (opt == "--frame-times") {
      frame_times_path = value;
    } else {
      std::fprintf(stderr, "morvask-replay: unknown option %s\n", opt.c_str());
      usage();
      return 2;
    }
  }
  // Frame times: line N is "N work wall", the microseconds of the frame that
  // present_frame call N began, up to call N + 1: the main thread's processor time (what
  // the frame cost, whatever else the machine was doing) and the time on the clock.
  FILE* frame_times = nullptr;
  if (!frame_times_path.empty()) {
    // A path of "-" writes the frame times to stdout instead of opening a file.
    frame_times = frame_times_path == "-" ? stdout : std::fopen(frame_times_path.c_str(), "w");
    if (!frame_times) {
      std::fprintf(stderr, "morvask-replay: cannot write %s\n", frame_times_path.c_str());
      return 2;
    }
    struct Stamp {
      int64_t work = 0, wall = 0;
    };
    // Both readings are converted to microseconds: processor time of the calling thread and the
    // monotonic clock.
    auto now = [] {
      timespec cpu{}, clock{};
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
      clock_gettime(CLOCK_MONOTONIC, &clock);
      return Stamp{cpu.tv_sec * 1000000LL + cpu.tv_nsec / 1000, clock.tv_sec * 1000000LL + clock.tv_nsec / 1000};
    };
    // Each call with n prints the line for frame n - 1 as the difference from the previous call's
    // stamp, e.g. wall stamps 1000 then 1250 give "0 … 250"; the n > 0 guard keeps the zeroed
    // initial stamp from being printed as a frame.
    config.on_frame = [frame_times, now, last = Stamp{}](int64_t n) mutable {
      const Stamp stamp = now();
      if (n > 0)
        std::fprintf(frame_times, "%lld %lld %lld\n", static_cast<long long>(n - 1),
                     static_cast<long long>(stamp.work - last.work),
                     static_cast<long long>(stamp.wall - last.wall));
      last = stamp;
      return true;
    };
  }
  install_levels();
  driver::RunResult result = driver::run_scripted(config, start_game);
  // Closed only after the run returns, so every on_frame write is done; stdout is left open.
  if (frame_times && frame_times != stdout) std::fclose(frame_times);
  return result.exit_code;
}
