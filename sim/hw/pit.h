// The programmable interval timer (an 8254) at 40h..43h. Counter 0 drives
// the out0 line, which the board wires to IRQ0: it counts down from its
// reload value (65536 as the BIOS leaves it) and pulses the line each time
// it reaches zero. The board clocks the timer with the program's own
// instruction count, not with host time, so that runs repeat exactly: one
// full count of 65536 takes `period` instructions (0: the timer stands
// still). Counters 1 and 2 take their values and read them back; nothing
// on this board listens to them.
//
// Ports: 43h the control word (counter, access: latch, low byte, high
// byte or both; the mode is kept), 40h..42h the counters.
#pragma once

#include <cstdint>

#include "sim/hw/io_bus.h"
#include "sim/hw/line.h"

namespace sim {

const uint16_t PitCounter0 = 0x40;  // 41h, 42h: counters 1 and 2
const uint16_t PitControl = 0x43;   // control word (write only)

class Pit : public IoDevice {
 public:
  Pit(IoBus& bus, uint32_t period);
  uint32_t ioRead(uint16_t port, unsigned size) override;
  void ioWrite(uint16_t port, unsigned size, uint32_t value) override;

  Line& out0() { return out0_; }
  bool running() const { return period_ != 0; }
  // Counter 0 starts counting at instruction count now.
  void start(uint64_t now);
  // The clock input: the instruction count reached now. Pulses out0 when
  // counter 0 passed zero since the last time.
  void clock(uint64_t now) {
    now_ = now;
    if (!period_ || now < next_) return;
    out0_.pulse();
    next_ += period_;
  }
  // The processor halted: the time to the next zero passes at once.
  void skipToZero(uint64_t now);
  // Instructions per pass of counter 0 from its reload value to zero.
  uint32_t period() const { return period_; }

 private:
  struct Counter {
    uint16_t reload = 0;      // 0 stands for 65536
    uint8_t access = 3;       // 1 low byte, 2 high byte, 3 low then high
    uint8_t mode = 3;         // square wave, as the BIOS sets counter 0
    bool highNext = false;    // the next byte of a low-then-high access is the high one
    bool latched = false;
    uint16_t latch = 0;
    bool latchHighNext = false;
  };
  uint16_t count(int index) const;
  void reloaded(int index);

  uint32_t fullPeriod_;  // instructions per 65536 counts
  uint32_t period_;
  uint64_t next_ = 0;    // the instruction count at which counter 0 reaches zero
  uint64_t now_ = 0;
  Counter counters_[3];
  Line out0_;
};

}  // namespace sim
