// Keyboard controller: commands at 64h, data at 60h, the output port that
// carries the A20 gate, key presses.
#include "sim/hw/kbc.h"

namespace sim {

namespace {
const uint8_t OutputPortReset = 0xDD;  // system reset line high, A20 off, buffers as idle
const uint8_t StatusIdle = 0x14;       // bit 2: self-test passed; bit 4: keyboard not inhibited
}  // namespace

KeyboardController::KeyboardController(IoBus& bus, bool present, bool a20On, int busyReads)
    : present_(present), busyReadsPerByte_(busyReads), outputPort_(OutputPortReset) {
  setA20(a20On);
  if (!present) return;
  bus.claim(KbcData, 1, *this);
  bus.claim(KbcCommand, 1, *this);
}

uint32_t KeyboardController::ioRead(uint16_t port, unsigned) {
  return port == KbcCommand ? readStatus() : readData();
}

void KeyboardController::ioWrite(uint16_t port, unsigned, uint32_t value) {
  if (port == KbcCommand) writeCommand(uint8_t(value));
  else writeData(uint8_t(value));
}

void KeyboardController::setOutputPort(uint8_t value) {
  outputPort_ = value;
  a20Line_.set((value & KbcOutputA20) != 0);
}

bool KeyboardController::accept() {
  if (busyReads_ > 0) {  // the controller has not taken the last byte: this one is lost
    ++busyWrites_;
    return false;
  }
  busyReads_ = busyReadsPerByte_;
  return true;
}

uint8_t KeyboardController::readStatus() {
  if (!present_) return 0xFF;  // nothing drives the bus
  uint8_t status = StatusIdle;
  if (outputBuffer_) status |= KbcOutputFull;
  if (busyReads_ > 0) {
    status |= KbcInputFull;
    --busyReads_;
  }
  return status;
}

uint8_t KeyboardController::readData() {
  if (!present_) return 0xFF;
  if (!outputBuffer_) return 0x00;  // no scan code pending
  uint8_t v = *outputBuffer_;
  outputBuffer_.reset();
  lastKey_ = pressed_;
  pressed_.reset();
  irq_.set(false);
  return v;
}

void KeyboardController::writeCommand(uint8_t command) {
  if (!present_ || !accept()) return;
  ++commands_;
  // D1h arms the output-port write; any other command disarms it (FFh is
  // the null command that flushes the sequence on many controllers).
  expectOutputByte_ = command == KbcWriteOutput;
}

void KeyboardController::writeData(uint8_t value) {
  if (!present_ || !accept()) return;
  if (expectOutputByte_) {
    setOutputPort(value);
    ++outputWrites_;
    expectOutputByte_ = false;
  }
}

bool KeyboardController::press(uint16_t code) {
  if (!present_) return false;
  outputBuffer_ = uint8_t(code >> 8);
  pressed_ = code;
  irq_.set(true);
  return true;
}

}  // namespace sim
