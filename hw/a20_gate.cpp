// The A20 gate: the keyboard controller's output port (ports 60h and 64h),
// checked across the 1 MB wrap, with the fast gate (port 92h) and the BIOS
// (INT 15h AX=2401h) as the fallbacks, each checked in turn.
#include "hw/flat_memory.h"
#include "platform/platform.h"

namespace {

const uint16_t KbcData = 0x60;           // data port
const uint16_t KbcCommand = 0x64;        // command (write) and status (read) port
const uint8_t KbcInputFull = 0x02;       // status bit 1: controller has not taken the last byte
const uint8_t KbcWriteOutputPort = 0xD1; // command: next data byte is the output port
const uint8_t OutputPortA20On = 0xDF;    // output port with A20 (bit 1) on, reset line inactive
const uint8_t KbcNullCommand = 0xFF;     // no operation; lets the output port settle

// A controller takes a byte within microseconds; a status read costs about
// a microsecond on the ISA bus, so 50000 reads (about 50 ms) are ample. A
// board without a controller reads FFh here, and the wait gives up instead
// of hanging the program.
const uint32_t KbcWaitReads = 50000;

const uint16_t FastGate = 0x92;         // system control port A
const uint8_t FastGateA20 = 0x02;       // bit 1: A20 on
const uint8_t FastGateReset = 0x01;     // bit 0: resets the processor when written as 1
const uint16_t RefreshPort = 0x61;      // port B, read as a bus delay
const uint32_t A20Bit = 0x100000;       // address bit 20
// Interrupt vector 80h: a double word below 1 MB on every PC, which no
// hardware interrupt and nothing the program calls uses while it is tested.
const uint32_t A20TestAddress = 0x80 * 4;

// A gate follows its command within microseconds; some controllers take a
// millisecond or two before the output port reaches the line. Each round of
// the test costs a port read (about a microsecond on the ISA or LPC bus),
// so the long test waits some tens of milliseconds before it gives up, the
// short one only asks whether A20 is on already.
const uint32_t A20LongTest = 65536;
const uint32_t A20ShortTest = 32;

bool kbcReady() {
  for (uint32_t i = 0; i < KbcWaitReads; ++i) {
    if ((plat::inb(KbcCommand) & KbcInputFull) == 0) return true;
  }
  return false;
}

}  // namespace

bool FlatMemory::kbcAnswers() { return kbcReady(); }

// After a wait has timed out the controller is absent or stuck: the
// remaining bytes are not written, since nothing would take them.
bool FlatMemory::enableA20() {
  uint32_t flags = plat::saveFlagsDisableInterrupts();
  bool done = kbcReady();
  if (done) {
    plat::outb(KbcCommand, KbcWriteOutputPort);
    done = kbcReady();
  }
  if (done) {
    plat::outb(KbcData, OutputPortA20On);
    done = kbcReady();
  }
  if (done) {
    plat::outb(KbcCommand, KbcNullCommand);
    done = kbcReady();
  }
  plat::restoreFlags(flags);
  return done;
}

// While A20 is off, bit 20 of every address is dropped: the double word 1 MB
// above the probe is the probe itself, and it reads back each value just
// written there. Once a read differs, bit 20 reaches memory. The probe is
// put back as it was; the bytes above 1 MB may belong to a RAM disk or a
// cache and are only read.
bool FlatMemory::a20Passes(uint32_t rounds) {
  uint32_t saved = plat::flatRead32(A20TestAddress);
  uint32_t counter = saved;
  bool passes = false;
  for (uint32_t i = 0; i < rounds && !passes; ++i) {
    plat::flatWrite32(A20TestAddress, ++counter);
    plat::inb(RefreshPort);
    passes = plat::flatRead32(A20TestAddress + A20Bit) != counter;
  }
  plat::flatWrite32(A20TestAddress, saved);
  return passes;
}

// The controller's sequence has run (enableA20). A controller that took
// every byte may still be slow to move the line, so its result gets the
// long test; otherwise A20 may only be on from the start. Then the fast
// gate, bit 1 of port 92h, written with bit 0 clear, since a 1 there resets
// the processor; then the BIOS. Interrupts stay off around each switch, as
// in the controller's sequence.
bool FlatMemory::openA20(bool controllerTookSequence) {
  if (a20Passes(controllerTookSequence ? A20LongTest : A20ShortTest)) return true;

  uint32_t flags = plat::saveFlagsDisableInterrupts();
  uint8_t port = plat::inb(FastGate);
  plat::outb(FastGate, static_cast<uint8_t>((port | FastGateA20) & ~FastGateReset));
  plat::restoreFlags(flags);
  if (a20Passes(A20LongTest)) return true;

  bool biosTookIt = plat::biosEnableA20();
  keepFlatLimit();  // the BIOS may have left 64 KB limits behind
  return biosTookIt && a20Passes(A20LongTest);
}
