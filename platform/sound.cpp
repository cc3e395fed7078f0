// Sounds: Ogg Vorbis decoding from the file's bytes in memory, the numbered sound table,
// and the operations (played by the live driver, recorded by the scripted one).
#include <vorbis/vorbisfile.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <future>
#include <system_error>

#include "platform/internal.h"

namespace plat {

std::vector<std::string> sound_log;
std::atomic<int> streams_started{0};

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

// Samples in the machine's byte order, as the mixer takes them.
constexpr int kHostBigEndian = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0;

// An Ogg Vorbis file image in memory, read as 16-bit interleaved samples: what both the
// whole decode and the stream of a long sound read, with the same rule for where the
// samples end.
struct OggReader {
  MemoryFile file{nullptr, 0};
  OggVorbis_File vf{};
  bool opened = false;
  int rate = 0, channels = 0;

  OggReader() = default;
  OggReader(const OggReader&) = delete;   // vf reads from `file`, by its address
  OggReader& operator=(const OggReader&) = delete;
  ~OggReader() {
    if (opened) ov_clear(&vf);
  }
  // False when the bytes are no readable Ogg Vorbis stream.
  bool open(const std::vector<uint8_t>& bytes) {
    file = MemoryFile{&bytes, 0};
    if (ov_open_callbacks(&file, &vf, nullptr, 0, kCallbacks) != 0) return false;
    opened = true;
    const vorbis_info* vi = ov_info(&vf, -1);
    if (!vi || vi->channels <= 0 || vi->rate <= 0) return false;
    rate = static_cast<int>(vi->rate);
    channels = vi->channels;
    return true;
  }
  // Up to len bytes of the next samples (whole sample frames, so len must hold one), or
  // 0: at the end, at damage it cannot read past, or where a chained stream of another
  // layout begins (only the first is kept).
  size_t read(uint8_t* out, size_t len) {
    const int want = static_cast<int>(std::min<size_t>(len, 1 << 20));
    for (;;) {
      int section = 0;
      const long n = ov_read(&vf, reinterpret_cast<char*>(out), want, kHostBigEndian, 2, 1, &section);
      if (n == OV_HOLE) continue;   // a gap in the data: keep going
      if (n <= 0) return 0;
      const vorbis_info* now = ov_info(&vf, section);
      return now && now->channels == channels ? static_cast<size_t>(n) : 0;
    }
  }
};

// Sounds this long or longer are kept compressed and decoded as they play (the music);
// shorter ones (the effects) are decoded whole at load.
constexpr int kStreamedFromSeconds = 5;

// A live sound that is decoded whole decodes on a thread of its own (several load at
// once); everything that needs its samples waits for `decoded` first, which orders the
// decoder's writes before the reads. A long sound is not decoded at load at all: each
// start plays it through an OggStream (see start_stream). The scripted driver never
// decodes.
struct Sound {
  Pcm pcm;                          // as decoded; the chunk's buffer when no conversion is needed
  std::unique_ptr<uint8_t[]> mixed; // converted to the mixer's format (when it differs)
  Mix_Chunk* chunk = nullptr;
  std::shared_future<void> decoded; // valid while (or after) the decoder runs
  std::shared_ptr<const std::vector<uint8_t>> streamed;   // the file image of a long sound
  int streamed_seconds = 0;         // its length, rounded up
  void wait() const {
    if (decoded.valid()) decoded.wait();
  }
  ~Sound() {
    wait();                              // the decoder writes into this sound
    if (chunk) live_free_chunk(chunk);   // the chunk does not own its buffer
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
  // Stop the channel before its chunk goes away. A long sound's channel plays its own
  // stream (which shares the file image) over a carrier that is no sound's, so it may go
  // quiet along the halt ramp instead of being cut: a level's end releases its music in
  // the frame that halts it. A sound loaded anew plays at full volume, whatever volume
  // the channel's earlier sound was left at.
  if (mode == Mode::Live) {
    const SoundPtr current = find_sound(n);
    if (current && current->streamed) live_sound_halt(n);
    else live_sound_release_channel(n);
    if (s) live_sound_volume(n, 100);
  }
  SoundPtr old;
  {
    std::lock_guard<std::mutex> lock(sound_mutex);
    old = std::move(sounds[n]);
    sounds[n] = std::move(s);
  }
}

// Hands decoded PCM to the mixer, converted to its format once, at load. When the
// formats agree the decoded samples are the chunk's buffer as they are.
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
  if (!cvt.needed) {
    s.chunk = live_make_chunk(reinterpret_cast<uint8_t*>(s.pcm.samples.data()),
                              static_cast<uint32_t>(in_bytes));
    return s.chunk != nullptr;
  }
  cvt.len = static_cast<int>(in_bytes);
  // Only the first in_bytes are read before the converter writes them: no zero fill.
  s.mixed.reset(new uint8_t[in_bytes * static_cast<size_t>(cvt.len_mult)]);
  std::memcpy(s.mixed.get(), s.pcm.samples.data(), in_bytes);
  s.pcm.samples.clear();
  s.pcm.samples.shrink_to_fit();
  cvt.buf = s.mixed.get();
  if (SDL_ConvertAudio(&cvt) < 0) return false;
  s.chunk = live_make_chunk(s.mixed.get(), static_cast<uint32_t>(cvt.len_cvt));
  return s.chunk != nullptr;
}

// The sample frames the stream says it holds: the granule position of its last page
// (a hint for the buffer's size only; 0 when none is found).
uint64_t last_granule(const std::vector<uint8_t>& bytes) {
  constexpr size_t kHeader = 27, kLook = 65536;
  if (bytes.size() < kHeader) return 0;
  const size_t stop = bytes.size() > kHeader + kLook ? bytes.size() - kHeader - kLook : 0;
  for (size_t i = bytes.size() - kHeader;; --i) {
    if (bytes[i] == 'O' && bytes[i + 1] == 'g' && bytes[i + 2] == 'g' && bytes[i + 3] == 'S' &&
        bytes[i + 4] == 0) {
      uint64_t g = 0;
      for (size_t k = 8; k-- > 0;) g = g << 8 | bytes[i + 6 + k];
      return g == ~uint64_t{0} ? 0 : g;
    }
    if (i == stop) return 0;
  }
}

// A long sound plays on its channel as an effect over a carrier of silence: the effect
// writes the stream's samples over the carrier's. The mixer applies the channel's volume
// after the effect, as for any sound. A carrier that does not loop lasts the sound's
// length, rounded up to whole seconds, and then ends like any sound. The channel's end
// (a halted one ends after its ramp) or a new start on it ends the effect and frees its
// stream; a sound's channel is stopped at once before the sound is freed.
void stream_effect(int, void* out, int len, void* arg) {
  static_cast<OggStream*>(arg)->read(static_cast<uint8_t*>(out), static_cast<size_t>(len));
}

void stream_done(int, void* arg) { delete static_cast<OggStream*>(arg); }

// Starts long sound n from its beginning; false when the mixer cannot.
bool start_stream(int n, const Sound& s, bool looped) {
  // A second of silence in the mixer's format, made once.
  static const std::vector<uint8_t> silence = [] {
    int rate = 0, channels = 0;
    uint16_t format = 0;
    live_audio_spec(rate, channels, format);
    return std::vector<uint8_t>(static_cast<size_t>(std::max(rate, 1)) * std::max(channels, 1) *
                                    (SDL_AUDIO_BITSIZE(format) / 8), 0);
  }();
  static Mix_Chunk* carrier = live_make_chunk(const_cast<uint8_t*>(silence.data()),
                                              static_cast<uint32_t>(silence.size()));
  if (!carrier || n < 0 || n >= kMaxSounds) return false;
  // The stream belongs to the channel from here: stream_done frees it.
  if (!live_sound_start(n, carrier, looped ? -1 : std::max(s.streamed_seconds - 1, 0), stream_effect,
                        stream_done, new OggStream(s.streamed, looped)))
    return false;
  ++streams_started;
  return true;
}

// The effective percent: above 100 counts as 100, 0 or below is silence.
int clamp_percent(int percent) { return std::clamp(percent, 0, 100); }
}  // namespace

struct OggStream::Decoder : OggReader {
  bool produced = false;   // samples since it was opened
};

OggStream::OggStream(std::shared_ptr<const std::vector<uint8_t>> bytes, bool looped)
    : bytes_(std::move(bytes)), looped_(looped) {
  open();
}

OggStream::~OggStream() = default;

bool OggStream::open() {
  decoder_.reset();
  if (!bytes_) return false;
  auto d = std::make_unique<Decoder>();
  if (!d->open(*bytes_)) return false;
  decoder_ = std::move(d);
  return true;
}

void OggStream::read(uint8_t* out, size_t len) {
  size_t done = 0;
  while (decoder_ && len - done >= static_cast<size_t>(2 * decoder_->channels)) {
    if (const size_t n = decoder_->read(out + done, len - done)) {
      done += n;
      decoder_->produced = true;
      continue;
    }
    // Where decode_ogg's samples end. A stream that gave nothing since it opened stays
    // silent.
    if (!looped_ || !decoder_->produced) decoder_.reset();
    else open();
  }
  std::memset(out + done, 0, len - done);
}

bool decode_ogg(const std::vector<uint8_t>& bytes, Pcm& out) {
  out = Pcm{};
  OggReader reader;
  if (!reader.open(bytes)) return false;
  out.rate = reader.rate;
  out.channels = reader.channels;
  // Room for the whole stream at once when its length is known (bounded, since the
  // number comes from the file: at most 64 samples per byte of the file).
  const uint64_t frames = last_granule(bytes);
  const uint64_t hint = std::min<uint64_t>(frames * static_cast<uint64_t>(out.channels),
                                           uint64_t{bytes.size()} * 64);
  out.samples.reserve(static_cast<size_t>(hint));
  uint8_t buf[65536];
  while (const size_t n = reader.read(buf, sizeof buf)) {
    const int16_t* got = reinterpret_cast<const int16_t*>(buf);
    out.samples.insert(out.samples.end(), got, got + n / 2);
  }
  return true;
}

bool probe_ogg(const std::vector<uint8_t>& bytes, int* rate, int* channels, uint64_t* frames) {
  MemoryFile mf{&bytes, 0};
  OggVorbis_File vf;
  if (ov_test_callbacks(&mf, &vf, nullptr, 0, kCallbacks) != 0) return false;
  bool ok = ov_test_open(&vf) == 0;
  if (ok) {
    // The same test as decode_ogg's, which may then run later on another thread.
    vorbis_info* vi = ov_info(&vf, -1);
    ok = vi && vi->channels > 0 && vi->rate > 0;
    if (ok && rate) *rate = static_cast<int>(vi->rate);
    if (ok && channels) *channels = vi->channels;
  }
  if (ok && frames) *frames = last_granule(bytes);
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
  end_if_requested();
  if (n < 0 || n >= kMaxSounds) return 0;
  auto bytes = std::make_shared<std::vector<uint8_t>>();
  auto s = std::make_shared<Sound>();
  // probe_ogg accepts exactly the streams decode_ogg opens, so the answer is known
  // before the samples are.
  int rate = 0, channels = 0;
  uint64_t frames = 0;
  bool ok = read_whole_file(path, *bytes) && probe_ogg(*bytes, &rate, &channels, &frames);
  if (ok && mode == Mode::Live) {
    int mix_rate = 0, mix_channels = 0;
    uint16_t mix_format = 0;
    live_audio_spec(mix_rate, mix_channels, mix_format);
    const bool mixer_format =
        rate == mix_rate && channels == mix_channels && mix_format == AUDIO_S16SYS;
    if (mixer_format && frames >= static_cast<uint64_t>(kStreamedFromSeconds) * rate) {
      s->streamed = bytes;
      s->streamed_seconds = static_cast<int>((frames + rate - 1) / static_cast<uint64_t>(rate));
    } else {
      Sound* sound = s.get();   // the sound outlives the decoder: ~Sound waits for it
      auto decode = [sound, bytes] {
        // A stream that decodes to nothing, or a mixer that cannot take it, stays silent.
        if (decode_ogg(*bytes, sound->pcm) && live_audio_open()) convert_for_mixer(*sound);
      };
      try {
        s->decoded = std::async(std::launch::async, decode).share();
      } catch (const std::system_error&) {
        decode();   // no thread to be had: decode here
      }
    }
  }
  store_sound(n, ok ? std::move(s) : nullptr);
  return ok ? 1 : 0;
}

void start_sound(int n, int looped) {
  record_sound_op("start " + std::to_string(n) + (looped ? " loop" : " once"));
  if (mode != Mode::Live) return;
  SoundPtr s = find_sound(n);
  if (!s) return;
  if (s->streamed) {
    start_stream(n, *s, looped != 0);
    return;
  }
  s->wait();
  if (s->chunk) live_sound_start(n, s->chunk, looped ? -1 : 0);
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

