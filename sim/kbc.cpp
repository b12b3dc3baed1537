// Keyboard controller: commands at 64h, data at 60h, the output port that
// carries the A20 gate, and the refresh toggle at 61h.
#include "sim/kbc.h"

namespace sim {

namespace {
constexpr int kBusyStatusReads = 2;     // the controller takes a byte this many status reads later
constexpr uint8_t kOutputPortReset = 0xDD;  // system reset line high, A20 off, buffers as idle
}  // namespace

KeyboardController::KeyboardController(bool present, bool a20On)
    : present_(present), outputPort_(kOutputPortReset) {
  setA20(a20On);
}

void KeyboardController::accept() {
  if (busyReads_ > 0) ++busyWrites_;  // a careless driver overruns the buffer
  busyReads_ = kBusyStatusReads;
}

uint8_t KeyboardController::readStatus() {
  if (!present_) return 0xFF;  // nothing drives the bus
  uint8_t status = 0x14;       // bit 2: self-test passed; bit 4: keyboard not inhibited
  if (busyReads_ > 0) {
    status |= kKbcInputFull;
    --busyReads_;
  }
  return status;
}

uint8_t KeyboardController::readData() {
  if (!present_) return 0xFF;
  return 0x00;  // no scan code pending
}

void KeyboardController::writeCommand(uint8_t command) {
  if (!present_) return;
  accept();
  ++commands_;
  // D1h arms the output-port write; any other command disarms it (FFh is
  // the null command that flushes the sequence on many controllers).
  expectOutputByte_ = command == kKbcWriteOutput;
}

void KeyboardController::writeData(uint8_t value) {
  if (!present_) return;
  accept();
  if (expectOutputByte_) {
    outputPort_ = value;
    ++outputWrites_;
    expectOutputByte_ = false;
  }
}

uint8_t KeyboardController::readSystemControl() {
  port61_ ^= kRefreshToggle;  // every read sees the refresh bit flip
  return port61_;
}

}  // namespace sim
