// Memory for pictures: blocks of 2 MB that the kernel may back with huge pages.
//
// A level's pictures are tens of megabytes of memory touched for the first time while
// they are decoded, and the copies made for the darkness are new memory touched during
// play. Touched page by page that is one fault per 4 kB, which on some machines (virtual
// ones above all) costs tens of microseconds each; in huge pages it is one fault per
// 2 MB. Pictures below half a block share blocks, bump-allocated; a block is given back
// when the last picture in it is freed and no new one can go into it. Larger pictures
// get blocks of their own. The pictures that stay for the whole run and a level's
// pictures fill blocks of their own kind: one picture that stays, decoded while a level
// loads, would otherwise keep a block of the level's pictures in memory after they are
// released, a little more at every level start.
#include <sys/mman.h>

#include <cstdlib>
#include <mutex>
#include <new>

#include "platform/internal.h"

namespace plat {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Under the sanitizers the allocator's own checks are worth more than the speed.
void* allocate_pixel_memory(size_t bytes, PixelPool) { return ::operator new(bytes); }
void free_pixel_memory(void* p, size_t) { ::operator delete(p); }
#else
namespace {
constexpr size_t kBlock = size_t{2} << 20;
constexpr size_t kAlign = 64;

size_t round_up(size_t n, size_t to) { return (n + to - 1) / to * to; }

// A kBlock-aligned mapping of the given size (a multiple of kBlock); nullptr when none.
void* map_blocks(size_t size) {
  // Over-map by one block, then give back the unaligned ends.
  void* raw = mmap(nullptr, size + kBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = round_up(start, kBlock);
  if (aligned > start) munmap(raw, aligned - start);
  const uintptr_t end = start + size + kBlock;
  if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
  void* block = reinterpret_cast<void*>(aligned);
#if defined(MADV_HUGEPAGE)
  madvise(block, size, MADV_HUGEPAGE);
#endif
  return block;
}

// The first kAlign bytes of a shared block count the pictures in it.
struct SharedBlock {
  size_t live = 0;
  PixelPool pool;
};
static_assert(sizeof(SharedBlock) <= kAlign);

// The shared block of each pool that new small pictures go into, and the bytes of it
// handed out, header included.
struct Filling {
  char* current = nullptr;
  size_t used = 0;
};
std::mutex memory_mutex;
Filling filling[2];   // by PixelPool; guarded by memory_mutex

Filling& filling_of(PixelPool pool) { return filling[static_cast<size_t>(pool)]; }
SharedBlock& header(char* block) { return *reinterpret_cast<SharedBlock*>(block); }

void release_if_done(char* block) {
  if (block != filling_of(header(block).pool).current && header(block).live == 0) munmap(block, kBlock);
}
}  // namespace

void* allocate_pixel_memory(size_t bytes, PixelPool pool) {
  if (bytes == 0) bytes = 1;
  if (bytes >= kBlock / 2) {
    void* p = map_blocks(round_up(bytes, kBlock));
    if (!p) throw std::bad_alloc();
    return p;
  }
  const size_t size = round_up(bytes, kAlign);
  std::lock_guard<std::mutex> lock(memory_mutex);
  Filling& f = filling_of(pool);
  if (!f.current || f.used + size > kBlock) {
    char* block = static_cast<char*>(map_blocks(kBlock));
    if (!block) throw std::bad_alloc();
    char* old = f.current;
    f.current = block;
    new (block) SharedBlock{0, pool};
    f.used = kAlign;
    if (old) release_if_done(old);
  }
  void* p = f.current + f.used;
  f.used += size;
  ++header(f.current).live;
  return p;
}

void free_pixel_memory(void* p, size_t bytes) {
  if (!p) return;
  if (bytes == 0) bytes = 1;
  if (bytes >= kBlock / 2) {
    munmap(p, round_up(bytes, kBlock));
    return;
  }
  char* block = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(p) & ~(kBlock - 1));
  std::lock_guard<std::mutex> lock(memory_mutex);
  Filling& f = filling_of(header(block).pool);
  if (--header(block).live == 0 && block == f.current) f.used = kAlign;
  release_if_done(block);
}
#endif

}  // namespace plat
