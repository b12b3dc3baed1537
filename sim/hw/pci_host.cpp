// PCI configuration spaces and the two ways to reach them.
#include "sim/hw/pci_host.h"

#include <algorithm>

namespace sim {

// The window is clipped to the end of the 32-bit space. A base of F8000000h gives 8000000h bytes,
// which covers buses 0..127 only.
PciHost::PciHost(IoBus& io, MemoryBus& memory, std::optional<uint32_t> windowBase) {
  io.claim(ConfigAddressPort, 1, *this);
  io.claim(ConfigDataPort, 4, *this);
  if (windowBase) memory.claim(*windowBase, std::min<uint64_t>(EcamSize, FourGigabytes - *windowBase), *this);
}

uint32_t PciHost::ioRead(uint16_t port, unsigned size) {
  // Only a double-word read returns the address. A narrower read gets all bits set, which the bus
  // then masks to FFh or FFFFh.
  if (port == ConfigAddressPort) return size == 4 ? address_ : 0xFFFFFFFFu;
  // Extended decoding is asked for on each access. With no function set, it is off.
  return readData(port, size, extended_ && extended_());
}

void PciHost::ioWrite(uint16_t port, unsigned size, uint32_t value) {
  if (port == ConfigAddressPort) {
    // Byte and word writes to CF8h are dropped.
    if (size == 4) writeAddress(value);
    return;
  }
  writeData(port, size, value, extended_ && extended_());
}

void PciHost::add(const PciDeviceSpec& s) {
  // Registers that are not given read zero. A raw dump is truncated at 4 KB or padded with zeros.
  // Adding the same coordinates again replaces the earlier space.
  std::vector<uint8_t> space(ConfigSpaceSize, 0x00);
  if (!s.config.empty()) {
    for (size_t i = 0; i < s.config.size() && i < space.size(); ++i) space[i] = s.config[i];
  } else {
    space[0x00] = uint8_t(s.vendor);
    space[0x01] = uint8_t(s.vendor >> 8);
    space[0x02] = uint8_t(s.deviceId);
    space[0x03] = uint8_t(s.deviceId >> 8);
    space[0x09] = uint8_t(s.classCode);        // programming interface
    space[0x0A] = uint8_t(s.classCode >> 8);   // subclass
    space[0x0B] = uint8_t(s.classCode >> 16);  // base class
    space[0x0E] = s.headerType;
  }
  functions_[key(s.bus, s.device, s.function)] = std::move(space);
}

std::vector<uint8_t>* PciHost::function(uint8_t bus, uint8_t device, uint8_t function) {
  auto it = functions_.find(key(bus, device, function));
  return it == functions_.end() ? nullptr : &it->second;
}

uint8_t PciHost::read8(uint8_t bus, uint8_t device, uint8_t fn, uint16_t reg) {
  std::vector<uint8_t>* f = function(bus, device, fn);
  return f ? (*f)[reg & 0xFFF] : 0xFF;  // absent function: all bits set
}

void PciHost::write8(uint8_t bus, uint8_t device, uint8_t fn, uint16_t reg, uint8_t value) {
  std::vector<uint8_t>* f = function(bus, device, fn);
  // Writes to bytes 0..3 (vendor and device ID) are ignored.
  if (f && (reg & 0xFFF) >= 4) (*f)[reg & 0xFFF] = value;  // the IDs are read-only
}

namespace {
struct Decoded {
  bool enabled;
  uint8_t bus, device, function;
  uint16_t reg;  // dword-aligned register
};

Decoded decode(uint32_t a, bool extendedRegisters) {
  Decoded d;
  d.enabled = (a & 0x80000000u) != 0;     // bit 31: configuration enable
  d.bus = uint8_t(a >> 16);               // bits 23..16
  d.device = uint8_t((a >> 11) & 0x1F);   // bits 15..11
  d.function = uint8_t((a >> 8) & 7);     // bits 10..8
  d.reg = uint16_t(a & 0xFC);             // bits 7..2
  // For example, 80011310h decodes to bus 1, device 2, function 3, register 10h. If bits 27..24
  // also hold 1 and extended decoding is on, the register becomes 110h.
  if (extendedRegisters) d.reg |= uint16_t(((a >> 24) & 0x0F) << 8);  // bits 27..24
  return d;
}
}  // namespace

uint32_t PciHost::readData(uint16_t port, unsigned size, bool extendedRegisters) {
  Decoded d = decode(address_, extendedRegisters);
  uint32_t value = 0;
  for (unsigned i = 0; i < size; ++i) {
    // The data port's low bits select the byte within the double word; an
    // access that runs past CFFh wraps inside the same double word.
    uint16_t reg = uint16_t(d.reg + ((port - ConfigDataPort + i) & 3));
    // When bit 31 is clear, every byte reads FFh.
    uint8_t b = d.enabled ? read8(d.bus, d.device, d.function, reg) : 0xFF;
    value |= uint32_t(b) << (8 * i);
  }
  return value;
}

void PciHost::writeData(uint16_t port, unsigned size, uint32_t value, bool extendedRegisters) {
  Decoded d = decode(address_, extendedRegisters);
  // When bit 31 is clear, the write goes nowhere.
  if (!d.enabled) return;
  for (unsigned i = 0; i < size; ++i) {
    uint16_t reg = uint16_t(d.reg + ((port - ConfigDataPort + i) & 3));
    write8(d.bus, d.device, d.function, reg, uint8_t(value >> (8 * i)));
  }
}

uint8_t PciHost::ecamRead8(uint32_t offset) {
  // The window offset splits into bits 27..20 for the bus, 19..15 for the device, 14..12 for the
  // function and 11..0 for the register. For example, bus 1, device 2, function 3, register 10h
  // sits at offset 113010h.
  return read8(uint8_t(offset >> 20), uint8_t((offset >> 15) & 0x1F), uint8_t((offset >> 12) & 7),
               uint16_t(offset & 0xFFF));
}

void PciHost::ecamWrite8(uint32_t offset, uint8_t value) {
  write8(uint8_t(offset >> 20), uint8_t((offset >> 15) & 0x1F), uint8_t((offset >> 12) & 7),
         uint16_t(offset & 0xFFF), value);
}

}  // namespace sim
