// The system control ports of a PC's chipset. Port B (61h): bit 4 flips at
// every memory refresh, so every read here sees it flipped. Port A (92h),
// the fast A20 gate, on boards that have it: bit 1 drives the a20 line, and
// a 1 written to bit 0 pulses the reset line to the processor (counted
// here too; bit 0 reads 0).
// A board without the gate leaves 92h to nobody: it reads FFh.
#pragma once

#include <cstdint>

#include "sim/hw/io_bus.h"
#include "sim/hw/line.h"

namespace sim {

const uint16_t SystemControlB = 0x61;   // port B
const uint8_t RefreshToggle = 0x10;     // port 61h bit 4
const uint16_t FastGatePort = 0x92;     // port A
const uint8_t FastGateA20 = 0x02;       // port 92h bit 1: A20
const uint8_t FastGateReset = 0x01;     // port 92h bit 0: a 1 written resets the processor

class SystemControl : public IoDevice {
 public:
  SystemControl(IoBus& bus, bool fastGate) {
    bus.claim(SystemControlB, 1, *this);
    if (fastGate) bus.claim(FastGatePort, 1, *this);
  }

  uint32_t ioRead(uint16_t port, unsigned) override {
    if (port == FastGatePort) return portA_;
    portB_ ^= RefreshToggle;
    return portB_;
  }
  void ioWrite(uint16_t port, unsigned, uint32_t value) override {
    if (port != FastGatePort) return;  // port B's speaker and parity bits: nothing here uses them
    portA_ = uint8_t(value & ~FastGateReset);
    a20Line_.set((portA_ & FastGateA20) != 0);
    if (value & FastGateReset) {
      ++resets_;
      reset_.pulse();
    }
  }

  // The BIOS's A20 switch turns the gate off with the others.
  void clearA20() { ioWrite(FastGatePort, 1, portA_ & ~FastGateA20); }
  Line& a20Line() { return a20Line_; }
  Line& reset() { return reset_; }  // the processor's reset input
  int resets() const { return resets_; }

 private:
  uint8_t portA_ = 0;
  uint8_t portB_ = 0;
  int resets_ = 0;
  Line a20Line_, reset_;
};

}  // namespace sim
