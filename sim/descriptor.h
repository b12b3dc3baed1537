// A segment descriptor as the processor reads it from a descriptor table:
// eight bytes that hold a base, a 20-bit limit with its granularity, and the
// access byte (present, system or code/data, type).
#pragma once

#include <cstdint>

namespace sim {

const uint8_t DescriptorPresent = 0x80;  // access byte bit 7: P
const uint8_t DescriptorCodeData = 0x10;  // bit 4: S, a code or data segment
const uint8_t DescriptorCode = 0x08;      // bit 3: code (else data)
const uint8_t DescriptorReadWrite = 0x02;  // bit 1: data writable, code readable

struct Descriptor {
  uint32_t base = 0;
  uint32_t limit = 0;  // the last offset in bytes, the granularity applied
  uint8_t access = 0;

  bool present() const { return (access & DescriptorPresent) != 0; }
  // What DS, ES, FS and GS take: a data segment or a readable code segment.
  bool loadableIntoDataRegister() const {
    return (access & DescriptorCodeData) && (!(access & DescriptorCode) || (access & DescriptorReadWrite));
  }
  bool writableData() const {
    return (access & (DescriptorCodeData | DescriptorCode)) == DescriptorCodeData && (access & DescriptorReadWrite);
  }
};

Descriptor decodeDescriptor(const uint8_t (&bytes)[8]);

}  // namespace sim
