// What the platform's parts share among themselves. Nothing outside platform/ (and its
// tests) includes this.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/display_connection.h"
#include "platform/driver.h"
#include "platform/platform.h"
#include "platform/process_end.h"

struct Mix_Chunk;
struct SDL_Window;
struct SDL_Renderer;

namespace plat {

constexpr int kScreenW = 800;
constexpr int kScreenH = 600;

enum class Mode { None, Live, Scripted };
extern Mode mode;

// Thrown on the main thread of a scripted run to end it (the game called end_process,
// the frame limit was reached or the test's callback stopped the run). Caught by
// run_scripted only; game code has no handlers.
struct RunEnded {
  bool by_program;
};
// Thrown on a worker thread that called end_process; caught by the thread's wrapper,
// so the thread ends without running another line of the procedure.
struct WorkerStop {};

bool on_main_thread();
void set_main_thread();
// True inside a procedure started by start_worker_thread (a level's loader), also when a
// scripted run without real threads runs it on the main thread.
bool in_worker_procedure();
// Set by a worker thread's end_process or a termination signal; the main thread ends at
// its next present_frame, or at the start-up's next live operation (end_if_requested).
extern std::atomic<bool> end_requested;

// ---- Colours and the back buffer ---------------------------------------------------
// Pixels are 0x00RRGGBB.
inline uint32_t colour_to_pixel(Colour c) {
  uint32_t u = static_cast<uint32_t>(c);
  return ((u & 0xFFu) << 16) | (u & 0xFF00u) | ((u >> 16) & 0xFFu);
}
// The back buffer, its waiting draws done, to draw on. Two buffers take turns as the back
// buffer (the picture last shown is kept in the other, see draw.cpp), so its address
// changes from one frame to the next: fetch it for each use.
uint32_t* back_buffer();
// The same, only to read (the drivers' present, screenshots, tests): reading the picture
// just shown leaves it where it is, where a draw would first copy it aside.
const uint32_t* back_buffer_pixels();
// Called by present_frame once the drivers have shown the back buffer: from here on it is
// the picture shown, kept until the next present_frame.
void picture_presented();
// Rows of eight pixels at a time where the processor has AVX2 (the tests switch them off
// to check the four-pixel ones too); the results are the same.
extern bool wide_rows;
// Set by the live driver while its window is minimised or hidden: the drawing
// operations then draw nothing (every screen's frame begins with fill_screen, and
// nothing of a frame drawn unseen is ever shown).
extern bool frames_unseen;

// ---- Pictures ------------------------------------------------------------------------
// Which pictures share memory: those loaded outside a level's loader stay for the whole
// run; a loader's pictures go at the level's end, or when the next load replaces them.
enum class PixelPool : uint8_t { whole_run, level };
// Memory for picture pixels (see pixel_memory.cpp); any thread.
void* allocate_pixel_memory(size_t bytes, PixelPool pool);
void free_pixel_memory(void* p, size_t bytes);

// The allocators of pixel memory: a resize leaves new elements uninitialised (pixels are
// written straight over their memory, so filling it with zeros first would only cost
// time). Pictures come from allocate_pixel_memory; memory touched a little at a time
// during play comes from the heap (a new huge page is no quick thing to touch either).
template <class T, bool kPictureMemory>
struct UninitialisedAllocator {
  using value_type = T;
  // The pool goes with the pixels wherever the vector goes.
  using propagate_on_container_copy_assignment = std::true_type;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;
  template <class U>
  struct rebind {
    using other = UninitialisedAllocator<U, kPictureMemory>;
  };
  PixelPool pool = PixelPool::whole_run;   // picture memory only
  UninitialisedAllocator() = default;
  explicit UninitialisedAllocator(PixelPool of) noexcept : pool(of) {}
  template <class U>
  UninitialisedAllocator(const UninitialisedAllocator<U, kPictureMemory>& other) noexcept
      : pool(other.pool) {}
  T* allocate(size_t n) {
    return static_cast<T*>(kPictureMemory ? allocate_pixel_memory(n * sizeof(T), pool)
                                          : ::operator new(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) noexcept {
    if (kPictureMemory) free_pixel_memory(p, n * sizeof(T));
    else ::operator delete(p);
  }
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <class U>
  bool operator==(const UninitialisedAllocator<U, kPictureMemory>& other) const noexcept {
    return pool == other.pool;
  }
};
using Pixels = std::vector<uint32_t, UninitialisedAllocator<uint32_t, true>>;
using HeapPixels = std::vector<uint32_t, UninitialisedAllocator<uint32_t, false>>;

// Per row, the columns [first, end) that hold every non-key pixel of that row (first ==
// end for a row of key pixels only), for one key colour.
struct RowSpans {
  uint32_t key = 0;
  std::vector<std::pair<int, int>> rows;
};
// A picture as it looks under a full-screen overlay of one colour at one opacity, each
// row made when a draw first needs it.
struct UnderOverlay {
  uint32_t colour = 0, opacity = 0;
  HeapPixels px;                // w*h; row y is valid once ready[y] is set
  std::vector<uint8_t> ready;
};
struct Picture {
  Picture() = default;
  explicit Picture(PixelPool pool) : px(Pixels::allocator_type(pool)) {}
  int w = 0, h = 0;
  Pixels px;   // w*h, 0x00RRGGBB, row by row, once decoded; read through pixels()
  // In a run a picture keeps its checked PNG file here and decodes it into px when it is
  // first needed: a loader's pictures together before its level begins, the start-up's
  // when first drawn (start-up loads many more than its first screens draw). A loader's
  // picture lets go of its file once decoded; one that stays for the whole run keeps it,
  // so that its pixels may be let go of and decoded again (release_pixels).
  // Only decode(), pixels() and release_pixels() touch these, under unpack_mutex.
  std::shared_ptr<const std::vector<uint8_t>> packed;
  std::mutex unpack_mutex;
  std::atomic<bool> unpacked{false};
  std::atomic<uint32_t> releases{0};   // release_pixels calls so far; changed under the lock
  // Decodes the pixels unless they are decoded; any thread.
  void decode();
  // The same for a decode asked for ahead, given the count of releases seen then: left
  // out when the pixels were let go of since (a picture let go of is wanted no more).
  void decode_unless_released_since(uint32_t releases_seen);
  // The w*h pixels, decoded first when they are not. They stay as they are until the
  // drawing thread lets them go, so of a picture that keeps its file only the drawing
  // thread reads them; other threads only decode() it.
  const uint32_t* pixels();
  // Frees the decoded pixels of a picture that keeps its file; the next decode gives the
  // same pixels again. The drawing thread's, with no draw of the picture waiting.
  void release_pixels();
  bool texture = false;
  std::atomic<uint32_t> key{0};
  std::atomic<bool> alpha_sprite{false};
  std::atomic<int> alpha_w{0}, alpha_h{0};
  // Built by the first alpha draw after the key changes; guarded by spans_mutex.
  std::mutex spans_mutex;
  std::shared_ptr<const RowSpans> spans;
  // Found with the pixels, read after pixels(): whether every pixel has one colour, which.
  bool one_colour = false;
  uint32_t colour = 0;
  // Kept by the drawing code on the drawing thread only (see draw.cpp).
  std::unique_ptr<UnderOverlay> under_overlay;
};
using PicturePtr = std::shared_ptr<Picture>;
constexpr int kMaxPictures = 4096;
// A counted reference to picture n (nullptr when none), for any thread.
PicturePtr find_picture(int n);
void store_picture(int n, PicturePtr p);
void clear_pictures();
// Frees pictures that other threads replaced while the drawing thread may still have
// been drawing them. The main thread calls it at every present_frame.
void free_replaced_pictures();

// Decoded image: width, height and 0x00RRGGBB pixels. False on any fault.
bool decode_png(const std::vector<uint8_t>& bytes, int& w, int& h, std::vector<uint32_t>& px);
bool decode_png(const std::vector<uint8_t>& bytes, int& w, int& h, Pixels& px);
// Checks a PNG file without decoding it: the signature, a sound header (its size into w
// and h), every chunk whole with its checksum, image data and the end chunk. A file
// that passes and still fails to decode is, when its pixels are first needed, black.
bool probe_png(const std::vector<uint8_t>& bytes, int& w, int& h);
bool encode_png(const std::string& path, int w, int h, const uint32_t* px);

// ---- Text ---------------------------------------------------------------------------
void reset_text();
std::string latin1_to_utf8(const std::string& s);
// Glyph renders made so far (each cache miss counts once).
extern std::atomic<int64_t> glyph_renders;
// The rendered texts kept take at most twice this (see text.cpp); the bytes they take now.
constexpr size_t kTextCacheBytes = size_t{512} << 10;
size_t text_cache_bytes();

// ---- Input ----------------------------------------------------------------------------
struct InputState {
  bool keys[256] = {};
  int mouse_x = 0, mouse_y = 0;
  bool button = false;
};
// The state the next polls take (scripted: set by the script; live: by the events).
extern InputState pending_input;
void reset_input();
// The scan code for a key name of the script ("Escape", "LCtrl", ...); 0 if unknown.
int key_from_name(const std::string& name);

// ---- Sound ---------------------------------------------------------------------------
struct Pcm {
  int rate = 0;
  int channels = 0;
  std::vector<int16_t> samples;   // interleaved
};
// Decodes a whole Ogg Vorbis file image. False when it is no readable Ogg Vorbis stream;
// a stream damaged further in keeps what decoded up to the damage.
bool decode_ogg(const std::vector<uint8_t>& bytes, Pcm& out);
// Only checks that the bytes start a readable Ogg Vorbis stream (and tells its rate and
// channels, and the sample frames it says it holds: 0 when it says nothing).
bool probe_ogg(const std::vector<uint8_t>& bytes, int* rate = nullptr, int* channels = nullptr,
               uint64_t* frames = nullptr);
// An Ogg Vorbis file image played as it decodes, for the long sounds (music), which are
// kept compressed: its samples are exactly decode_ogg's, in order (16-bit, interleaved,
// in the machine's byte order), followed by the first ones again when it loops, or by
// silence when it does not.
class OggStream {
 public:
  OggStream(std::shared_ptr<const std::vector<uint8_t>> bytes, bool looped);
  ~OggStream();
  OggStream(const OggStream&) = delete;
  OggStream& operator=(const OggStream&) = delete;
  // Fills len bytes of out with the next samples.
  void read(uint8_t* out, size_t len);

 private:
  struct Decoder;
  bool open();
  std::shared_ptr<const std::vector<uint8_t>> bytes_;
  bool looped_;
  std::unique_ptr<Decoder> decoder_;   // null after the end of a sound that does not loop
};
// Sounds played by an OggStream since the process began (see load_sound_file).
extern std::atomic<int> streams_started;
// Linear amplitude factor for a volume percent.
double volume_factor(int percent);
void record_sound_op(const std::string& op);
void reset_sounds();
extern std::vector<std::string> sound_log;   // guarded by sound_log_mutex
extern std::mutex sound_log_mutex;

// ---- Files -----------------------------------------------------------------------------
// Maps a game path (backslashes) to a host path; relative paths are taken from the
// working folder.
std::string host_path(const std::string& game_path);
bool read_whole_file(const std::string& game_path, std::vector<uint8_t>& out);
void close_all_files();
extern std::string working_dir;    // scripted: the data folder; live: "" (current folder)
extern std::string appdata_dir;    // scripted: the configured folder ("" = as live)

// ---- Threads -------------------------------------------------------------------------
void join_workers();

// ---- Random --------------------------------------------------------------------------
void seed_random(uint64_t seed);

// ---- Trace ---------------------------------------------------------------------------
std::string trace_line(int64_t frame, const std::vector<std::string>& fields,
                       const std::vector<std::string>& sounds);
void reset_trace_screen();

// ---- Live driver -----------------------------------------------------------------------
int live_init_graphics();
int live_init_audio();
int live_open_display(const std::string& title);
void live_present();
void live_show_error_box(const std::string& title, const std::string& text);
void live_release_all();
void live_poll_keyboard(bool* keys);
void live_poll_mouse(int& x, int& y, bool& button);
// Sound playback (channel per number). Any thread may call these; once the end path has
// closed the mixer they do nothing.
// Plays chunk on channel n from its beginning, loops more times after the first (-1:
// until halted), with effect (when given) run on what the channel plays until the
// channel ends. done (when given) is called with arg once in any case: when the channel
// ends, or before this returns false because it does not play.
bool live_sound_start(int n, Mix_Chunk* chunk, int loops,
                      void (*effect)(int, void*, int, void*) = nullptr,
                      void (*done)(int, void*) = nullptr, void* arg = nullptr);
// Stops channel n along a ramp of a few milliseconds (see live.cpp).
void live_sound_halt(int n);
void live_sound_volume(int n, int percent);
// Stops channel n at once, before its chunk goes away.
void live_sound_release_channel(int n);
// A chunk over samples in the mixer's format (which it does not own); nullptr when the
// mixer is closed.
Mix_Chunk* live_make_chunk(uint8_t* samples, uint32_t bytes);
void live_free_chunk(Mix_Chunk* chunk);
bool live_audio_open();
void live_audio_spec(int& rate, int& channels, uint16_t& format);

// How the live window shows the picture (present.cpp).
enum class PresentPath {
  Renderer,        // SDL's renderer stretches it (a graphics card's, or any other)
  WindowSurface,   // scaled on the main thread into the window's framebuffer
};
// What SDL says of the renderer it made: its name and software flag, and for OpenGL the
// driver's GL_RENDERER text ("" when it could not be read).
struct RendererDescription {
  std::string name;
  bool software_flag = false;
  std::string gl_renderer;
};
// True when a GL_RENDERER text names a rasteriser that runs on the processor.
bool names_software_rasteriser(std::string_view gl_renderer);
// A renderer that draws with the processor anyway is replaced by the window's framebuffer;
// every other stays.
PresentPath choose_present_path(const RendererDescription& renderer);
// Where the 800 x 600 picture stands in a window of w x h pixels: as large as it fits with
// its 4:3 shape, centred, black bars on the rest.
struct Box {
  int x = 0, y = 0, w = 0, h = 0;
};
Box letterbox(int w, int h);
// The renderer the live window gets first (a graphics card's, with vsync, else SDL's own).
SDL_Renderer* create_renderer(SDL_Window* window);
RendererDescription describe_renderer(SDL_Renderer* renderer);
// Which way a window of this display would show its picture is asked in a child process
// started before the display is first used (see present.cpp). The child's question:
// makes a hidden window and a renderer and answers with send_present_answer.
void ask_display(int answer_fd);
void send_present_answer(int answer_fd, PresentPath path);
// How long the question may take, counted from the child's start.
constexpr std::chrono::milliseconds kPresentProbeWait{3000};
// The child's work, the signal that ends a child that has not answered in time, and the
// folder of the kernel's graphics devices, whose render nodes tell the way when the child
// does not (the tests give other ones).
struct PresentProbe {
  void (*ask)(int answer_fd) = ask_display;
  int end_signal = SIGKILL;
  std::string device_folder = "/dev/dri";
};
// Starts the child (once; a second call before present_path does nothing) and answers its
// process id (-1 when none could be made).
pid_t start_present_probe(const PresentProbe& probe = {});
// The child's answer, awaited at most until kPresentProbeWait after its start, or until
// end_requested is set; without one, the graphics card's renderer when the kernel has a
// render node and the window's framebuffer when not. Never waits for the child's end.
PresentPath present_path();
// The window-framebuffer path: opening it (false when the window has no framebuffer),
// painting the window black, telling it that the window's pixels were lost, and showing
// a picture.
bool window_surface_open(SDL_Window* window);
void window_surface_clear(SDL_Window* window);
void window_surface_stale();
void window_surface_present(SDL_Window* window, const uint32_t* pixels);

// ---- Scripted driver --------------------------------------------------------------------
void scripted_present();
void scripted_error_box(const std::string& title, const std::string& text);
void scripted_open_display(const std::string& title);
extern int frame_cap;
extern driver::ScriptedConfig* scripted_config;

}  // namespace plat
