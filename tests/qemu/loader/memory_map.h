// Where the loader keeps what, in the machine's memory. The loader itself
// is one 64 KB segment for code, data and stacks; the programs get the
// conventional memory from FirstMcb up to what the BIOS reports; the files
// of the drive live in extended memory, out of the programs' reach.
#pragma once

#include <stdint.h>

namespace qmap {

const uint16_t LoaderSegment = 0x1000;      // 10000h-1FFFFh, loaded by the boot sector
const uint32_t LoaderLinear = 0x10000;
const uint32_t BounceLinear = 0x20000;      // 64 KB between the disk and extended memory
const uint32_t BounceBytes = 0x10000;
const uint16_t ParentPsp = 0x0080;          // the command interpreter's PSP, as pcsim places it
const uint16_t FirstMcb = 0x3000;           // the programs' memory starts behind the bounce buffer
const uint32_t StoreBase = 0x200000;        // the files; 1-2 MB stays free for the programs' own tests

// The loader's objects by linear address: its segment never moves.
inline uint32_t linear(const void* object) {
  return LoaderLinear + static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object));
}
inline uint32_t linear(uint16_t segment, uint16_t offset) { return uint32_t{segment} * 16 + offset; }

}  // namespace qmap
