// Live playback through SDL_mixer, captured with SDL's disk audio driver in a child
// process: the volume percent is a linear amplitude, and a halted sound goes quiet.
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

// Plays the sound in a child process and answers the peak of what the mixer wrote
// (1.0 = full scale), or -1 when nothing was written.
double captured_peak(const std::string& capture) {
  std::ifstream in(capture, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 2) return -1;
  int peak = 0;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    int16_t v = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
    peak = std::max(peak, std::abs(static_cast<int>(v)));
  }
  return peak / 32767.0;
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
  std::ifstream in(capture, std::ios::binary);
  std::vector<int16_t> got;
  for (int16_t v; in.read(reinterpret_cast<char*>(&v), sizeof v);) got.push_back(v);
  // The mixer writes silence until the sound starts; a tenth of a second is compared from
  // the first sample that is not silent.
  const size_t compared = 8820;
  auto audible = [](const std::vector<int16_t>& v) {
    return static_cast<size_t>(std::find_if(v.begin(), v.end(), [](int16_t x) { return x != 0; }) - v.begin());
  };
  const size_t k = audible(pcm.samples), j = audible(got);
  ASSERT_LT(k + compared, pcm.samples.size());
  ASSERT_LT(j + compared, got.size()) << "the capture ends before a tenth of a second of the sound";
  for (size_t i = 0; i < compared; ++i)
    ASSERT_EQ(got[j + i], pcm.samples[k + i]) << "sample " << i << " of the sound";
}

}  // namespace
