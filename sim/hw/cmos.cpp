// CMOS RAM contents of a freshly set-up board.
#include "sim/hw/cmos.h"

namespace sim {

namespace {
const uint8_t StatusC = 0x0C;  // interrupt flags, read-only
const uint8_t StatusD = 0x0D;  // valid-RAM bit, read-only
}  // namespace

Cmos::Cmos(IoBus& bus) {
  bus.claim(CmosIndex, 1, *this);
  bus.claim(CmosData, 1, *this);
  const uint8_t clock[] = {0x00, 0x00, 0x00, 0x00, 0x12, 0x00, 0x04, 0x09, 0x03, 0x16};  // 2016-03-09 12:00:00, BCD
  for (uint8_t i = 0; i < sizeof clock; ++i) ram_[i] = clock[i];
  ram_[0x0A] = 0x26;  // status A: 32.768 kHz time base, 1024 Hz rate
  ram_[0x0B] = 0x02;  // status B: 24-hour clock, BCD
  ram_[StatusD] = 0x80;  // RAM and time valid
  ram_[0x10] = 0x40;  // floppy: one 1.44 MB drive
  ram_[0x14] = 0x2F;  // equipment: colour 80 columns, coprocessor, keyboard, display, one floppy
  ram_[0x15] = 0x80;  // base memory 640 KB, low byte
  ram_[0x16] = 0x02;  // ... high byte
  ram_[0x32] = 0x20;  // century, BCD
}

void Cmos::write(uint8_t value) {
  if (index_ == StatusC || index_ == StatusD) return;
  ram_[index_] = value;
}

}  // namespace sim
