// A read window over a file for the image searches. The searches look at
// every byte from their start, one at a time in effect, but the file is read
// in large blocks and each byte comes from the disk once; a byte already in
// the window is read again from memory.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

class ScanWindow {
 public:
  static const uint16_t DefaultCapacity = 4096;  // bytes read from the file at a time
  // For a scan that passes over the whole image: each read is a DOS call
  // and, on a PC, a BIOS disk call, so fewer and larger reads cost less.
  static const uint16_t WholeImageCapacity = 32768;
  static const uint16_t MinCapacity = 128;       // room for the longest take()

  // Reads file from offset start on. Without memory for the window it
  // behaves as an empty file.
  ScanWindow(plat::File* file, uint32_t start, uint16_t capacity = DefaultCapacity);
  // Leaves the file's read position at position().
  ~ScanWindow();

  // Moves to the first byte at or after the position that equals first and
  // is followed by second. False at the end of the file: the position is
  // then the end.
  bool findPair(uint8_t first, uint8_t second);
  // Moves to the first byte at or after the position that equals mark.
  // False at the end of the file: the position is then the end.
  bool findByte(uint8_t mark);
  // Copies up to count bytes (count <= MinCapacity) from the position and
  // moves behind them; fewer only at the end of the file. Returns how many.
  uint16_t take(void* destination, uint16_t count);
  // The file offset of the next byte to look at.
  uint32_t position() const { return base_ + index_; }

  ScanWindow(const ScanWindow&) = delete;
  ScanWindow& operator=(const ScanWindow&) = delete;

 private:
  uint16_t available(uint16_t wanted);
  void markPair(uint8_t first, uint8_t second);

  plat::File* file_;
  uint8_t* block_;     // the stop marks, then the window (capacity_ + 2 bytes)
  uint8_t* stops_;     // 256 flags: nonzero for a byte the pair scan stops at
  uint8_t* window_;    // file bytes base_ .. base_ + filled_ - 1
  uint16_t capacity_;
  uint32_t base_;      // file offset of window_[0]
  uint16_t index_;     // the position, relative to base_
  uint16_t filled_;    // bytes of the window that hold file data
  bool atEnd_;         // the file has delivered its last byte
  int32_t markedPair_;  // first << 8 | second of the stop flags set, -1 for none
};
