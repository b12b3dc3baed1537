// Big real mode: the test for a V86 monitor and the switch that gives FS
// its flat limit.
#include "hw/flat_memory.h"

#include "hw/descriptor_table.h"
#include "platform/platform.h"

const DescriptorTable FlatDescriptorTemplate = {
    {0x0000, 0x0000, 0x00, 0x00, 0x00, 0x00},  // null descriptor
    {0xFFFF, 0x0000, 0x00, 0x9A, 0x00, 0x00},  // present, ring 0, execute/read; 16-bit, bytes
    {0xFFFF, 0x0000, 0x00, 0x92, 0xCF, 0x00},  // present, ring 0, read/write; 4 KB units, 32-bit, limit FFFFFh
};

// Both fields are filled in on the stack copy at run time.
const DescriptorTableRegister FlatRegisterTemplate = {0, 0};

// Under a V86 monitor LGDT and the CR0 write are privileged: the monitor
// would end the program with an exception or, worse, emulate part of the
// switch. The processor mode is therefore tested before any hardware is
// touched, and the caller is told instead.
FlatMemory::FlatMemory() : state(FlatMemoryState::ProtectedMode) {
  if (plat::protectedMode()) return;
  bool controllerTookSequence = enableA20();
  if (!loadFlatSegment()) return;
  state = FlatMemoryState::A20Off;  // FS is flat; whether A20 is on is seen next
  if (openA20(controllerTookSequence)) state = FlatMemoryState::Open;
}

bool FlatMemory::loadFlatSegment() {
  if (plat::protectedMode()) return false;
  DescriptorTable table = FlatDescriptorTemplate;
  DescriptorTableRegister image = FlatRegisterTemplate;
  image.limit = sizeof(DescriptorTable) - 1;  // 0017h
  image.base = plat::linearAddress(&table);
  uint32_t flags = plat::saveFlagsDisableInterrupts();
  plat::enterBigRealMode(&image);
  plat::restoreFlags(flags);
  return true;
}

// A disk cache that moves data through the BIOS block move, or a BIOS whose
// disk code switches modes, returns from a DOS file call with 64 KB segment
// limits. The next FS offset above FFFFh would then raise #GP, which in real
// mode is a jump through the IRQ5 vector: the machine hangs. So after any
// DOS or BIOS call the limit is set again, the same way as at the start and
// with interrupts disabled, before memory is touched.
void FlatMemory::keepFlatLimit() {
  if (state != FlatMemoryState::ProtectedMode && plat::flatLimitMayBeLost()) loadFlatSegment();
}
