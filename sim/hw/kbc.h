// The keyboard controller (an 8042) at 60h/64h as far as the A20 gate and
// the keyboard need it. The controller
// takes each command or data byte into its input buffer and is busy with
// it for a board-set number of status reads; a byte written while the
// buffer is still full is lost. After command D1h the next byte written to
// 60h, by whoever writes it, becomes the output port, whose bit 1 is the
// A20 gate, driven onto the a20 line. A key press puts its scan code into
// the output buffer (status bit 0), and the irq line (IRQ1) follows the
// buffer: up while a byte waits, down once 60h is read. A board without a
// controller claims no port: both read FFh, so the input-buffer-full bit
// never clears.
#pragma once

#include <cstdint>
#include <optional>

#include "sim/hw/io_bus.h"
#include "sim/hw/line.h"

namespace sim {

const uint16_t KbcData = 0x60;          // data port
const uint16_t KbcCommand = 0x64;       // command (write) / status (read)
const uint8_t KbcOutputFull = 0x01;     // status bit 0: a byte waits at 60h
const uint8_t KbcInputFull = 0x02;      // status bit 1: input buffer full
const uint8_t KbcWriteOutput = 0xD1;    // command: next data byte goes to the output port
const uint8_t KbcOutputA20 = 0x02;      // output port bit 1: A20 gate
// A controller takes a byte within some tens of microseconds, and a status
// read costs about a microsecond on the ISA or LPC bus.
const int KbcBusyReadsDefault = 20;

class KeyboardController : public IoDevice {
 public:
  // Claims 60h and 64h on bus when present.
  KeyboardController(IoBus& bus, bool present, bool a20On, int busyReads = KbcBusyReadsDefault);
  uint32_t ioRead(uint16_t port, unsigned size) override;
  void ioWrite(uint16_t port, unsigned size, uint32_t value) override;
  uint8_t readStatus();
  uint8_t readData();
  void writeCommand(uint8_t command);
  void writeData(uint8_t value);

  Line& a20Line() { return a20Line_; }  // output port bit 1
  Line& irq() { return irq_; }          // IRQ1: a scan code waits

  // A key goes down: its scan code waits in the output buffer; code is the
  // key as the BIOS stores it (scan code high, character low). The caller
  // gets IRQ1. False without a controller.
  bool press(uint16_t code);
  bool keyWaiting() const { return outputBuffer_.has_value(); }
  // The key whose scan code the BIOS's keyboard handler read at 60h.
  std::optional<uint16_t> lastKey() const { return lastKey_; }

  bool present() const { return present_; }
  bool a20() const { return (outputPort_ & KbcOutputA20) != 0; }
  void setA20(bool on) { setOutputPort(on ? (outputPort_ | KbcOutputA20) : (outputPort_ & ~KbcOutputA20)); }
  uint8_t outputPort() const { return outputPort_; }
  int busyReads() const { return busyReadsPerByte_; }
  int commands() const { return commands_; }         // bytes the controller took at 64h
  int outputPortWrites() const { return outputWrites_; }
  int writesWhileBusy() const { return busyWrites_; }  // bytes lost: written while the input buffer was full

 private:
  bool accept();  // a byte reaches the input buffer; false when it is lost
  void setOutputPort(uint8_t value);
  bool present_;
  int busyReadsPerByte_;
  uint8_t outputPort_;
  bool expectOutputByte_ = false;
  int busyReads_ = 0;  // status reads left that still show the input buffer full
  int commands_ = 0;
  int outputWrites_ = 0;
  int busyWrites_ = 0;
  std::optional<uint8_t> outputBuffer_;
  std::optional<uint16_t> pressed_, lastKey_;
  Line a20Line_, irq_;
};

}  // namespace sim
