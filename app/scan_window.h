// A read window over a file for the image searches. The searches look at
// the bytes from their start in order, but the file is read in large blocks
// and each byte comes from the disk once; a byte already in the window is
// read again from memory.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

// A file that receives the bytes a window reads, at their offsets: from the
// first block read on, each block is written as far as it continues what
// the file holds (a block read again, or one behind a gap, is not written).
// The first seek or write that fails sets failed and ends the writing.
struct CopyTap {
  plat::File* copy;
  bool started;   // a block has been written: the file holds offsets from .. to - 1
  bool failed;
  uint32_t from, to;
};
// Writes the bytes of a block read at offset that follow on from tap->to.
void tapBlock(CopyTap* tap, uint32_t offset, const uint8_t* bytes, uint32_t count);

class ScanWindow {
 public:
  static const uint16_t DefaultCapacity = 4096;  // bytes read from the file at a time
  // For a scan that passes over the whole image: each read is a DOS call
  // and, on a PC, a BIOS disk call, so fewer and larger reads cost less.
  static const uint16_t WholeImageCapacity = 32768;
  static const uint16_t MinCapacity = 128;       // room for the longest take()
  // Bytes before the position that a refill keeps (at least 64 of them
  // once the window has moved that far), for a look back from where
  // skipTo() stops.
  static const uint16_t HistoryBytes = 80;

  // Reads file from offset start on. Without memory for the window it
  // behaves as an empty file. Every block read also goes to tap, when given.
  ScanWindow(plat::File* file, uint32_t start, uint16_t capacity = DefaultCapacity, CopyTap* tap = nullptr);
  // Leaves the file's read position at position().
  ~ScanWindow();

  // Moves to the first byte at or after the position that equals first and
  // is followed by second. False at the end of the file: the position is
  // then the end.
  bool findPair(uint8_t first, uint8_t second);
  // Moves to the first byte at or after the position that equals mark.
  // False at the end of the file: the position is then the end.
  bool findByte(uint8_t mark);
  // Moves to the first offset at or after the position where the 8 bytes of
  // text lie whole in the file, looking at about one byte in eight. False
  // at the end of the file: the position is then the end.
  bool skipTo(const char (&text)[8]);
  // True when a byte first followed by second begins at an offset in
  // [from, to), from at or after retainedStart(); to is at most the position
  // (the byte at to may be the second of a pair).
  bool pairIn(uint8_t first, uint8_t second, uint32_t from, uint32_t to) const;
  // The file offset of the oldest byte the window still holds.
  uint32_t retainedStart() const { return base_; }
  // Moves back to offset, at or after retainedStart().
  void moveTo(uint32_t offset) { index_ = static_cast<uint16_t>(offset - base_); }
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
  void markText(const char (&text)[8]);

  plat::File* file_;
  CopyTap* tap_;
  uint8_t* block_;     // the window (capacity_ + guard bytes) and the skip table, as laid out
  uint32_t* skips_;    // 256 entries: the pair scan's stop flags, or the text skip's shifts
  uint8_t* window_;    // file bytes base_ .. base_ + filled_ - 1
  uint16_t capacity_;
  uint32_t base_;      // file offset of window_[0]
  uint16_t index_;     // the position, relative to base_
  uint16_t filled_;    // bytes of the window that hold file data
  bool atEnd_;         // the file has delivered its last byte
  int32_t marked_;     // first << 8 | second of the stop flags set, TextMarked, or -1 for none
  uint8_t textShift_;  // skipTo's step past a stop that is no match
};
