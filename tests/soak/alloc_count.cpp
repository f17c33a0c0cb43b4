// Replacements of the global operator new and delete that count live blocks
// and bytes. The aligned forms stay the library's and are not counted.
#include "alloc_count.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Relaxed atomics keep each total exact across threads, with no ordering against other memory.
std::atomic<int64_t> liveBlocks{0};
std::atomic<int64_t> liveBytes{0};
std::atomic<int64_t> newCalls{0};

void* Take(size_t size) noexcept {
  // A zero-size request asks malloc for 1 byte, so new never answers null for size 0 while memory
  // lasts.
  void* p = std::malloc(size != 0 ? size : 1);
  if (p != nullptr) {
    liveBlocks.fetch_add(1, std::memory_order_relaxed);
    // Counts the usable size rather than the requested size, so Give subtracts exactly the same
    // amount.
    liveBytes.fetch_add(int64_t(malloc_usable_size(p)), std::memory_order_relaxed);
    // Only successful calls are counted, and the count never goes down.
    newCalls.fetch_add(1, std::memory_order_relaxed);
  }
  return p;
}

void Give(void* p) noexcept {
  // Deleting null changes no count.
  if (p == nullptr) return;
  liveBlocks.fetch_sub(1, std::memory_order_relaxed);
  liveBytes.fetch_sub(int64_t(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}

void* TakeOrThrow(size_t size) {
  void* p = Take(size);
  // The throwing forms turn a failed malloc into bad_alloc. The nothrow forms answer null instead.
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

HeapCount CurrentHeap() {
  return {liveBlocks.load(std::memory_order_relaxed), liveBytes.load(std::memory_order_relaxed),
          newCalls.load(std::memory_order_relaxed)};
}

// Measures a fresh block the way Take counts it, so callers can subtract the bytes of blocks they
// expect to be live.
int64_t HeapBlockBytes(size_t size) {
  void* p = std::malloc(size != 0 ? size : 1);
  int64_t bytes = int64_t(malloc_usable_size(p));
  std::free(p);
  return bytes;
}

void* operator new(size_t size) { return TakeOrThrow(size); }
void* operator new[](size_t size) { return TakeOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Take(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Take(size); }
void operator delete(void* p) noexcept { Give(p); }
void operator delete[](void* p) noexcept { Give(p); }
// Sized deletes ignore the size and use the usable size, like every other delete.
void operator delete(void* p, size_t) noexcept { Give(p); }
void operator delete[](void* p, size_t) noexcept { Give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Give(p); }
