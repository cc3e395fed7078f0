// A termination signal (SIGTERM, SIGINT, SIGHUP) sent to the real game executable, with
// SDL's dummy display and sound card, at moments from its first instant to the main
// menu: every one ends the game through the end path, with exit code 0. How soon after
// the signal the process ended is printed, not judged.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game_process.h"

namespace ending_test {
namespace {

enum class Moment {
  after_start,   // `amount` milliseconds after the start
  at_load,       // as the game opens its `amount`-th picture or sound file
  in_menu,       // once the start-up's loads are over
};

struct SignalCase {
  const char* name;
  int signal;
  Moment moment;
  int amount;
  // The starter left the termination signals blocked: the game takes one that came
  // before, once its handling is in place.
  bool blocked_by_starter;
};

// The executable holds the signals back from its first instruction on, while the game's
// libraries load (some 10 to 15 ms). Before it (the kernel still starting the program)
// nothing of the game can act: a row whose process had no processor time at all since its
// start is no test and is skipped.
const SignalCase kCases[] = {
    {"SigtermAfter5ms", SIGTERM, Moment::after_start, 5, false},
    {"SigtermAfter20ms", SIGTERM, Moment::after_start, 20, false},
    {"SigtermAfter50ms", SIGTERM, Moment::after_start, 50, false},
    {"SigintAfter5ms", SIGINT, Moment::after_start, 5, false},
    {"SighupAfter20ms", SIGHUP, Moment::after_start, 20, false},
    {"SigtermAtOnceBlockedByTheStarter", SIGTERM, Moment::after_start, 0, true},
    {"SigtermAtTheFirstLoad", SIGTERM, Moment::at_load, 1, false},
    {"SigtermAtTheTenthLoad", SIGTERM, Moment::at_load, 10, false},
    {"SigintAtTheTenthLoad", SIGINT, Moment::at_load, 10, false},
    {"SighupAtTheThirtiethLoad", SIGHUP, Moment::at_load, 30, false},
    {"SigtermInTheMenu", SIGTERM, Moment::in_menu, 0, false},
    {"SigintInTheMenu", SIGINT, Moment::in_menu, 0, false},
    {"SighupInTheMenu", SIGHUP, Moment::in_menu, 0, false},
};

class EndSignal : public ::testing::TestWithParam<SignalCase> {
 protected:
  static void SetUpTestSuite() { data_ = new DataCopy; }
  static void TearDownTestSuite() {
    delete data_;
    data_ = nullptr;
  }
  static DataCopy* data_;
};
DataCopy* EndSignal::data_ = nullptr;

TEST_P(EndSignal, EndsTheGameWithExitCodeZero) {
  const SignalCase& c = GetParam();
  Folder appdata("appdata");
  LoadWatch loads(data_->str());
  const pid_t game = start_game(data_->str(),
                                {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "APPDATA=" + appdata.path().string()},
                                c.blocked_by_starter);
  ASSERT_GT(game, 0) << "the game executable did not start";
  bool reached = true;
  switch (c.moment) {
    case Moment::after_start: {
      const unsigned long long ran = time_on_processor(game);
      std::this_thread::sleep_for(milliseconds(c.amount));
      if (!c.blocked_by_starter && time_on_processor(game) == ran) {
        kill(game, SIGKILL);
        wait_for_end(game);
        GTEST_SKIP() << "the new process had no processor time in " << c.amount << " ms";
      }
      break;
    }
    case Moment::at_load:
      reached = loads.wait_for_opens(c.amount);
      break;
    case Moment::in_menu:
      reached = loads.wait_until_loaded(kLoadsOver);
      break;
  }
  const auto sent = Clock::now();
  kill(game, c.signal);
  const std::optional<int> status = wait_for_end(game);
  const auto after = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
  EXPECT_TRUE(reached) << "the game did not load its files";
  ASSERT_TRUE(status) << "the game did not end within " << kHangBound.count() << " ms of the signal";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "the game ended with " << describe_status(*status);
  std::printf("%s: ended %.1f ms after the signal\n", c.name, after);
  RecordProperty("ms_from_signal_to_end", std::to_string(after));
}

INSTANTIATE_TEST_SUITE_P(Moments, EndSignal, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ending_test
