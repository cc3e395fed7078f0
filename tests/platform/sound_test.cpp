// Ogg Vorbis decoding of files encoded here, and the sound operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <cstring>

#include "helpers.h"
#include "ogg_encode.h"
#include "platform/driver.h"
#include "platform/platform.h"

namespace {

// For each case a sine is encoded, decoded and compared on rate, channels and frame count; for
// example, 22050 Hz for 0.5 s must give exactly 11025 frames.
TEST(DecodeOgg, WholeFileIntoMemory) {
  struct Case {
    int rate, channels;
    double seconds, hz;
  };
  const Case cases[] = {{44100, 2, 1.0, 440.0}, {22050, 1, 0.5, 1000.0}};
  for (const Case& c : cases) {
    std::vector<uint8_t> file = test::encode_sine(c.rate, c.channels, c.seconds, c.hz);
    plat::Pcm pcm;
    ASSERT_TRUE(plat::decode_ogg(file, pcm));
    EXPECT_EQ(pcm.rate, c.rate);
    EXPECT_EQ(pcm.channels, c.channels);
    // samples holds interleaved frames, so dividing by channels gives frames: one second of 44100
    // Hz stereo is 88200 samples and 44100 frames.
    const size_t frames = pcm.samples.size() / c.channels;
    EXPECT_EQ(frames, static_cast<size_t>(c.rate * c.seconds));
    // The decoded wave is the sine: count its rising zero crossings on channel 0 and
    // look at its peak.
    int crossings = 0, peak = 0;
    for (size_t i = 1; i < frames; ++i) {
      // Only channel 0 is examined; stepping the index by channels skips the other samples of each
      // frame.
      int16_t a = pcm.samples[(i - 1) * c.channels], b = pcm.samples[i * c.channels];
      if (a < 0 && b >= 0) ++crossings;
      peak = std::max(peak, std::abs(static_cast<int>(b)));
    }
    // The tolerance is 5 percent of the expected count: a 440 Hz tone over one second passes with
    // 418 to 462 rising crossings.
    EXPECT_NEAR(crossings, c.hz * c.seconds, c.hz * c.seconds * 0.05);
    // The peak must lie within a tenth of full scale of half scale, roughly 13107 to 19660.
    EXPECT_NEAR(peak, 0.5 * 32767, 0.1 * 32767);
  }
}

// Decoding must fail on an empty input, on a filler pattern the size of the good file, and on its
// first 30 bytes; probe_ogg must reject the filler and accept the good file.
TEST(DecodeOgg, DamagedFiles) {
  const std::vector<uint8_t> good = test::encode_sine(44100, 2, 3.0, 500.0, 0.4);
  std::vector<uint8_t> garbage(good.size());
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 7919 >> 3);
  plat::Pcm pcm;
  EXPECT_FALSE(plat::decode_ogg({}, pcm));
  EXPECT_FALSE(plat::decode_ogg(garbage, pcm));
  // Thirty bytes cannot hold the first Ogg page together with its Vorbis identification header, so
  // this must fail rather than yield an empty sound.
  EXPECT_FALSE(plat::decode_ogg(std::vector<uint8_t>(good.begin(), good.begin() + 30), pcm));
  EXPECT_FALSE(plat::probe_ogg(garbage));
  EXPECT_TRUE(plat::probe_ogg(good));

  // Cut in the audio data: what decoded up to the cut is kept.
  std::vector<uint8_t> cut(good.begin(), good.begin() + good.size() * 2 / 3);
  // With two thirds of the file left, decoding still succeeds, but with fewer than the full 44100
  // * 2 * 3 = 264600 samples.
  ASSERT_TRUE(plat::decode_ogg(cut, pcm));
  EXPECT_GT(pcm.samples.size(), 0u);
  EXPECT_LT(pcm.samples.size(), static_cast<size_t>(44100 * 2 * 3));

  // Damage in the middle never crashes the decoder.
  std::vector<uint8_t> scribbled = good;
  // XOR-ing 200 bytes starting at the first third damages pages inside the audio data.
  for (size_t i = scribbled.size() / 3; i < scribbled.size() / 3 + 200; ++i) scribbled[i] ^= 0x5A;
  // The result is not checked; the test passes as long as this call returns.
  plat::decode_ogg(scribbled, pcm);
}

// A long sound played as it decodes gives decode_ogg's samples, read in pieces of the
// sizes the mixer asks for: again from the first one when it loops, else silence.
TEST(OggStream, PlaysTheDecodedSamplesThenLoopsOrFallsSilent) {
  const std::vector<uint8_t> mono = test::encode_sine(22050, 1, 0.3, 500.0);
  const std::vector<uint8_t> stereo = test::encode_sine(22050, 2, 0.2, 300.0);
  std::vector<uint8_t> chained = mono;
  chained.insert(chained.end(), stereo.begin(), stereo.end());
  const std::vector<uint8_t> cut(mono.begin(), mono.begin() + mono.size() * 2 / 3);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"mono", mono},
      {"stereo", stereo},
      {"cut short: up to the cut", cut},
      {"chained with another layout: the first part", chained},
      {"no stream at all: silence", std::vector<uint8_t>(600, 0x4F)},
      {"empty: silence", {}},
  };
  // Byte counts of the mixer's reads: whole sample frames of either layout.
  const size_t pieces[] = {4, 4096, 12, 1024, 8, 16384};
  for (const Case& c : cases) {
    plat::Pcm pcm;
    plat::decode_ogg(c.bytes, pcm);
    for (const bool looped : {true, false}) {
      const auto bytes = std::make_shared<const std::vector<uint8_t>>(c.bytes);
      plat::OggStream stream(bytes, looped);
      // At least 2.5 times the decoded length is read, so a looped stream wraps twice; the floor
      // of 20000 samples still exercises the cases that decode nothing.
      const size_t total = std::max<size_t>(pcm.samples.size() * 5 / 2, 20000);
      std::vector<int16_t> got;
      for (size_t k = 0; got.size() < total; ++k) {
        // Each piece starts as -1, so any sample that read leaves unwritten shows up as a mismatch
        // instead of passing as silence.
        std::vector<int16_t> piece(pieces[k % std::size(pieces)] / 2, -1);
        // Piece sizes are byte counts; 4096 bytes is 2048 samples, which is 2048 mono or 1024
        // stereo frames.
        stream.read(reinterpret_cast<uint8_t*>(piece.data()), piece.size() * 2);
        got.insert(got.end(), piece.begin(), piece.end());
      }
      std::vector<int16_t> expected = pcm.samples;
      // When looping, the decoded samples are repeated until they are at least as long as got; the
      // resize below trims the excess, or pads with zeros for a single play or an empty decode.
      while (looped && !pcm.samples.empty() && expected.size() < got.size())
        expected.insert(expected.end(), pcm.samples.begin(), pcm.samples.end());
      expected.resize(got.size(), 0);
      const char* how = looped ? " looped" : " once";
      ASSERT_EQ(got.size(), expected.size()) << c.name << how;
      size_t first_wrong = 0;
      while (first_wrong < got.size() && got[first_wrong] == expected[first_wrong]) ++first_wrong;
      EXPECT_EQ(first_wrong, got.size()) << c.name << how << ": sample " << first_wrong << " of "
                                         << pcm.samples.size() << " decoded";
    }
  }
}

// The percentage maps linearly onto an amplitude factor and is clamped to 0..100: -20 gives 0, 150
// gives 1 and 40 gives 0.4.
TEST(Volume, LinearAmplitudePercent) {
  const std::pair<int, double> cases[] = {{100, 1.0}, {40, 0.4}, {1, 0.01},  {0, 0.0},
                                          {-20, 0.0}, {150, 1.0}, {50, 0.5}};
  for (const auto& [percent, factor] : cases)
    EXPECT_DOUBLE_EQ(plat::volume_factor(percent), factor) << percent;
}

// In the scripted driver sound operations are recorded per frame.
test::TempDir* sound_dir = nullptr;
// Holds one entry per presented frame, filled by the on_frame callback.
std::vector<std::vector<std::string>> logs;
// Set by sound_entry to the results of load_sound_file; -1 means it never ran.
int loaded_good = -1, loaded_bad = -1;
// Runs inside the scripted driver; the three present_frame calls separate the frames whose logs
// the test compares.
void sound_entry() {
  loaded_good = load_sound_file(102, sound_dir->file("102.ogg"));
  loaded_bad = load_sound_file(103, sound_dir->file("103.ogg"));
  // The second argument 1 shows up in the log as "start 102 loop".
  start_sound(102, 1);
  present_frame();   // frame 0
  // Sound 104 was never loaded, yet the test still expects its start to be recorded.
  start_sound_once(104);
  halt_sound(3);
  set_sound_volume_percent(103, 40);
  // Out-of-range percentages are logged clamped: 250 as 100 and -4 as 0.
  set_sound_volume_percent(102, 250);
  set_sound_volume_percent(101, -4);
  present_frame();   // frame 1
  release_sound(102);
  present_frame();   // frame 2
}

TEST(ScriptedSound, OperationsRecordedPerFrame) {
  test::TempDir dir;
  sound_dir = &dir;
  // The second file begins with the Ogg capture pattern but holds no valid stream, so loading it
  // is expected to return 0.
  dir.write("102.ogg", test::encode_sine(22050, 1, 0.2, 300.0));
  dir.write("103.ogg", std::string("OggS but not really a stream at all"));
  logs.clear();
  driver::ScriptedConfig config;
  // The test expects each frame's log to hold only that frame's operations; for example, the third
  // log holds just the release.
  config.on_frame = [](int64_t) {
    logs.push_back(driver::scripted_sound_log());
    return true;
  };
  driver::run_scripted(config, sound_entry);
  EXPECT_EQ(loaded_good, 1);
  EXPECT_EQ(loaded_bad, 0);
  // One log is expected per present_frame call in sound_entry.
  ASSERT_EQ(logs.size(), 3u);
  EXPECT_EQ(logs[0], (std::vector<std::string>{"start 102 loop"}));
  EXPECT_EQ(logs[1], (std::vector<std::string>{"start 104 once", "halt 3", "volume 103 40",
                                               "volume 102 100", "volume 101 0"}));
  EXPECT_EQ(logs[2], (std::vector<std::string>{"release 102"}));
  sound_dir = nullptr;
}

int loaded_after_release = -1, loaded_before_release = -1;
// sound_loaded is expected to report 1 before the release and 0 after it.
void release_entry() {
  load_sound_file(5, sound_dir->file("5.ogg"));
  loaded_before_release = sound_loaded(5);
  release_sound(5);
  loaded_after_release = sound_loaded(5);
}

TEST(ScriptedSound, LoadedAndReleased) {
  test::TempDir dir;
  sound_dir = &dir;
  dir.write("5.ogg", test::encode_sine(22050, 2, 0.1, 300.0));
  driver::run_scripted({}, release_entry);
  EXPECT_EQ(loaded_before_release, 1);
  EXPECT_EQ(loaded_after_release, 0);
  sound_dir = nullptr;
}

}  // namespace
