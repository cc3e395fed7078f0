// Ogg Vorbis decoding of files encoded here, and the sound operations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "helpers.h"
#include "ogg_encode.h"
#include "platform/driver.h"
#include "platform/platform.h"

namespace {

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
    const size_t frames = pcm.samples.size() / c.channels;
    EXPECT_EQ(frames, static_cast<size_t>(c.rate * c.seconds));
    // The decoded wave is the sine: count its rising zero crossings on channel 0 and
    // look at its peak.
    int crossings = 0, peak = 0;
    for (size_t i = 1; i < frames; ++i) {
      int16_t a = pcm.samples[(i - 1) * c.channels], b = pcm.samples[i * c.channels];
      if (a < 0 && b >= 0) ++crossings;
      peak = std::max(peak, std::abs(static_cast<int>(b)));
    }
    EXPECT_NEAR(crossings, c.hz * c.seconds, c.hz * c.seconds * 0.05);
    EXPECT_NEAR(peak, 0.5 * 32767, 0.1 * 32767);
  }
}

TEST(DecodeOgg, DamagedFiles) {
  const std::vector<uint8_t> good = test::encode_sine(44100, 2, 3.0, 500.0, 0.4);
  std::vector<uint8_t> garbage(good.size());
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 7919 >> 3);
  plat::Pcm pcm;
  EXPECT_FALSE(plat::decode_ogg({}, pcm));
  EXPECT_FALSE(plat::decode_ogg(garbage, pcm));
  EXPECT_FALSE(plat::decode_ogg(std::vector<uint8_t>(good.begin(), good.begin() + 30), pcm));
  EXPECT_FALSE(plat::probe_ogg(garbage));
  EXPECT_TRUE(plat::probe_ogg(good));

  // Cut in the audio data: what decoded up to the cut is kept.
  std::vector<uint8_t> cut(good.begin(), good.begin() + good.size() * 2 / 3);
  ASSERT_TRUE(plat::decode_ogg(cut, pcm));
  EXPECT_GT(pcm.samples.size(), 0u);
  EXPECT_LT(pcm.samples.size(), static_cast<size_t>(44100 * 2 * 3));

  // Damage in the middle never crashes the decoder.
  std::vector<uint8_t> scribbled = good;
  for (size_t i = scribbled.size() / 3; i < scribbled.size() / 3 + 200; ++i) scribbled[i] ^= 0x5A;
  plat::decode_ogg(scribbled, pcm);
}

// Reads of a stream in pieces of uneven sizes, as the mixer asks for them.
TEST(ReadLooping, PlaysInOrderWaitsInSilenceAndLoopsOnceComplete) {
  const std::vector<int16_t> all = {1, 2, 3, 4, 5};
  auto read = [](const std::vector<int16_t>& samples, bool complete, size_t& pos, size_t count) {
    std::vector<int16_t> out(count, -1);
    plat::read_looping(samples, complete, pos, reinterpret_cast<uint8_t*>(out.data()), count * 2);
    return out;
  };
  struct Case {
    const char* name;
    size_t decoded;      // samples decoded so far
    bool complete;
    size_t pos, count;   // in samples
    std::vector<int16_t> expected;
    size_t pos_after;
  };
  const Case cases[] = {
      {"all there, from the start", 5, true, 0, 3, {1, 2, 3}, 3},
      {"over the end: from the start again", 5, true, 3, 5, {4, 5, 1, 2, 3}, 3},
      {"more than twice the sound", 5, true, 4, 12, {5, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1}, 1},
      {"the decoder behind: silence, and the place is kept", 2, false, 1, 4, {2, 0, 0, 0}, 2},
      {"nothing decoded yet", 0, false, 0, 2, {0, 0}, 0},
      {"a sound decoded to nothing", 0, true, 0, 2, {0, 0}, 0},
  };
  for (const Case& c : cases) {
    const std::vector<int16_t> samples(all.begin(), all.begin() + c.decoded);
    size_t pos = c.pos * 2;
    EXPECT_EQ(read(samples, c.complete, pos, c.count), c.expected) << c.name;
    EXPECT_EQ(pos, c.pos_after * 2) << c.name;
  }
}

TEST(Volume, LinearAmplitudePercent) {
  const std::pair<int, double> cases[] = {{100, 1.0}, {40, 0.4}, {1, 0.01},  {0, 0.0},
                                          {-20, 0.0}, {150, 1.0}, {50, 0.5}};
  for (const auto& [percent, factor] : cases)
    EXPECT_DOUBLE_EQ(plat::volume_factor(percent), factor) << percent;
}

// In the scripted driver sound operations are recorded per frame.
test::TempDir* sound_dir = nullptr;
std::vector<std::vector<std::string>> logs;
int loaded_good = -1, loaded_bad = -1;
void sound_entry() {
  loaded_good = load_sound_file(102, sound_dir->file("102.ogg"));
  loaded_bad = load_sound_file(103, sound_dir->file("103.ogg"));
  start_sound(102, 1);
  present_frame();   // frame 0
  start_sound_once(104);
  halt_sound(3);
  set_sound_volume_percent(103, 40);
  set_sound_volume_percent(102, 250);
  set_sound_volume_percent(101, -4);
  present_frame();   // frame 1
  release_sound(102);
  present_frame();   // frame 2
}

TEST(ScriptedSound, OperationsRecordedPerFrame) {
  test::TempDir dir;
  sound_dir = &dir;
  dir.write("102.ogg", test::encode_sine(22050, 1, 0.2, 300.0));
  dir.write("103.ogg", std::string("OggS but not really a stream at all"));
  logs.clear();
  driver::ScriptedConfig config;
  config.on_frame = [](int64_t) {
    logs.push_back(driver::scripted_sound_log());
    return true;
  };
  driver::run_scripted(config, sound_entry);
  EXPECT_EQ(loaded_good, 1);
  EXPECT_EQ(loaded_bad, 0);
  ASSERT_EQ(logs.size(), 3u);
  EXPECT_EQ(logs[0], (std::vector<std::string>{"start 102 loop"}));
  EXPECT_EQ(logs[1], (std::vector<std::string>{"start 104 once", "halt 3", "volume 103 40",
                                               "volume 102 100", "volume 101 0"}));
  EXPECT_EQ(logs[2], (std::vector<std::string>{"release 102"}));
  sound_dir = nullptr;
}

int loaded_after_release = -1, loaded_before_release = -1;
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
