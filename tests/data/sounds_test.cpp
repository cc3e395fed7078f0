// The generated sounds, decoded as the game decodes them: each decodes, music loops for
// 40 s or more without a jump at its loop point, effects are short, every sound starts
// from silence, and no effect over any music reaches full scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "data_files.h"

namespace {

const std::string kData = MORVASK_DATA_DIR;

struct SoundCase {
  int n;
  bool music;
};
const SoundCase kSounds[] = {{1, true},    {2, true},    {3, false},   {4, false},  {5, true},
                             {101, false}, {102, true},  {103, true},  {104, false}, {105, false},
                             {106, true},  {107, true},  {108, true}};

// The sounds the game starts looped.
std::vector<SoundCase> music() {
  std::vector<SoundCase> out;
  for (const SoundCase& k : kSounds)
    if (k.music) out.push_back(k);
  return out;
}

const Pcm& sound(int n) {
  static std::map<int, Pcm> cache;
  auto it = cache.find(n);
  if (it == cache.end()) it = cache.emplace(n, read_ogg(sound_path(kData, n))).first;
  return it->second;
}

class Sounds : public ::testing::TestWithParam<SoundCase> {};

TEST_P(Sounds, DecodeAtTheGameRateWithoutClipping) {
  const Pcm& p = sound(GetParam().n);
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.rate, 44100);
  ASSERT_FALSE(p.samples.empty());
  float peak = 0;
  for (float s : p.samples) peak = std::max(peak, std::fabs(s));
  EXPECT_LT(peak, 0.98f);
  EXPECT_GT(peak, 0.05f);
}

// Starting a sound from silence must not click, nor the end of an effect: the first
// sample frame of every sound and the last of every effect are within a hair of silence.
// (A loop's last frame runs on into its first: Music.LoopsWithoutAJump.)
TEST_P(Sounds, StartFromSilenceAndEffectsEndInIt) {
  constexpr float kNearSilence = 0.01f;  // -40 dB of full scale
  const Pcm& p = sound(GetParam().n);
  ASSERT_TRUE(p.ok);
  const size_t ch = size_t(p.channels);
  ASSERT_GE(p.samples.size(), 2 * ch);
  for (size_t c = 0; c < ch; ++c) {
    EXPECT_LE(std::fabs(p.samples[c]), kNearSilence) << "first frame, channel " << c;
    if (!GetParam().music) {
      EXPECT_LE(std::fabs(p.samples[p.samples.size() - ch + c]), kNearSilence) << "last frame, channel " << c;
    }
  }
}

TEST_P(Sounds, HaveTheLengthOfTheirKind) {
  const Pcm& p = sound(GetParam().n);
  ASSERT_TRUE(p.ok);
  if (GetParam().music) EXPECT_GE(p.seconds(), 40.0);
  else EXPECT_LE(p.seconds(), 3.0);
}

// Around the loop point the end must run on into the start: the step across it is no
// bigger than the music's own steps (no click), and the change of level across it is no
// bigger than the change across the piece's own beats (no cut).
class Music : public ::testing::TestWithParam<SoundCase> {};

TEST_P(Music, LoopsWithoutAJump) {
  const Pcm& p = sound(GetParam().n);
  ASSERT_TRUE(p.ok);
  const int ch = p.channels;
  const size_t frames = p.samples.size() / size_t(ch);
  const size_t win = size_t(p.rate / 20);  // 50 ms
  ASSERT_GT(frames, 8 * win);
  for (int c = 0; c < ch; ++c) {
    // Sample i of the loop played over and over.
    auto at = [&](size_t i) { return double(p.samples[(i % frames) * size_t(ch) + size_t(c)]); };
    auto rms = [&](size_t from) {
      double e = 0;
      for (size_t i = 0; i < win; ++i) e += at(from + i) * at(from + i);
      return std::sqrt(e / double(win)) + 1e-4;
    };
    auto change = [&](size_t point) {  // level after the point over level before it, >= 1
      double before = rms(point + frames - win), after = rms(point);
      return std::max(before / after, after / before);
    };
    double own = 0;
    for (size_t point = win; point + 2 * win < frames; point += win / 2) own = std::max(own, change(point));
    EXPECT_LE(change(0), own * 1.1) << "channel " << c;

    double biggest = 0, local = 0;
    for (size_t i = 1; i < frames; ++i) biggest = std::max(biggest, std::fabs(at(i) - at(i - 1)));
    for (size_t i = frames - win; i < frames + win; ++i) local = std::max(local, std::fabs(at(i + 1) - at(i)) * (i + 1 == frames ? 0 : 1));
    double jump = std::fabs(at(frames) - at(frames - 1));
    EXPECT_LE(jump, std::max(2.0 * local, 0.25 * biggest)) << "channel " << c;
  }
}

// The mixer adds its channels sample by sample at their volumes. At full volume any effect
// over any music must stay below full scale whatever their alignment: each channel's
// highest sample of the one plus the highest of the other (and the lowest plus the lowest)
// bounds every sum. Level 1's crossfade keeps the volumes of its two pieces adding up to
// 100 %, so it never rises above the louder one alone.
TEST(Mix, AnyEffectOverAnyMusicStaysBelowFullScale) {
  struct Extremes {
    int n;
    std::vector<float> high, low;  // per channel
  };
  std::vector<Extremes> music, effects;
  for (const SoundCase& k : kSounds) {
    const Pcm& p = sound(k.n);
    ASSERT_TRUE(p.ok) << "sound " << k.n;
    Extremes e{k.n, std::vector<float>(size_t(p.channels), 0.f), std::vector<float>(size_t(p.channels), 0.f)};
    for (size_t i = 0; i < p.samples.size(); ++i) {
      const size_t c = i % size_t(p.channels);
      e.high[c] = std::max(e.high[c], p.samples[i]);
      e.low[c] = std::min(e.low[c], p.samples[i]);
    }
    (k.music ? music : effects).push_back(std::move(e));
  }
  const float highest = 32767 / kFullScale, lowest = -1.0f;
  for (const Extremes& m : music)
    for (const Extremes& e : effects) {
      ASSERT_EQ(m.high.size(), e.high.size());
      for (size_t c = 0; c < m.high.size(); ++c) {
        EXPECT_LT(m.high[c] + e.high[c], highest) << "sound " << e.n << " over " << m.n << ", channel " << c;
        EXPECT_GT(m.low[c] + e.low[c], lowest) << "sound " << e.n << " over " << m.n << ", channel " << c;
      }
    }
}

std::string case_name(const ::testing::TestParamInfo<SoundCase>& info) {
  return "sound_" + std::to_string(info.param.n);
}
INSTANTIATE_TEST_SUITE_P(Everything, Sounds, ::testing::ValuesIn(kSounds), case_name);
INSTANTIATE_TEST_SUITE_P(Looped, Music, ::testing::ValuesIn(music()), case_name);

}  // namespace
