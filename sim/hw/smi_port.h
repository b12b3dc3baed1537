// The software SMI port: the chipset's SMI command port (the FADT's
// SMI_CMD). A byte written there raises an SMI: the processor enters the
// firmware's handler, which reads the registers of the moment and the
// byte. Reads are not decoded: all bits set. A port already
// claimed by another device stays that device's.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "sim/hw/io_bus.h"

namespace sim {

class SmiPort : public IoDevice {
 public:
  using Handler = std::function<void(uint16_t port, uint8_t command)>;
  SmiPort(IoBus& bus, uint16_t port, Handler handler) : handler_(std::move(handler)) { bus.claim(port, 1, *this); }
  uint32_t ioRead(uint16_t, unsigned) override { return 0xFFFFFFFFu; }
  void ioWrite(uint16_t port, unsigned, uint32_t value) override { handler_(port, uint8_t(value)); }

 private:
  Handler handler_;
};

}  // namespace sim
