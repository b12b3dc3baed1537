// The fields of a segment descriptor.
#include "sim/descriptor.h"

namespace sim {

namespace {
const uint8_t Granularity = 0x80;  // byte 6 bit 7: the limit counts 4 KB pages
}  // namespace

Descriptor decodeDescriptor(const uint8_t (&d)[8]) {
  Descriptor r;
  r.limit = uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[6] & 0x0F) << 16;
  if (d[6] & Granularity) r.limit = r.limit << 12 | 0xFFF;
  r.base = uint32_t(d[2]) | uint32_t(d[3]) << 8 | uint32_t(d[4]) << 16 | uint32_t(d[7]) << 24;
  r.access = d[5];
  return r;
}

}  // namespace sim
