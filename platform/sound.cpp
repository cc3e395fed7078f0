// Sounds: Ogg Vorbis decoding from the file's bytes in memory, the numbered sound table,
// and the operations (played by the live driver, recorded by the scripted one).
#include <vorbis/vorbisfile.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/internal.h"

namespace plat {

std::vector<std::string> sound_log;

namespace {
struct MemoryFile {
  const std::vector<uint8_t>* bytes;
  size_t pos;
};

size_t mem_read(void* out, size_t size, size_t count, void* source) {
  auto* m = static_cast<MemoryFile*>(source);
  if (size == 0) return 0;
  size_t want = size * count;
  size_t left = m->bytes->size() - m->pos;
  size_t n = std::min(want, left) / size * size;
  if (n == 0) return 0;
  std::memcpy(out, m->bytes->data() + m->pos, n);
  m->pos += n;
  return n / size;
}

// Read as a stream (no seeking): a file cut short still plays up to the cut.
const ov_callbacks kCallbacks = {mem_read, nullptr, nullptr, nullptr};

struct Sound {
  Pcm pcm;                       // as decoded (the scripted driver keeps it empty)
  std::vector<uint8_t> mixed;    // converted to the mixer's format (live)
  Mix_Chunk* chunk = nullptr;
  ~Sound() {
    if (chunk) Mix_FreeChunk(chunk);   // the chunk does not own `mixed`
  }
};
using SoundPtr = std::shared_ptr<Sound>;
constexpr int kMaxSounds = 256;   // one mixer channel per sound number

std::mutex sound_mutex;
std::array<SoundPtr, kMaxSounds> sounds;

SoundPtr find_sound(int n) {
  if (n < 0 || n >= kMaxSounds) return nullptr;
  std::lock_guard<std::mutex> lock(sound_mutex);
  return sounds[n];
}

void store_sound(int n, SoundPtr s) {
  if (n < 0 || n >= kMaxSounds) return;
  // Stop the channel before its chunk goes away.
  if (mode == Mode::Live) live_sound_release_channel(n);
  SoundPtr old;
  {
    std::lock_guard<std::mutex> lock(sound_mutex);
    old = std::move(sounds[n]);
    sounds[n] = std::move(s);
  }
}

// Converts decoded PCM to the mixer's format once, at load.
bool convert_for_mixer(Sound& s) {
  int rate = 0, channels = 0;
  uint16_t format = 0;
  live_audio_spec(rate, channels, format);
  if (rate <= 0 || s.pcm.channels <= 0 || s.pcm.rate <= 0) return false;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(s.pcm.channels), s.pcm.rate, format,
                        static_cast<Uint8>(channels), rate) < 0)
    return false;
  const size_t in_bytes = s.pcm.samples.size() * sizeof(int16_t);
  if (in_bytes == 0) return false;
  cvt.len = static_cast<int>(in_bytes);
  s.mixed.assign(in_bytes * static_cast<size_t>(cvt.len_mult), 0);
  std::memcpy(s.mixed.data(), s.pcm.samples.data(), in_bytes);
  cvt.buf = s.mixed.data();
  if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) return false;
  s.mixed.resize(static_cast<size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
  s.pcm.samples.clear();
  s.pcm.samples.shrink_to_fit();
  s.chunk = Mix_QuickLoad_RAW(s.mixed.data(), static_cast<Uint32>(s.mixed.size()));
  return s.chunk != nullptr;
}

// The effective percent: above 100 counts as 100, 0 or below is silence.
int clamp_percent(int percent) { return std::clamp(percent, 0, 100); }
}  // namespace

bool decode_ogg(const std::vector<uint8_t>& bytes, Pcm& out) {
  out = Pcm{};
  MemoryFile mf{&bytes, 0};
  OggVorbis_File vf;
  if (ov_open_callbacks(&mf, &vf, nullptr, 0, kCallbacks) != 0) return false;
  vorbis_info* vi = ov_info(&vf, -1);
  if (!vi || vi->channels <= 0 || vi->rate <= 0) {
    ov_clear(&vf);
    return false;
  }
  out.rate = static_cast<int>(vi->rate);
  out.channels = vi->channels;
  char buf[16384];
  int section = 0;
  for (;;) {
    long n = ov_read(&vf, buf, sizeof buf, 0 /*little endian*/, 2, 1, &section);
    if (n == OV_HOLE) continue;    // a gap in the data: keep going
    if (n <= 0) break;             // the end, or damage we cannot read past
    vorbis_info* now = ov_info(&vf, section);
    if (!now || now->channels != out.channels) break;   // chained streams: keep the first
    size_t old = out.samples.size();
    out.samples.resize(old + static_cast<size_t>(n) / 2);
    std::memcpy(out.samples.data() + old, buf, static_cast<size_t>(n) / 2 * 2);
  }
  ov_clear(&vf);
  return true;
}

bool probe_ogg(const std::vector<uint8_t>& bytes) {
  MemoryFile mf{&bytes, 0};
  OggVorbis_File vf;
  if (ov_test_callbacks(&mf, &vf, nullptr, 0, kCallbacks) != 0) return false;
  bool ok = ov_test_open(&vf) == 0;
  ov_clear(&vf);
  return ok;
}

double volume_factor(int percent) { return clamp_percent(percent) / 100.0; }

std::mutex sound_log_mutex;

void record_sound_op(const std::string& op) {
  if (mode != Mode::Scripted) return;
  std::lock_guard<std::mutex> lock(sound_log_mutex);
  sound_log.push_back(op);
}

void reset_sounds() {
  std::array<SoundPtr, kMaxSounds> old;
  {
    std::lock_guard<std::mutex> lock(sound_mutex);
    old.swap(sounds);
  }
  std::lock_guard<std::mutex> lock(sound_log_mutex);
  sound_log.clear();
}

}  // namespace plat

using namespace plat;

int load_sound_file(int n, const Text& path) {
  if (n < 0 || n >= kMaxSounds) return 0;
  std::vector<uint8_t> bytes;
  auto s = std::make_shared<Sound>();
  bool ok = read_whole_file(path, bytes);
  if (ok) {
    if (mode == Mode::Live) {
      ok = decode_ogg(bytes, s->pcm);
      // A stream that decodes to nothing, or a mixer that cannot take it, stays silent.
      if (ok && live_audio_open()) convert_for_mixer(*s);
    } else {
      ok = probe_ogg(bytes);   // recorded, never played: no need for the samples
    }
  }
  store_sound(n, ok ? std::move(s) : nullptr);
  return ok ? 1 : 0;
}

void start_sound(int n, int looped) {
  record_sound_op("start " + std::to_string(n) + (looped ? " loop" : " once"));
  if (mode != Mode::Live) return;
  SoundPtr s = find_sound(n);
  if (s && s->chunk) live_sound_start(n, s->chunk, looped);
}

void start_sound_once(int n) { start_sound(n, 0); }

void halt_sound(int n) {
  record_sound_op("halt " + std::to_string(n));
  if (mode == Mode::Live && n >= 0 && n < kMaxSounds) live_sound_halt(n);
}

void set_sound_volume_percent(int n, int percent) {
  record_sound_op("volume " + std::to_string(n) + " " + std::to_string(clamp_percent(percent)));
  if (mode == Mode::Live && n >= 0 && n < kMaxSounds) live_sound_volume(n, clamp_percent(percent));
}

void release_sound(int n) {
  record_sound_op("release " + std::to_string(n));
  store_sound(n, nullptr);
}

int sound_loaded(int n) { return find_sound(n) ? 1 : 0; }

