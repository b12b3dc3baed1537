// Block-read window for the image searches.
#include "app/scan_window.h"

#include "app/transfer_layout.h"
#include "cstd.h"

namespace {

const uint16_t TableEntries = 256;  // one per byte value
const uint16_t GuardBytes = 8;      // stop marks behind the data end a skip
const uint16_t SectorBytes = 512;
const uint16_t ReadAlignment = 16;

// Steps two bytes at a time to the first byte that has a stop flag. A pair
// covers one even and one odd offset, so it always holds a byte that is
// looked at; with a flagged byte at both offsets behind the data, the skip
// never runs past them.
const uint8_t* skipUnflagged(const uint32_t* stops, const uint8_t* p) {
  for (;;) {
    if (stops[p[0]]) return p;
    if (stops[p[2]]) return p + 2;
    if (stops[p[4]]) return p + 4;
    if (stops[p[6]]) return p + 6;
    p += 8;
  }
}

}  // namespace

void tapBlock(CopyTap* tap, uint32_t offset, const uint8_t* bytes, uint32_t count) {
  if (tap->failed || count == 0) return;
  if (!tap->started) {
    if (!plat::seek(tap->copy, static_cast<int32_t>(offset), plat::Seek::Start)) {
      tap->failed = true;
      return;
    }
    tap->started = true;
    tap->from = tap->to = offset;
  }
  if (offset > tap->to || offset + count <= tap->to) return;
  uint32_t skip = tap->to - offset;
  uint32_t n = count - skip;
  if (plat::write(tap->copy, bytes + skip, n) != n) {
    tap->failed = true;
    return;
  }
  tap->to += n;
}

ScanWindow::ScanWindow(plat::File* file, uint32_t start, uint16_t capacity, CopyTap* tap)
    : file_(file),
      tap_(tap),
      block_(nullptr),
      skips_(nullptr),
      window_(nullptr),
      capacity_(capacity < MinCapacity ? MinCapacity : capacity),
      base_(start),
      index_(0),
      filled_(0),
      atEnd_(false),
      marked_(-1),
      textShift_(0) {
  // A smaller window only costs more reads; give up at the smallest. The
  // window lies within one 64 KB page of physical memory where it can, so
  // that DOS reads each block in as few BIOS transfers as it can.
  TransferLayout layout = {0, 0, 0};
  block_ = allocateTransfer(capacity_, MinCapacity, MinCapacity, GuardBytes, TableEntries * sizeof(uint32_t), &layout);
  if (!block_ || !plat::seek(file_, static_cast<int32_t>(start), plat::Seek::Start)) {
    atEnd_ = true;
    return;
  }
  capacity_ = layout.capacity;
  skips_ = reinterpret_cast<uint32_t*>(block_ + layout.side);
  window_ = block_ + layout.window;
}

ScanWindow::~ScanWindow() {
  plat::seek(file_, static_cast<int32_t>(position()), plat::Seek::Start);
  delete[] block_;
}

// Bytes at the position, at least wanted of them unless the file ends
// first. The bytes not yet looked at and up to HistoryBytes before them move
// to the front of the window and the rest of it is filled from the file,
// which is never read twice.
uint16_t ScanWindow::available(uint16_t wanted) {
  uint16_t have = static_cast<uint16_t>(filled_ - index_);
  if (have >= wanted || atEnd_) return have;
  uint16_t keep = index_ < HistoryBytes ? index_ : HistoryBytes;
  if (keep > capacity_ - wanted) keep = static_cast<uint16_t>(capacity_ - wanted);  // room for wanted first
  // The read lands on a 16-byte boundary: a BIOS that moves the sectors
  // by DMA (AHCI) takes an odd address one sector at a time through a
  // buffer of its own.
  uint16_t odd = static_cast<uint16_t>((keep + have) % ReadAlignment);
  if (keep >= odd) keep = static_cast<uint16_t>(keep - odd);
  uint16_t from = static_cast<uint16_t>(index_ - keep);
  uint16_t held = static_cast<uint16_t>(keep + have);
  // Forward, four bytes at a time: the bytes move towards the front, so no
  // byte is overwritten before it is read.
  uint16_t k = 0;
  for (; held - k >= 4; k += 4) __builtin_memcpy(window_ + k, window_ + from + k, 4);
  for (; k < held; ++k) window_[k] = window_[from + k];
  base_ += from;
  index_ = keep;
  uint16_t room = static_cast<uint16_t>(capacity_ - held);
  // A read that ends on a sector boundary of the file lets DOS move whole
  // sectors into the window, with no sector split over two reads.
  uint32_t end = base_ + held;
  uint16_t over = static_cast<uint16_t>((end + room) % SectorBytes);
  if (room - over >= SectorBytes) room = static_cast<uint16_t>(room - over);
  uint32_t got = plat::read(file_, window_ + held, room);
  if (tap_) tapBlock(tap_, end, window_ + held, got);
  if (got < room) atEnd_ = true;  // a short read: the file ends here
  filled_ = static_cast<uint16_t>(held + got);
  return static_cast<uint16_t>(filled_ - index_);
}

void ScanWindow::markPair(uint8_t first, uint8_t second) {
  int32_t pair = static_cast<int32_t>(first) << 8 | second;
  if (pair == marked_) return;
  for (uint16_t c = 0; c < TableEntries; ++c) skips_[c] = 0;
  skips_[first] = 1;
  skips_[second] = 1;
  marked_ = pair;
}

// The shifts of the text search: how far the text can move on when the
// byte under its last place is c, without passing over a place where it may
// lie. The last byte's own shift is 0, so the skip stops there to compare.
void ScanWindow::markText(const char (&text)[8]) {
  const uint8_t* t = reinterpret_cast<const uint8_t*>(text);
  for (uint16_t c = 0; c < TableEntries; ++c) skips_[c] = 8;
  for (uint8_t i = 0; i < 7; ++i) skips_[t[i]] = 7u - i;
  textShift_ = static_cast<uint8_t>(skips_[t[7]]);
  skips_[t[7]] = 0;
  marked_ = -1;  // the pair stops must be set again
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
      p = skipUnflagged(skips_, p);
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

// The text's last byte is looked at, at each place the text may begin: a
// byte that is not in the text lets it move on by all 8. Behind the data,
// copies of the text's last byte stop the skip.
bool ScanWindow::skipTo(const char (&text)[8]) {
  if (!block_) return false;
  markText(text);
  const uint8_t stop = static_cast<uint8_t>(text[7]);
  const uint8_t first = static_cast<uint8_t>(text[0]);
  for (;;) {
    if (available(8) < 8) {
      index_ = filled_;
      return false;
    }
    for (uint16_t g = 0; g < GuardBytes; ++g) window_[filled_ + g] = stop;
    const uint8_t* p = window_ + index_;
    const uint8_t* last = window_ + filled_ - 8;  // the last place with 8 bytes of data
    const uint32_t* skips = skips_;
    for (;;) {
      do {  // two instructions a step; a stop adds 0, so sixteen in a row are safe
        p += skips[p[7]];
        p += skips[p[7]];
        p += skips[p[7]];
        p += skips[p[7]];
        p += skips[p[7]];
        p += skips[p[7]];
        p += skips[p[7]];
        p += skips[p[7]];
        p += skips[p[7]];
        p += skips[p[7]];
        p += skips[p[7]];
        p += skips[p[7]];
        p += skips[p[7]];
        p += skips[p[7]];
        p += skips[p[7]];
        p += skips[p[7]];
      } while (skips[p[7]] != 0);
      if (p > last) break;  // a guard: the text at p needs bytes not yet read
      if (p[0] == first && memcmp(p, text, 8) == 0) {  // the first byte turns most stops away, without a call
        index_ = static_cast<uint16_t>(p - window_);
        return true;
      }
      p += textShift_;
    }
    index_ = static_cast<uint16_t>(p - window_);
  }
}

bool ScanWindow::pairIn(uint8_t first, uint8_t second, uint32_t from, uint32_t to) const {
  if (!block_) return false;
  uint32_t end = base_ + filled_;
  for (uint32_t at = from; at < to && at + 1 < end; ++at) {
    if (window_[at - base_] == first && window_[at - base_ + 1] == second) return true;
  }
  return false;
}

uint16_t ScanWindow::take(void* destination, uint16_t count) {
  if (!block_) return 0;
  uint16_t have = available(count);
  uint16_t n = have < count ? have : count;
  memcpy(destination, window_ + index_, n);
  index_ = static_cast<uint16_t>(index_ + n);
  return n;
}
