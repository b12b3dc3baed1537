// The fuzzer's bytes read as fields, front to back, and the check that stops
// a run with its reason. Past the end every field reads as zeros, so a
// target never needs to test the length before it reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzz {

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t left() const { return size_ - pos_; }
  bool empty() const { return pos_ == size_; }

  uint8_t u8() { return pos_ < size_ ? data_[pos_++] : 0; }
  // Little-endian; the low part is read first (the two reads are separate
  // statements: within one expression their order is unspecified).
  uint16_t u16() {
    uint16_t low = u8();
    return uint16_t(low | u8() << 8);
  }
  uint32_t u32() {
    uint32_t low = u16();
    return low | uint32_t(u16()) << 16;
  }
  // Up to count bytes: fewer when the input ends first.
  std::vector<uint8_t> bytes(size_t count) {
    size_t n = count < left() ? count : left();
    std::vector<uint8_t> out(data_ + pos_, data_ + pos_ + n);
    pos_ += n;
    return out;
  }
  std::vector<uint8_t> rest() { return bytes(left()); }
  // A piece whose length is the next byte (0..255).
  std::vector<uint8_t> piece() { return bytes(u8()); }
  std::string text(size_t count) {
    std::vector<uint8_t> b = bytes(count);
    return std::string(b.begin(), b.end());
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// A broken invariant: libFuzzer keeps the input that led here.
[[noreturn]] inline void fail(const char* file, int line, const char* what) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
  std::abort();
}

}  // namespace fuzz

#define FUZZ_CHECK(cond) ((cond) ? (void)0 : fuzz::fail(__FILE__, __LINE__, #cond))
