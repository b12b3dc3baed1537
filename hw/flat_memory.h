// Opens the 4 GB physical address space to real-mode code ("big real mode"):
// A20 on through the keyboard controller, and FS with base 0 and a 4 GB limit.
// Afterwards every physical address is an FS offset.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

// What the set-up came to; the caller decides what the user reads.
enum class FlatMemoryState : uint8_t {
  Open,           // A20 on and FS flat
  ProtectedMode,  // a V86 monitor runs: nothing was touched
  A20Off,         // FS flat, but no gate switched A20 on: memory above 1 MB wraps
};

class FlatMemory {
 public:
  // Under a V86 monitor touches nothing and says so in state; otherwise
  // enableA20, loadFlatSegment, and openA20 with what enableA20 achieved.
  // Nothing of it is undone later.
  FlatMemory();

  FlatMemoryState state;

  // Switches the A20 gate on with the controller's write-output-port
  // command. False when the controller stopped taking bytes: the rest of
  // the sequence is then left out.
  bool enableA20();
  // Makes sure A20 is on, FS being flat: tests it after the controller's
  // sequence (a longer test when the controller took every byte), then
  // tries the fast gate (port 92h) and the BIOS (INT 15h AX=2401h), testing
  // after each. False when A20 is still off.
  bool openA20(bool controllerTookSequence);
  // Whether address bit 20 reaches memory: the double word of interrupt
  // vector 80h written, read back 1 MB higher, up to rounds times (a gate
  // may take a moment to follow its command), then put back. Writes
  // nothing above 1 MB.
  bool a20Passes(uint32_t rounds);
  // Reads the controller's status port only: true when its input buffer is
  // empty within the same bound the A20 sequence waits, so that a board
  // without a controller (the port reads FFh) answers false.
  static bool kbcAnswers();
  // Gives FS its flat limit by a brief switch into protected mode. False,
  // touching nothing, when the processor already runs in protected mode.
  bool loadFlatSegment();
  // Gives FS its flat limit again when a DOS or BIOS call has run since it
  // was last set (plat::flatLimitMayBeLost). HwAccess's memory operations
  // call it before they touch memory; the primitives below do not.
  void keepFlatLimit();

  // The platform's primitives, inline where the platform has them inline:
  // a block copy pays no call per byte.
  uint8_t read8(uint32_t address) { return plat::flatRead8(address); }
  uint16_t read16(uint32_t address) { return plat::flatRead16(address); }
  uint32_t read32(uint32_t address) { return plat::flatRead32(address); }
  void write8(uint32_t address, uint8_t value) { plat::flatWrite8(address, value); }
  void write16(uint32_t address, uint16_t value) { plat::flatWrite16(address, value); }
  void write32(uint32_t address, uint32_t value) { plat::flatWrite32(address, value); }
};
