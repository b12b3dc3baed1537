// The real-time clock's CMOS RAM behind ports 70h (index; bit 7 masks NMI)
// and 71h (data): 128 bytes, the clock standing still at a fixed moment so
// that runs repeat exactly.
#pragma once

#include <cstdint>

#include "sim/hw/io_bus.h"

namespace sim {

const uint16_t CmosIndex = 0x70;
const uint16_t CmosData = 0x71;

class Cmos : public IoDevice {
 public:
  explicit Cmos(IoBus& bus);
  uint32_t ioRead(uint16_t port, unsigned) override { return port == CmosData ? read() : 0xFF; }
  void ioWrite(uint16_t port, unsigned, uint32_t value) override {
    if (port == CmosIndex) writeIndex(uint8_t(value));
    else write(uint8_t(value));
  }
  void writeIndex(uint8_t value) { index_ = value & 0x7F; }  // bit 7: NMI mask
  uint8_t read() const { return ram_[index_]; }
  void write(uint8_t value);

 private:
  uint8_t index_ = 0;
  uint8_t ram_[128] = {};
};

}  // namespace sim
