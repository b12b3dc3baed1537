// PCI configuration: the ports of mechanism #1, the registers of a
// function's header that hw/ reads, and the layout of the memory-mapped
// window. Every file of hw/ takes these numbers from here.
#pragma once

#include <stdint.h>

// Mechanism #1.
const uint16_t PciConfigAddressPort = 0xCF8;  // address register (a double word)
const uint16_t PciConfigDataPort = 0xCFC;     // data window CFCh..CFFh
const uint32_t PciConfigEnable = 0x80000000;  // address bit 31: a configuration cycle

// Registers of the configuration header.
const uint16_t PciVendorDeviceReg = 0x00;   // device ID << 16 | vendor ID
const uint16_t PciClassRevisionReg = 0x08;  // class code << 8 | revision
const uint16_t PciHeaderTypeReg = 0x0E;     // header type
const uint8_t PciMultiFunction = 0x80;      // header type bit 7: functions 1..7 may exist

// Sizes of a function's configuration space.
const uint16_t PciConfigSpaceDwords = 64;      // registers 00h..FCh
const uint16_t PciExtConfigSpaceDwords = 1024;  // registers 000h..FFCh

// The memory-mapped (enhanced) window: 1 MB per bus, 32 KB per device, 4 KB
// per function.
const uint32_t PciMmBusStride = 0x100000;
const uint32_t PciMmDeviceStride = 0x8000;
const uint32_t PciMmFunctionStride = 0x1000;

// The processor's own functions on bus 0 (AMD): device 18h is the first
// node, function 2 its DRAM controller with the indirect registers.
const uint8_t PciNorthbridgeDevice = 0x18;
const uint8_t PciDramControllerFunction = 2;
const uint32_t PciAmdFamily10hNode = 0x12001022;  // device 1200h, vendor 1022h (AMD)
