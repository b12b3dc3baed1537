// The keyboard controller at 60h/64h as far as the A20 gate needs it, and
// the port 61h refresh toggle. A board without a controller reads FFh at
// both ports, so the input-buffer-full bit never clears.
#pragma once

#include <cstdint>

namespace sim {

constexpr uint16_t kKbcData = 0x60;          // data port
constexpr uint16_t kKbcCommand = 0x64;       // command (write) / status (read)
constexpr uint16_t kSystemControlB = 0x61;   // bit 4: refresh toggle
constexpr uint8_t kKbcInputFull = 0x02;      // status bit 1: input buffer full
constexpr uint8_t kKbcWriteOutput = 0xD1;    // command: next data byte goes to the output port
constexpr uint8_t kKbcOutputA20 = 0x02;      // output port bit 1: A20 gate
constexpr uint8_t kRefreshToggle = 0x10;     // port 61h bit 4

class KeyboardController {
 public:
  KeyboardController(bool present, bool a20On);
  uint8_t readStatus();
  uint8_t readData();
  void writeCommand(uint8_t command);
  void writeData(uint8_t value);
  uint8_t readSystemControl();

  bool present() const { return present_; }
  bool a20() const { return (outputPort_ & kKbcOutputA20) != 0; }
  void setA20(bool on) { outputPort_ = on ? (outputPort_ | kKbcOutputA20) : (outputPort_ & ~kKbcOutputA20); }
  uint8_t outputPort() const { return outputPort_; }
  int commands() const { return commands_; }         // bytes written to 64h
  int outputPortWrites() const { return outputWrites_; }
  int writesWhileBusy() const { return busyWrites_; }  // bytes written while the input buffer was full

 private:
  void accept();  // a byte enters the input buffer
  bool present_;
  uint8_t outputPort_;
  bool expectOutputByte_ = false;
  int busyReads_ = 0;  // status reads left that still show the input buffer full
  int commands_ = 0;
  int outputWrites_ = 0;
  int busyWrites_ = 0;
  uint8_t port61_ = 0;
};

}  // namespace sim
