// Live playback through SDL_mixer, captured with SDL's disk audio driver in a child
// process: the volume percent is a linear amplitude, music plays as it decodes, and a
// halted sound goes quiet without a click and starts anew from its beginning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "helpers.h"
#include "ogg_encode.h"
#include "platform/driver.h"
#include "platform/internal.h"
#include "platform/platform.h"

namespace {

std::string sound_path;
int volume_percent = 100;
bool halt_after_start = false;
bool load_again = false;  // release the sound and load it anew after setting the volume

void play_entry() {
  if (!init_graphics() || !init_audio() || !open_fullscreen(800, 600, 32, "sound")) std::_Exit(3);
  if (!load_sound_file(7, sound_path)) std::_Exit(4);
  set_sound_volume_percent(7, volume_percent);
  if (load_again) {
    release_sound(7);
    if (!load_sound_file(7, sound_path)) std::_Exit(4);
  }
  start_sound(7, 1);
  if (halt_after_start) halt_sound(7);
  for (int f = 0; f < 30; ++f) present_frame();
  end_process();
}

// Runs entry in the live driver in a child process, the mixer's output written to
// capture; the child must end with exit code 0.
void play_in_child(void (*entry)(), const std::string& capture) {
  EXPECT_EXIT(
      {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
        driver::run_live(entry);
      },
      ::testing::ExitedWithCode(0), "");
}

// What the mixer wrote: 16-bit samples, interleaved.
std::vector<int16_t> read_capture(const std::string& capture) {
  std::ifstream in(capture, std::ios::binary);
  std::vector<int16_t> got;
  for (int16_t v; in.read(reinterpret_cast<char*>(&v), sizeof v);) got.push_back(v);
  return got;
}

// The peak of what the mixer wrote (1.0 = full scale), or -1 when nothing was written.
double captured_peak(const std::string& capture) {
  const std::vector<int16_t> got = read_capture(capture);
  if (got.empty()) return -1;
  int peak = 0;
  for (int16_t v : got) peak = std::max(peak, std::abs(static_cast<int>(v)));
  return peak / 32767.0;
}

// Index of the first sample that is not silent (the size when all are).
size_t first_audible(const std::vector<int16_t>& v) {
  return static_cast<size_t>(std::find_if(v.begin(), v.end(), [](int16_t x) { return x != 0; }) - v.begin());
}

TEST(LiveSound, VolumeIsALinearAmplitude) {
  // Forked children see this test's temporary folder (a re-executed child would make
  // a folder of its own); no other thread runs at this point.
  GTEST_FLAG_SET(death_test_style, "fast");
  test::TempDir dir;
  dir.write("tone.ogg", test::encode_sine(44100, 2, 1.0, 440.0));   // peak 0.5
  sound_path = dir.file("tone.ogg");
  struct Case {
    int percent;
    bool halt;
    bool load_again;
    double peak;
  };
  // A sound released and loaded anew plays at full volume again.
  const Case cases[] = {{100, false, false, 0.5}, {40, false, false, 0.2},
                        {250, false, false, 0.5}, {0, false, false, 0.0},
                        {-10, false, false, 0.0}, {100, true, false, 0.0},
                        {0, false, true, 0.5},    {40, false, true, 0.5}};
  for (const Case& c : cases) {
    const std::string capture = dir.file("capture-" + std::to_string(c.percent) + (c.halt ? "h" : "") +
                                         (c.load_again ? "r" : "") + ".raw");
    volume_percent = c.percent;
    halt_after_start = c.halt;
    load_again = c.load_again;
    play_in_child(play_entry, capture);
    double peak = captured_peak(capture);
    ASSERT_GE(peak, 0.0) << c.percent;
    EXPECT_NEAR(peak, c.peak, 0.04) << "volume " << c.percent << (c.halt ? " halted" : "")
                                     << (c.load_again ? " loaded again" : "");
  }
}

// A long sound (music) is kept compressed and decoded as it plays: what the mixer
// writes, from the sound's first sound on, is the decoded sound sample for sample.
void stream_entry() {
  if (!init_graphics() || !init_audio() || !open_fullscreen(800, 600, 32, "sound")) std::_Exit(3);
  if (!load_sound_file(7, sound_path)) std::_Exit(4);
  start_sound(7, 1);
  if (plat::streams_started == 0) std::_Exit(5);
  for (int f = 0; f < 30; ++f) present_frame();
  end_process();
}

TEST(LiveSound, MusicPlaysAsItDecodes) {
  GTEST_FLAG_SET(death_test_style, "fast");
  test::TempDir dir;
  const std::vector<uint8_t> file = test::encode_sine(44100, 2, 8.0, 440.0);
  dir.write("music.ogg", file);
  sound_path = dir.file("music.ogg");
  const std::string capture = dir.file("capture.raw");
  play_in_child(stream_entry, capture);
  plat::Pcm pcm;
  ASSERT_TRUE(plat::decode_ogg(file, pcm));
  const std::vector<int16_t> got = read_capture(capture);
  // The mixer writes silence until the sound starts; a tenth of a second is compared from
  // the first sample that is not silent.
  const size_t compared = 8820;
  const size_t k = first_audible(pcm.samples), j = first_audible(got);
  ASSERT_LT(k + compared, pcm.samples.size());
  ASSERT_LT(j + compared, got.size()) << "the capture ends before a tenth of a second of the sound";
  for (size_t i = 0; i < compared; ++i)
    ASSERT_EQ(got[j + i], pcm.samples[k + i]) << "sample " << i << " of the sound";
}

// Halting a sound that has played for a while, and what follows in the same frame.
int frames_before_halt = 10;
int volume_after_halt = -1;   // set right after the halt (-1: not set)
bool start_after_halt = false;
bool halt_it = true, release_it = false;

void halt_entry() {
  if (!init_graphics() || !init_audio() || !open_fullscreen(800, 600, 32, "sound")) std::_Exit(3);
  if (!load_sound_file(7, sound_path)) std::_Exit(4);
  set_sound_volume_percent(7, volume_percent);
  start_sound(7, 1);
  for (int f = 0; f < frames_before_halt; ++f) present_frame();
  if (halt_it) halt_sound(7);
  if (release_it) release_sound(7);
  if (volume_after_halt >= 0) set_sound_volume_percent(7, volume_after_halt);
  if (start_after_halt) start_sound(7, 1);
  for (int f = 0; f < 20; ++f) present_frame();
  end_process();
}

// The largest difference between neighbouring samples of one channel.
int largest_step(const std::vector<int16_t>& got, int channels) {
  int step = 0;
  for (size_t i = static_cast<size_t>(channels); i < got.size(); ++i)
    step = std::max(step, std::abs(got[i] - got[i - static_cast<size_t>(channels)]));
  return step;
}

// A tone of 50 Hz at half of full scale changes by at most 117 from one sample to the
// next; cut off mid-wave it jumps by up to 16384. Along a ramp of 5 ms (220 samples) its
// level falls by at most 75 a sample more.
constexpr double kToneHz = 50.0;
constexpr int kLargestStepAtAHalt = 300;
constexpr double kEffectSeconds = 1.0;   // decoded whole, looped without a seam (50 periods)
constexpr double kMusicSeconds = 8.0;    // played as it decodes

enum class Stop { halt, halt_and_release, release };
struct HaltCase {
  const char* what;
  double seconds;
  int volume;
  int volume_after;
  Stop stop = Stop::halt;
};
const HaltCase kHaltCases[] = {
    {"effect", kEffectSeconds, 100, -1},
    {"music", kMusicSeconds, 100, -1},
    // The diary and the credits halt their faded music and set its volume to 100 at once.
    {"faded effect, volume set anew", kEffectSeconds, 40, 100},
    {"faded music, volume set anew", kMusicSeconds, 40, 100},
    // A level's end halts its music and releases its sounds in the same frame; a second
    // music is released while it plays.
    {"music halted and released", kMusicSeconds, 100, -1, Stop::halt_and_release},
    {"music released", kMusicSeconds, 100, -1, Stop::release},
};

void prepare_tone(const test::TempDir& dir, double seconds) {
  dir.write("tone.ogg", test::encode_sine(44100, 2, seconds, kToneHz));
  sound_path = dir.file("tone.ogg");
}

TEST(LiveSound, AHaltGoesQuietWithoutAJump) {
  GTEST_FLAG_SET(death_test_style, "fast");
  test::TempDir dir;
  for (const HaltCase& c : kHaltCases) {
    prepare_tone(dir, c.seconds);
    volume_percent = c.volume;
    volume_after_halt = c.volume_after;
    start_after_halt = false;
    halt_it = c.stop != Stop::release;
    release_it = c.stop != Stop::halt;
    const std::string capture = dir.file(std::string("halt-") + c.what + ".raw");
    play_in_child(halt_entry, capture);
    const std::vector<int16_t> got = read_capture(capture);
    // The sound played, and it stopped before the capture ended.
    ASSERT_GT(captured_peak(capture), 0.4 * c.volume / 100.0) << c.what;
    ASSERT_EQ(got.back(), 0) << c.what;
    EXPECT_LE(largest_step(got, 2), kLargestStepAtAHalt) << c.what;
  }
}

// A start right after a halt plays the sound from its beginning at once, at full level:
// what the mixer writes from the new start on is the decoded sound sample for sample.
TEST(LiveSound, AStartRightAfterAHaltPlaysFromTheBeginning) {
  GTEST_FLAG_SET(death_test_style, "fast");
  test::TempDir dir;
  for (const double seconds : {kEffectSeconds, kMusicSeconds}) {
    const std::vector<uint8_t> file = test::encode_sine(44100, 2, seconds, kToneHz);
    dir.write("tone.ogg", file);
    sound_path = dir.file("tone.ogg");
    volume_percent = 100;
    volume_after_halt = -1;
    start_after_halt = true;
    halt_it = true;
    release_it = false;
    const std::string capture = dir.file("restart-" + std::to_string(seconds) + ".raw");
    play_in_child(halt_entry, capture);
    plat::Pcm pcm;
    ASSERT_TRUE(plat::decode_ogg(file, pcm));
    const std::vector<int16_t> got = read_capture(capture);
    const size_t compared = 8820, k = first_audible(pcm.samples), j = first_audible(got);
    ASSERT_LT(k + compared, pcm.samples.size());
    auto plays_from_beginning = [&](size_t at) {
      return at + compared <= got.size() &&
             std::equal(pcm.samples.begin() + static_cast<std::ptrdiff_t>(k),
                        pcm.samples.begin() + static_cast<std::ptrdiff_t>(k + compared),
                        got.begin() + static_cast<std::ptrdiff_t>(at));
    };
    ASSERT_TRUE(plays_from_beginning(j)) << seconds << " s: the first start";
    // The second start begins where the capture first stops following the sound.
    size_t follows = 0;
    while (j + follows < got.size() && k + follows < pcm.samples.size() &&
           got[j + follows] == pcm.samples[k + follows])
      ++follows;
    ASSERT_LT(follows, pcm.samples.size() - k) << seconds << " s: the sound was not started anew";
    bool restarted = false;
    for (size_t at = j + follows - std::min<size_t>(follows, 64); at <= j + follows && !restarted; ++at)
      restarted = at > j && plays_from_beginning(at);
    EXPECT_TRUE(restarted) << seconds << " s: the second start does not play the sound from its beginning";
  }
}

}  // namespace
