// The disk address packet of the extended services: the buffer as segment
// and offset, a 64-bit sector number.
#include "disk.h"

#include "bios.h"

namespace disk {

namespace {

struct __attribute__((packed)) AddressPacket {
  uint8_t Size;       // 16
  uint8_t Reserved;
  uint16_t Count;     // sectors
  uint16_t Offset;    // buffer
  uint16_t Segment;
  uint32_t LbaLow;
  uint32_t LbaHigh;
};
static_assert(sizeof(AddressPacket) == 16, "the disk address packet is 16 bytes");

uint8_t drive = 0x80;
AddressPacket packet;

bool transfer(uint8_t function, uint32_t lba, uint16_t count, uint32_t linear) {
  packet = AddressPacket{sizeof packet, 0, count, static_cast<uint16_t>(linear & 0xF),
                         static_cast<uint16_t>(linear >> 4), lba, 0};
  dos::BiosRegs r;
  dos::initRegs(r);
  r.ah = function;  // disk: 42h extended read, 43h extended write (AL 0: no verify)
  r.dl = drive;
  r.si = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&packet));
  biosCall(0x13, &r);
  return !r.carry() && r.ah == 0;
}

}  // namespace

void setDrive(uint8_t biosDrive) { drive = biosDrive; }
bool read(uint32_t lba, uint16_t count, uint32_t linear) { return transfer(0x42, lba, count, linear); }
bool write(uint32_t lba, uint16_t count, uint32_t linear) { return transfer(0x43, lba, count, linear); }

}  // namespace disk
