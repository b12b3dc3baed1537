// The device search over mechanism #1: by vendor and device ID (mode 0) or
// by class code (mode 1), with FFFFh / FFh parts of the wanted value as
// wildcards.
#include "hw/hw_access.h"
#include "hw/pci_regs.h"

namespace {

const uint8_t MatchById = 0;
const uint8_t MatchByClass = 1;

// The class-code bytes that a wanted value may give as FFh: none, one, or
// two of them (programming interface, subclass, base class), never all three.
const uint32_t ClassWildcards[] = {
    0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00,
};

}  // namespace

uint8_t HwAccess::matchDevice(uint8_t bus, uint8_t device, uint8_t function, uint32_t wanted, uint8_t mode) {
  if (mode == MatchById) {
    uint32_t id = readConfig32(bus, device, function, PciVendorDeviceReg);
    if (wanted == id) return 1;
    if ((wanted & 0xFFFF) == 0xFFFF && (wanted >> 16) == (id >> 16)) return 1;        // any vendor
    if ((wanted >> 16) == 0xFFFF && (wanted & 0xFFFF) == (id & 0xFFFF)) return 1;     // any device
    return 0;
  }
  if (mode == MatchByClass) {
    uint32_t classCode = readConfig32(bus, device, function, PciClassRevisionReg) >> 8;
    for (uint32_t wildcard : ClassWildcards) {
      if ((classCode | wildcard) == wanted) return 1;
    }
  }
  return 0;
}

uint16_t HwAccess::findDevice(uint32_t wanted, uint8_t index, uint8_t mode) {
  for (uint16_t bus = 0; bus < 256; ++bus) {
    for (uint8_t device = 0; device < 32; ++device) {
      uint8_t b = static_cast<uint8_t>(bus);
      if (readConfig32(b, device, 0, PciVendorDeviceReg) == 0xFFFFFFFF) continue;
      uint8_t functions = (readConfig8(b, device, 0, PciHeaderTypeReg) & PciMultiFunction) ? 8 : 1;
      for (uint8_t function = 0; function < functions; ++function) {
        if (!matchDevice(b, device, function, wanted, mode)) continue;
        if (index == 0) return static_cast<uint16_t>(bus << 8 | device << 3 | function);
        --index;
      }
    }
  }
  return NoDevice;
}

uint16_t HwAccess::findDeviceById(uint32_t id, uint8_t index) { return findDevice(id, index, MatchById); }

uint16_t HwAccess::findDeviceByClass(uint32_t classCode, uint8_t index) {
  return findDevice(classCode, index, MatchByClass);
}
