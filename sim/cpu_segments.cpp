// Segment loads and limit checks: what a 386 does when FS is loaded and when
// an operand is addressed through a segment.
#include <cstdio>

#include "sim/cpu.h"
#include "sim/descriptor.h"

namespace sim {

namespace {
// Masking off the low three bits turns a selector into the byte offset of its 8-byte entry:
// selector 13h names the entry at 10h.
const uint16_t SelectorIndex = 0xFFF8;  // bits 15..3; bit 2 (LDT) and the RPL are not ours
const uint16_t NullSelectors = 4;       // 0..3 name no descriptor

std::string hex8(uint32_t v) {
  char s[12];
  std::snprintf(s, sizeof s, "%08X", v);
  return s;
}

std::string selectorName(uint16_t selector) {
  char s[8];
  std::snprintf(s, sizeof s, "%Xh", unsigned(selector & SelectorIndex));
  return s;
}
}  // namespace

bool Cpu::fsWritable() const { return Descriptor{0, 0, fsAccess}.writableData(); }

void Cpu::loadFsReal(uint16_t selector) { fsBase = uint32_t(selector) * 16; }

std::optional<SegmentFault> Cpu::loadFsProtected(uint16_t selector, uint32_t gdtBase, uint16_t gdtLimit,
                                                 const ReadByte& read) {
  // Selectors 0 to 3 are null: nothing is read, and FS keeps its base, limit and access byte.
  if (selector < NullSelectors) return std::nullopt;
  const uint32_t entry = selector & SelectorIndex;
  // The entry's last byte must lie within gdtLimit, so selector 10h needs a gdtLimit of at least
  // 17h.
  if (entry + 7 > gdtLimit)
    return SegmentFault{false, "selector " + selectorName(selector) + " lies beyond the descriptor-table limit"};
  uint8_t bytes[8];
  for (uint32_t i = 0; i < 8; ++i) bytes[i] = read(gdtBase + entry + i);
  const Descriptor d = decodeDescriptor(bytes);
  if (!d.loadableIntoDataRegister())
    return SegmentFault{false, "descriptor " + selectorName(selector) + " is not a data or readable code segment"};
  // The type check comes before the present check, so a descriptor that fails both gives #GP, not
  // #NP.
  if (!d.present()) return SegmentFault{true, "descriptor " + selectorName(selector) + " is not present"};
  fsBase = d.base;
  fsLimit = d.limit;
  fsAccess = d.access;
  return std::nullopt;
}

std::optional<SegmentFault> Cpu::checkOffset(Segment segment, uint32_t offset, unsigned size) const {
  const uint32_t last = limit(segment);
  // A size of 0 counts as one byte, and the sum is taken in 64 bits so it cannot wrap. Offset
  // FFFFh with size 2 ends at 10000h, beyond the limit FFFFh. Offset FFFFFFFFh with size 4 is
  // caught against a 4 GB limit.
  if (uint64_t(offset) + (size ? size : 1) - 1 <= last) return std::nullopt;
  return SegmentFault{false, "offset " + hex8(offset) + "h beyond the segment limit " + hex8(last) + "h"};
}

}  // namespace sim
