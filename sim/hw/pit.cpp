// 8254 counters, counter 0 clocked by the instruction count.
#include "sim/hw/pit.h"

namespace sim {

namespace {
const uint32_t FullCount = 0x10000;  // a reload value of 0
const uint8_t AccessLatch = 0;       // control word bits 5..4: latch the count
const uint8_t ReadBack = 3;          // control word bits 7..6: the read-back command (not modelled)
}  // namespace

Pit::Pit(IoBus& bus, uint32_t period) : fullPeriod_(period), period_(period) {
  bus.claim(PitCounter0, 4, *this);
}

void Pit::start(uint64_t now) {
  now_ = now;
  next_ = now + period_;
}

void Pit::skipToZero(uint64_t now) {
  now_ = now;
  out0_.pulse();
  next_ = now + period_;
}

// Counter 0 counts down between two zeros; the others stand still.
uint16_t Pit::count(int index) const {
  const Counter& c = counters_[index];
  uint32_t reload = c.reload ? c.reload : FullCount;
  if (index != 0 || !period_) return uint16_t(reload);
  uint64_t left = next_ > now_ ? next_ - now_ : 0;  // instructions to the next zero
  return uint16_t(left * reload / period_);
}

uint32_t Pit::ioRead(uint16_t port, unsigned) {
  if (port == PitControl) return 0xFF;  // the control word cannot be read
  Counter& c = counters_[port - PitCounter0];
  uint16_t value = c.latched ? c.latch : count(port - PitCounter0);
  bool high = c.latched ? c.latchHighNext : c.highNext;
  if (c.access == 2) high = true;
  if (c.access == 1) high = false;
  uint8_t byte = uint8_t(high ? value >> 8 : value);
  if (c.latched) {
    if (c.access != 3 || c.latchHighNext) c.latched = false;  // a latch holds until it is read whole
    else c.latchHighNext = true;
  } else if (c.access == 3) {
    c.highNext = !c.highNext;
  }
  return byte;
}

void Pit::ioWrite(uint16_t port, unsigned, uint32_t value) {
  uint8_t v = uint8_t(value);
  if (port == PitControl) {
    uint8_t index = uint8_t(v >> 6), access = uint8_t((v >> 4) & 3);
    if (index == ReadBack) return;
    Counter& c = counters_[index];
    if (access == AccessLatch) {
      if (!c.latched) {
        c.latched = true;
        c.latch = count(index);
        c.latchHighNext = false;
      }
      return;
    }
    c.access = access;
    c.mode = uint8_t((v >> 1) & 7);
    c.highNext = false;
    c.latched = false;
    return;
  }
  Counter& c = counters_[port - PitCounter0];
  if (c.access == 1) {
    c.reload = uint16_t((c.reload & 0xFF00) | v);
  } else if (c.access == 2) {
    c.reload = uint16_t((c.reload & 0x00FF) | v << 8);
  } else if (!c.highNext) {
    c.reload = uint16_t((c.reload & 0xFF00) | v);
    c.highNext = true;
    return;  // the count starts once both bytes are written
  } else {
    c.reload = uint16_t((c.reload & 0x00FF) | v << 8);
    c.highNext = false;
  }
  reloaded(port - PitCounter0);
}

// A new reload value for counter 0: the period scales with it and the count
// starts again from it.
void Pit::reloaded(int index) {
  if (index != 0 || !fullPeriod_) return;
  uint32_t reload = counters_[0].reload ? counters_[0].reload : FullCount;
  period_ = uint32_t(uint64_t(fullPeriod_) * reload / FullCount);
  if (!period_) period_ = 1;
  next_ = now_ + period_;
}

}  // namespace sim
