// PCI configuration mechanism #1: the address double word at CF8h, the data
// at CFCh..CFFh. Every width, the packed forms, whole spaces and the
// indirect registers of the processor's northbridge function.
#include "hw/hw_access.h"

static const uint16_t ConfigAddressPort = 0xCF8;  // mechanism #1 address register
static const uint16_t ConfigDataPort = 0xCFC;     // data window CFCh..CFFh
static const uint32_t ConfigEnable = 0x80000000;  // address bit 31: configuration cycle
static const uint16_t ConfigSpaceDwords = 64;     // registers 00h..FCh
static const uint16_t ExtConfigSpaceDwords = 1024;  // registers 000h..FFCh

// The offset/data pairs of the indirect registers live in bus 0, device
// 18h, function 2 (the processor's DRAM controller function).
static const uint8_t IndirectDevice = 0x18;
static const uint8_t IndirectFunction = 2;
static const uint32_t IndirectWrite = 0x40000000;  // offset bit 30: the access is a write
static const uint32_t IndirectDone = 0x80000000;   // offset bit 31: the access has completed

// The hardware completes an indirect access within a few bus cycles; 10000
// configuration reads (about 10 ms) are far beyond that. A register that
// never reports completion ends the poll instead of hanging the program.
static const uint16_t IndirectPollReads = 10000;

void HwAccess::formConfigAddress(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg) {
  configAddress = ConfigEnable
                + ((reg >> 8) & 0x0Fu) * 0x01000000u  // register bits 11..8 to bits 27..24
                + bus * 0x10000u                      // bits 23..16
                + device * 0x800u                     // bits 15..11
                + function * 0x100u                   // bits 10..8
                + (reg & 0xFCu);                      // bits 7..2
  configDataPort = static_cast<uint16_t>(ConfigDataPort + (reg & 3));
}

uint8_t HwAccess::readConfig8(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg) {
  formConfigAddress(bus, device, function, reg);
  outPort32(ConfigAddressPort, configAddress);
  return inPort8(configDataPort);
}

uint16_t HwAccess::readConfig16(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg) {
  formConfigAddress(bus, device, function, reg);
  outPort32(ConfigAddressPort, configAddress);
  return inPort16(configDataPort);
}

uint32_t HwAccess::readConfig32(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg) {
  formConfigAddress(bus, device, function, reg);
  outPort32(ConfigAddressPort, configAddress);
  return inPort32(configDataPort);
}

void HwAccess::writeConfig8(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg, uint8_t value) {
  formConfigAddress(bus, device, function, reg);
  outPort32(ConfigAddressPort, configAddress);
  outPort8(configDataPort, value);
}

void HwAccess::writeConfig16(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg, uint16_t value) {
  formConfigAddress(bus, device, function, reg);
  outPort32(ConfigAddressPort, configAddress);
  outPort16(configDataPort, value);
}

void HwAccess::writeConfig32(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg, uint32_t value) {
  formConfigAddress(bus, device, function, reg);
  outPort32(ConfigAddressPort, configAddress);
  outPort32(configDataPort, value);
}

void HwAccess::readConfigSpace(uint8_t bus, uint8_t device, uint8_t function, uint32_t* destination) {
  for (uint16_t i = 0; i < ConfigSpaceDwords; ++i) destination[i] = readConfig32(bus, device, function, i * 4);
}

void HwAccess::readExtConfigSpace(uint8_t bus, uint8_t device, uint8_t function, uint32_t* destination) {
  for (uint16_t i = 0; i < ExtConfigSpaceDwords; ++i) destination[i] = readConfig32(bus, device, function, i * 4);
}

void HwAccess::writeConfigSpace(uint8_t bus, uint8_t device, uint8_t function, const uint32_t* source) {
  for (uint16_t i = 0; i < ConfigSpaceDwords; ++i) writeConfig32(bus, device, function, i * 4, source[i]);
}

void HwAccess::writeExtConfigSpace(uint8_t bus, uint8_t device, uint8_t function, const uint32_t* source) {
  for (uint16_t i = 0; i < ExtConfigSpaceDwords; ++i) writeConfig32(bus, device, function, i * 4, source[i]);
}

// Packed coordinates: bus in bits 15..8, device in 7..3, function in 2..0.
static uint8_t packedBus(uint16_t packed) { return static_cast<uint8_t>(packed >> 8); }
static uint8_t packedDevice(uint16_t packed) { return static_cast<uint8_t>((packed >> 3) & 0x1F); }
static uint8_t packedFunction(uint16_t packed) { return static_cast<uint8_t>(packed & 7); }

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

// Polls the offset register until the hardware sets its done bit.
static bool indirectDone(HwAccess& hw, uint16_t reg) {
  for (uint16_t i = 0; i < IndirectPollReads; ++i) {
    if (hw.readConfig32(0, IndirectDevice, IndirectFunction, reg) & IndirectDone) return true;
  }
  return false;
}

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
