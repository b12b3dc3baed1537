// PCI configuration mechanism #1: the address double word at CF8h, the data
// at CFCh..CFFh. Every width, the packed forms, whole spaces and the
// indirect registers of the processor's northbridge function.
#include "hw/hw_access.h"
#include "hw/pci_regs.h"

namespace {

// The offset/data pairs of the indirect registers live in bus 0, device
// 18h, function 2 (the processor's DRAM controller function).
const uint8_t IndirectDevice = PciNorthbridgeDevice;
const uint8_t IndirectFunction = PciDramControllerFunction;
const uint32_t IndirectWrite = 0x40000000;  // offset bit 30: the access is a write
const uint32_t IndirectDone = 0x80000000;   // offset bit 31: the access has completed

// The hardware completes an indirect access within a few bus cycles; 10000
// configuration reads (about 10 ms) are far beyond that. A register that
// never reports completion ends the poll instead of hanging the program.
const uint16_t IndirectPollReads = 10000;

}  // namespace

void HwAccess::formConfigAddress(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg) {
  configAddress = PciConfigEnable
                + ((reg >> 8) & 0x0Fu) * 0x01000000u  // register bits 11..8 to bits 27..24
                + bus * 0x10000u                      // bits 23..16
                + device * 0x800u                     // bits 15..11
                + function * 0x100u                   // bits 10..8
                + (reg & 0xFCu);                      // bits 7..2
  configDataPort = static_cast<uint16_t>(PciConfigDataPort + (reg & 3));
}

uint8_t HwAccess::readConfig8(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg) {
  formConfigAddress(bus, device, function, reg);
  outPort32(PciConfigAddressPort, configAddress);
  return inPort8(configDataPort);
}

uint16_t HwAccess::readConfig16(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg) {
  formConfigAddress(bus, device, function, reg);
  outPort32(PciConfigAddressPort, configAddress);
  return inPort16(configDataPort);
}

uint32_t HwAccess::readConfig32(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg) {
  formConfigAddress(bus, device, function, reg);
  outPort32(PciConfigAddressPort, configAddress);
  return inPort32(configDataPort);
}

void HwAccess::writeConfig8(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg, uint8_t value) {
  formConfigAddress(bus, device, function, reg);
  outPort32(PciConfigAddressPort, configAddress);
  outPort8(configDataPort, value);
}

void HwAccess::writeConfig16(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg, uint16_t value) {
  formConfigAddress(bus, device, function, reg);
  outPort32(PciConfigAddressPort, configAddress);
  outPort16(configDataPort, value);
}

void HwAccess::writeConfig32(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg, uint32_t value) {
  formConfigAddress(bus, device, function, reg);
  outPort32(PciConfigAddressPort, configAddress);
  outPort32(configDataPort, value);
}

void HwAccess::readConfigSpace(uint8_t bus, uint8_t device, uint8_t function, uint32_t* destination) {
  for (uint16_t i = 0; i < PciConfigSpaceDwords; ++i) destination[i] = readConfig32(bus, device, function, i * 4);
}

void HwAccess::readExtConfigSpace(uint8_t bus, uint8_t device, uint8_t function, uint32_t* destination) {
  for (uint16_t i = 0; i < PciExtConfigSpaceDwords; ++i) destination[i] = readConfig32(bus, device, function, i * 4);
}

void HwAccess::writeConfigSpace(uint8_t bus, uint8_t device, uint8_t function, const uint32_t* source) {
  for (uint16_t i = 0; i < PciConfigSpaceDwords; ++i) writeConfig32(bus, device, function, i * 4, source[i]);
}

void HwAccess::writeExtConfigSpace(uint8_t bus, uint8_t device, uint8_t function, const uint32_t* source) {
  for (uint16_t i = 0; i < PciExtConfigSpaceDwords; ++i) writeConfig32(bus, device, function, i * 4, source[i]);
}

namespace {

// Packed coordinates: bus in bits 15..8, device in 7..3, function in 2..0.
uint8_t packedBus(uint16_t packed) { return static_cast<uint8_t>(packed >> 8); }
uint8_t packedDevice(uint16_t packed) { return static_cast<uint8_t>((packed >> 3) & 0x1F); }
uint8_t packedFunction(uint16_t packed) { return static_cast<uint8_t>(packed & 7); }

}  // namespace

uint8_t HwAccess::readConfig8(uint16_t packed, uint16_t reg) {
  return readConfig8(packedBus(packed), packedDevice(packed), packedFunction(packed), reg);
}

uint16_t HwAccess::readConfig16(uint16_t packed, uint16_t reg) {
  return readConfig16(packedBus(packed), packedDevice(packed), packedFunction(packed), reg);
}

uint32_t HwAccess::readConfig32(uint16_t packed, uint16_t reg) {
  return readConfig32(packedBus(packed), packedDevice(packed), packedFunction(packed), reg);
}

void HwAccess::writeConfig8(uint16_t packed, uint16_t reg, uint8_t value) {
  writeConfig8(packedBus(packed), packedDevice(packed), packedFunction(packed), reg, value);
}

void HwAccess::writeConfig16(uint16_t packed, uint16_t reg, uint16_t value) {
  writeConfig16(packedBus(packed), packedDevice(packed), packedFunction(packed), reg, value);
}

void HwAccess::writeConfig32(uint16_t packed, uint16_t reg, uint32_t value) {
  writeConfig32(packedBus(packed), packedDevice(packed), packedFunction(packed), reg, value);
}

void HwAccess::readConfigSpace(uint16_t packed, uint32_t* destination) {
  readConfigSpace(packedBus(packed), packedDevice(packed), packedFunction(packed), destination);
}

void HwAccess::writeConfigSpace(uint16_t packed, const uint32_t* source) {
  writeConfigSpace(packedBus(packed), packedDevice(packed), packedFunction(packed), source);
}

namespace {

// Polls the offset register until the hardware sets its done bit.
bool indirectDone(HwAccess& hw, uint16_t reg) {
  for (uint16_t i = 0; i < IndirectPollReads; ++i) {
    if (hw.readConfig32(0, IndirectDevice, IndirectFunction, reg) & IndirectDone) return true;
  }
  return false;
}

}  // namespace

uint32_t HwAccess::readConfigIndirect(uint16_t reg, uint32_t offset) {
  writeConfig32(0, IndirectDevice, IndirectFunction, reg, offset);
  if (!indirectDone(*this, reg)) return 0xFFFFFFFF;  // never completed: read as absent
  return readConfig32(0, IndirectDevice, IndirectFunction, reg + 4);
}

void HwAccess::writeConfigIndirect(uint16_t reg, uint32_t offset, uint32_t data) {
  writeConfig32(0, IndirectDevice, IndirectFunction, reg + 4, data);
  writeConfig32(0, IndirectDevice, IndirectFunction, reg, offset | IndirectWrite);
  indirectDone(*this, reg);
}
