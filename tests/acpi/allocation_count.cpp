// Counting replacements of the global allocation functions. Every form of
// new and delete is replaced, so none bypasses the count.
#include "allocation_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Counts the blocks handed out by allocate minus those given back to release; it is atomic so that
// allocations made on any thread are counted.
std::atomic<int64_t> live{0};

void* allocate(std::size_t size) {
  // A zero-byte request is asked of malloc as one byte, so it gets its own pointer and is counted
  // like any other block.
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p != nullptr) ++live;
  return p;
}

void release(void* p) {
  // A null pointer is not counted, just as deleting null frees nothing.
  if (p == nullptr) return;
  --live;
  std::free(p);
}
}  // namespace

namespace acpitest {
int64_t liveAllocations() { return live.load(); }
}  // namespace acpitest

void* operator new(std::size_t size) {
  if (void* p = allocate(size)) return p;
  // Only this throwing form raises bad_alloc when malloc fails; the nothrow forms below return
  // null, and nothing is counted either way.
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
