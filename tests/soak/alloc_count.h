// Heap blocks handed out by operator new in this test program, counted by
// the replacement operators in alloc_count.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

struct HeapCount {
  int64_t blocks = 0;  // live blocks
  int64_t bytes = 0;   // their usable bytes
  int64_t news = 0;    // every operator new so far
};

HeapCount CurrentHeap();
// The bytes that a live block of `size` bytes counts for.
int64_t HeapBlockBytes(std::size_t size);
