// 8259A: requests, priorities, end of interrupt, mask.
#include "sim/hw/pic.h"

namespace sim {

namespace {
const uint8_t Icw1 = 0x10;       // bit 4 of a command: initialisation
const uint8_t Ocw3 = 0x08;       // bits 4..3 = 01: OCW3
const uint8_t Ocw3ReadIsr = 0x03;
const uint8_t Ocw3ReadIrr = 0x02;
const uint8_t SpecificEoi = 0x60;  // OCW2 with the level in bits 2..0
}  // namespace

std::optional<uint8_t> Pic::pending() const {
  uint8_t ready = uint8_t(irr_ & ~imr_);
  for (uint8_t irq = 0; irq < 8; ++irq) {
    if ((isr_ >> irq) & 1) return std::nullopt;  // a higher level is in service
    if ((ready >> irq) & 1) return irq;
  }
  return std::nullopt;
}

uint8_t Pic::acknowledge() {
  std::optional<uint8_t> irq = pending();
  if (!irq) return PicFirstVector + 7;  // a spurious interrupt comes as IRQ7
  irr_ &= uint8_t(~(1u << *irq));
  isr_ |= uint8_t(1u << *irq);
  return uint8_t(PicFirstVector + *irq);
}

uint8_t Pic::read(uint16_t port) const {
  if (port == PicData) return imr_;
  return readIsr_ ? isr_ : irr_;
}

void Pic::write(uint16_t port, uint8_t value) {
  if (port == PicData) {
    if (initWords_ > 0) {
      --initWords_;  // the BIOS's own set-up is kept: vectors 08h..0Fh
      return;
    }
    imr_ = value;
    return;
  }
  if (value & Icw1) {  // a new initialisation: mask, requests and service cleared
    imr_ = 0;
    isr_ = irr_ = 0;
    initWords_ = 1 + ((value & 0x02) ? 0 : 1) + (value & 0x01);  // ICW2, ICW3 unless single, ICW4 if asked
    return;
  }
  if ((value & 0x18) == Ocw3) {
    if ((value & Ocw3ReadIsr) == Ocw3ReadIsr) readIsr_ = true;
    else if ((value & Ocw3ReadIsr) == Ocw3ReadIrr) readIsr_ = false;
    return;
  }
  if (value == PicEoi) {  // the highest level in service ends
    for (uint8_t irq = 0; irq < 8; ++irq) {
      if ((isr_ >> irq) & 1) {
        isr_ &= uint8_t(~(1u << irq));
        break;
      }
    }
  } else if ((value & 0xF8) == SpecificEoi) {
    isr_ &= uint8_t(~(1u << (value & 7)));
  }
}

}  // namespace sim
