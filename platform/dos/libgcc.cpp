// What g++ calls behind the program's back and a C++ runtime would supply:
// 64-bit division (the 386 divides at most 64 by 32 bits) and the hooks for
// objects with static storage.
#include <stdint.h>

namespace {

// Shift and subtract, one quotient bit per round.
uint64_t divide(uint64_t n, uint64_t d, uint64_t* remainder) {
  if (d == 0) {  // as the hardware would fault, but without the fault
    if (remainder != nullptr) *remainder = n;
    return ~uint64_t{0};
  }
  uint64_t q = 0, r = 0;
  for (int bit = 63; bit >= 0; --bit) {
    r = (r << 1) | ((n >> bit) & 1);
    if (r >= d) {
      r -= d;
      q |= uint64_t{1} << bit;
    }
  }
  if (remainder != nullptr) *remainder = r;
  return q;
}

uint64_t magnitude(int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); }

}  // namespace

extern "C" {

uint64_t __udivdi3(uint64_t n, uint64_t d) { return divide(n, d, nullptr); }

uint64_t __umoddi3(uint64_t n, uint64_t d) {
  uint64_t r;
  divide(n, d, &r);
  return r;
}

int64_t __divdi3(int64_t n, int64_t d) {
  uint64_t q = divide(magnitude(n), magnitude(d), nullptr);
  return static_cast<int64_t>((n < 0) != (d < 0) ? 0 - q : q);
}

int64_t __moddi3(int64_t n, int64_t d) {
  uint64_t r;
  divide(magnitude(n), magnitude(d), &r);
  return static_cast<int64_t>(n < 0 ? 0 - r : r);
}

// Destructors of static objects: a DOS program ends through INT 21h 4Ch and
// runs none of them.
void* __dso_handle = nullptr;
int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }

}  // extern "C"
