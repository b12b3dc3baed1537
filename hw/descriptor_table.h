// The descriptor table that gives FS its flat 4 GB limit, and the register
// image that LGDT loads. Both are handed to the processor as raw bytes.
#pragma once

#include <stdint.h>

// One 8-byte segment descriptor, fields in the processor's byte order.
struct __attribute__((packed)) SegmentDescriptor {
  uint16_t limitLow;    // limit bits 15..0
  uint16_t baseLow;     // base bits 15..0
  uint8_t baseMiddle;   // base bits 23..16
  uint8_t access;       // present, privilege, type
  uint8_t flagsLimit;   // granularity, size, limit bits 19..16
  uint8_t baseHigh;     // base bits 31..24
};
static_assert(sizeof(SegmentDescriptor) == 8, "a descriptor is 8 bytes");
static_assert(__builtin_offsetof(SegmentDescriptor, baseMiddle) == 4, "baseMiddle at 4");
static_assert(__builtin_offsetof(SegmentDescriptor, access) == 5, "access at 5");
static_assert(__builtin_offsetof(SegmentDescriptor, flagsLimit) == 6, "flagsLimit at 6");
static_assert(__builtin_offsetof(SegmentDescriptor, baseHigh) == 7, "baseHigh at 7");

// Selectors 00h, 08h and 10h.
struct __attribute__((packed)) DescriptorTable {
  SegmentDescriptor null;  // 00h: never loaded
  SegmentDescriptor code;  // 08h: 16-bit code, base 0, limit FFFFh; never loaded
  SegmentDescriptor data;  // 10h: 32-bit data, base 0, limit 4 GB; loaded into FS
};
static_assert(sizeof(DescriptorTable) == 24, "three descriptors, 24 bytes");
static_assert(__builtin_offsetof(DescriptorTable, code) == 0x08, "code selector 08h");
static_assert(__builtin_offsetof(DescriptorTable, data) == 0x10, "data selector 10h");

// The 6-byte operand of LGDT.
struct __attribute__((packed)) DescriptorTableRegister {
  uint16_t limit;  // size of the table in bytes, minus 1
  uint32_t base;   // linear address of the table
};
static_assert(sizeof(DescriptorTableRegister) == 6, "LGDT operand is 6 bytes");
static_assert(__builtin_offsetof(DescriptorTableRegister, base) == 2, "base at 2");

extern const DescriptorTable FlatDescriptorTemplate;
extern const DescriptorTableRegister FlatRegisterTemplate;
