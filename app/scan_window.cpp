// Block-read window for the byte-by-byte image searches.
#include "app/scan_window.h"

#include "cstd.h"

namespace {

const uint16_t StopTableBytes = 256;  // one flag per byte value
const uint16_t GuardBytes = 2;        // stop marks behind the data end a skip

// Steps two bytes at a time to the first byte that has a stop flag. A pair
// covers one even and one odd offset, so it always holds a byte that is
// looked at; with a flagged byte at both offsets behind the data, the skip
// never runs past them.
const uint8_t* skipUnflagged(const uint8_t* stops, const uint8_t* p) {
  for (;;) {
    if (stops[p[0]]) return p;
    if (stops[p[2]]) return p + 2;
    if (stops[p[4]]) return p + 4;
    if (stops[p[6]]) return p + 6;
    p += 8;
  }
}

}  // namespace

ScanWindow::ScanWindow(plat::File* file, uint32_t start, uint16_t capacity)
    : file_(file),
      block_(nullptr),
      stops_(nullptr),
      window_(nullptr),
      capacity_(capacity < MinCapacity ? MinCapacity : capacity),
      base_(start),
      index_(0),
      filled_(0),
      atEnd_(false),
      markedPair_(-1) {
  // A smaller window only costs more reads; give up at the smallest.
  while (!block_) {
    block_ = new (std::nothrow) uint8_t[StopTableBytes + capacity_ + GuardBytes];
    if (block_ || capacity_ / 2 < MinCapacity) break;
    capacity_ = static_cast<uint16_t>(capacity_ / 2);
  }
  if (!block_ || !plat::seek(file_, static_cast<int32_t>(start), plat::Seek::Start)) {
    atEnd_ = true;
    return;
  }
  stops_ = block_;
  window_ = block_ + StopTableBytes;
}

ScanWindow::~ScanWindow() {
  plat::seek(file_, static_cast<int32_t>(position()), plat::Seek::Start);
  delete[] block_;
}

// Bytes at the position, at least wanted of them unless the file ends
// first. The bytes not yet looked at move to the front of the window and the
// rest of it is filled from the file, which is never read twice.
uint16_t ScanWindow::available(uint16_t wanted) {
  uint16_t have = static_cast<uint16_t>(filled_ - index_);
  if (have >= wanted || atEnd_) return have;
  for (uint16_t k = 0; k < have; ++k) window_[k] = window_[index_ + k];
  base_ += index_;
  index_ = 0;
  uint16_t room = static_cast<uint16_t>(capacity_ - have);
  uint32_t got = plat::read(file_, window_ + have, room);
  if (got < room) atEnd_ = true;  // a short read: the file ends here
  filled_ = static_cast<uint16_t>(have + got);
  return filled_;
}

void ScanWindow::markPair(uint8_t first, uint8_t second) {
  int32_t pair = static_cast<int32_t>(first) << 8 | second;
  if (pair == markedPair_) return;
  memset(stops_, 0, StopTableBytes);
  stops_[first] = 1;
  stops_[second] = 1;
  markedPair_ = pair;
}

bool ScanWindow::findPair(uint8_t first, uint8_t second) {
  if (!block_) return false;
  markPair(first, second);
  for (;;) {
    if (available(2) < 2) {
      index_ = filled_;
      return false;
    }
    window_[filled_] = first;  // guards: flagged bytes behind the data
    window_[filled_ + 1] = first;
    const uint8_t* p = window_ + index_ + 1;
    const uint8_t* last = window_ + filled_ - 1;
    // A byte without a flag can neither begin nor end a pair; at a flagged
    // byte the pairs that end there and that begin there are tried, in
    // that order, so the first pair in the file wins.
    for (;;) {
      p = skipUnflagged(stops_, p);
      if (p > last) {  // a guard: the pair at p - 1 needs bytes not yet read
        index_ = static_cast<uint16_t>(p - 1 - window_);
        break;
      }
      if (p[-1] == first && p[0] == second) {
        index_ = static_cast<uint16_t>(p - 1 - window_);
        return true;
      }
      if (p == last) {  // the pair at p needs the byte behind the data
        index_ = static_cast<uint16_t>(p - window_);
        break;
      }
      if (p[0] == first && p[1] == second) {
        index_ = static_cast<uint16_t>(p - window_);
        return true;
      }
      p += 2;
    }
  }
}

bool ScanWindow::findByte(uint8_t mark) {
  if (!block_) return false;
  for (;;) {
    if (available(1) == 0) return false;
    window_[filled_] = mark;  // guard: the loop ends at the data's end
    const uint8_t* p = window_ + index_;
    while (*p != mark) ++p;
    index_ = static_cast<uint16_t>(p - window_);
    if (index_ < filled_) return true;
  }
}

uint16_t ScanWindow::take(void* destination, uint16_t count) {
  if (!block_) return 0;
  uint16_t have = available(count);
  uint16_t n = have < count ? have : count;
  memcpy(destination, window_ + index_, n);
  index_ = static_cast<uint16_t>(index_ + n);
  return n;
}
