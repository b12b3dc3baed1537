// new and delete over the free part of the data segment, between the BSS
// and the stack (the linker script places both ends). new (std::nothrow)
// answers null when the heap is spent; plain new cannot throw here, so it
// ends the program with a message instead of returning null.
#include "arena.h"
#include "cstd.h"
#include "platform/platform.h"

extern "C" char __heap_start[], __heap_end[];

namespace std {
const nothrow_t nothrow{};
}

namespace {

rt::Arena& heap() {
  static rt::Arena arena;
  static bool ready = false;
  if (!ready) {
    arena.init(__heap_start, __heap_end);
    ready = true;
  }
  return arena;
}

void* allocateOrEnd(size_t bytes) {
  void* p = heap().allocate(bytes);
  if (p == nullptr) {
    plat::stdoutLine("Not enough memory.");
    plat::exitProcess(1);
  }
  return p;
}

}  // namespace

void* operator new(size_t bytes) { return allocateOrEnd(bytes); }
void* operator new[](size_t bytes) { return allocateOrEnd(bytes); }
void* operator new(size_t bytes, const std::nothrow_t&) noexcept { return heap().allocate(bytes); }
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept { return heap().allocate(bytes); }
void operator delete(void* p) noexcept { heap().release(p); }
void operator delete[](void* p) noexcept { heap().release(p); }
void operator delete(void* p, size_t) noexcept { heap().release(p); }
void operator delete[](void* p, size_t) noexcept { heap().release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { heap().release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { heap().release(p); }

namespace dos {
uint32_t heapLargestFree() { return static_cast<uint32_t>(heap().largestFree()); }
}  // namespace dos
