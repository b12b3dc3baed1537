// The A20 gate through the keyboard controller's output port (ports 60h and
// 64h). Returns false when the controller does not take a byte in time.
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
