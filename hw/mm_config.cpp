// Memory-mapped (enhanced) configuration space: 1 MB per bus, 32 KB per
// device, 4 KB per function, and the discovery of its base.
#include "hw/hw_access.h"
#include "hw/pci_regs.h"

namespace {

// Firmware places the window on a 32 MB boundary between B2000000h and
// FE000000h; the candidates are tried from the top down.
const uint32_t HighestCandidate = 0xFE000000;
const uint32_t CandidateStep = 0x02000000;   // 32 MB
const uint32_t CandidateFloor = 0xB0000000;  // not a candidate itself

}  // namespace

bool HwAccess::formMmConfigAddress(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg) {
  if (mmConfigBase == NoMmConfigBase) return false;
  mmConfigAddress = mmConfigBase + bus * PciMmBusStride + device * PciMmDeviceStride +
                    function * PciMmFunctionStride + (reg & 0xFFCu);
  mmConfigByteOffset = static_cast<uint8_t>(reg & 3);
  return true;
}

uint8_t HwAccess::readMmConfig8(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg) {
  if (!formMmConfigAddress(bus, device, function, reg)) return 0xFF;
  return static_cast<uint8_t>(readMem32(mmConfigAddress) >> (8 * mmConfigByteOffset));
}

uint16_t HwAccess::readMmConfig16(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg) {
  if (!formMmConfigAddress(bus, device, function, reg)) return 0xFFFF;
  uint32_t dword = readMem32(mmConfigAddress);
  return static_cast<uint16_t>(mmConfigByteOffset == 0 ? dword : dword >> 16);
}

uint32_t HwAccess::readMmConfig32(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg) {
  if (!formMmConfigAddress(bus, device, function, reg)) return 0xFFFFFFFF;
  return readMem32(mmConfigAddress);
}

// The narrow writes go through a double-word read-modify-write: the other
// bytes of the double word are written back as read.
bool HwAccess::writeMmConfig8(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg, uint8_t value) {
  if (!formMmConfigAddress(bus, device, function, reg)) return false;
  uint32_t shift = 8 * mmConfigByteOffset;
  uint32_t dword = readMem32(mmConfigAddress) & ~(0xFFu << shift);
  return writeMem32(mmConfigAddress, dword | static_cast<uint32_t>(value) << shift);
}

bool HwAccess::writeMmConfig16(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg, uint16_t value) {
  if (!formMmConfigAddress(bus, device, function, reg)) return false;
  uint32_t dword = readMem32(mmConfigAddress);
  dword = mmConfigByteOffset == 0 ? (dword & 0xFFFF0000u) | value : (dword & 0x0000FFFFu) | uint32_t(value) << 16;
  return writeMem32(mmConfigAddress, dword);
}

bool HwAccess::writeMmConfig32(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg, uint32_t value) {
  if (!formMmConfigAddress(bus, device, function, reg)) return false;
  return writeMem32(mmConfigAddress, value);
}

bool HwAccess::readMmConfigSpace(uint8_t bus, uint8_t device, uint8_t function, uint32_t* destination) {
  for (uint16_t i = 0; i < PciConfigSpaceDwords; ++i) destination[i] = readMmConfig32(bus, device, function, i * 4);
  return true;
}

bool HwAccess::readMmExtConfigSpace(uint8_t bus, uint8_t device, uint8_t function, uint32_t* destination) {
  for (uint16_t i = 0; i < PciExtConfigSpaceDwords; ++i) destination[i] = readMmConfig32(bus, device, function, i * 4);
  return true;
}

bool HwAccess::writeMmExtConfigSpace(uint8_t bus, uint8_t device, uint8_t function, const uint32_t* source) {
  for (uint16_t i = 0; i < PciExtConfigSpaceDwords; ++i) {
    if (!writeMmConfig32(bus, device, function, i * 4, source[i])) return false;
  }
  return true;
}

// The first device present answers through mechanism #1; the candidate
// whose window returns the same identity and class for that device is the
// base. Only that one device is tried.
void HwAccess::discoverMmConfigBase() {
  mmConfigFound = 0;
  mmConfigBase = NoMmConfigBase;
  for (uint16_t bus = 0; bus < 256; ++bus) {
    for (uint8_t device = 0; device < 32; ++device) {
      uint32_t id = readConfig32(static_cast<uint8_t>(bus), device, 0, PciVendorDeviceReg);
      if (id == 0xFFFFFFFF) continue;  // no device
      uint32_t classRev = readConfig32(static_cast<uint8_t>(bus), device, 0, PciClassRevisionReg);
      for (uint32_t candidate = HighestCandidate; candidate > CandidateFloor; candidate -= CandidateStep) {
        mmConfigBase = candidate;
        if (readMmConfig32(static_cast<uint8_t>(bus), device, 0, PciVendorDeviceReg) == id &&
            readMmConfig32(static_cast<uint8_t>(bus), device, 0, PciClassRevisionReg) == classRev) {
          mmConfigFound = 1;
          return;
        }
      }
      mmConfigBase = NoMmConfigBase;
      return;
    }
  }
}
