// The master 8259A interrupt controller at 20h/21h, as the BIOS leaves it:
// IRQ0..7 on vectors 08h..0Fh, fully nested (IRQ0 first), edge-triggered,
// no automatic end of interrupt. A request waits in the request register
// until the processor takes it (interrupts enabled); the in-service bit it
// then sets holds back every request of the same or lower priority until
// the handler writes an end of interrupt (20h to port 20h). Each input is a
// line the board connects (input()): a rising edge makes a request.
#pragma once

#include <cstdint>
#include <optional>

#include "sim/hw/io_bus.h"

namespace sim {

const uint16_t PicCommand = 0x20;  // OCW2/OCW3 (write), IRR or ISR (read)
const uint16_t PicData = 0x21;     // interrupt mask register
const uint8_t PicEoi = 0x20;       // OCW2: non-specific end of interrupt
const uint8_t PicFirstVector = 0x08;
const uint8_t IrqTimer = 0;
const uint8_t IrqKeyboard = 1;

class Pic : public IoDevice {
 public:
  explicit Pic(IoBus& bus) {
    bus.claim(PicCommand, 1, *this);
    bus.claim(PicData, 1, *this);
  }
  uint32_t ioRead(uint16_t port, unsigned) override { return read(port); }
  void ioWrite(uint16_t port, unsigned, uint32_t value) override { write(port, uint8_t(value)); }

  // The level on input irq (edge-triggered: a rise is a request).
  void input(uint8_t irq, bool level) {
    if (level) raise(irq);
  }
  void raise(uint8_t irq) { irr_ |= uint8_t(1u << irq); }
  // The IRQ the controller would present now, if any.
  std::optional<uint8_t> pending() const;
  // The processor takes the pending IRQ (INTA): its vector.
  uint8_t acknowledge();
  bool masked(uint8_t irq) const { return (imr_ >> irq) & 1; }

  uint8_t read(uint16_t port) const;
  void write(uint16_t port, uint8_t value);

 private:
  uint8_t irr_ = 0;     // requests
  uint8_t isr_ = 0;     // in service
  uint8_t imr_ = 0xB8;  // masked as a BIOS leaves it: IRQ3, 4, 5, 7 (no serial ports, printer, ...)
  bool readIsr_ = false;
  int initWords_ = 0;   // ICW2..ICW4 still to come after an ICW1
};

}  // namespace sim
