// The firmware's software-SMI variable service (docs/firmware-side.md): the
// handler behind the SMI command port. It reads the request block at EBX,
// the name, GUID and data at the addresses the block gives, checks that the
// registers agree with the block, performs the get or set on the variable
// store, and answers in byte 33. It reaches memory as the chipset does, past
// the A20 gate, and keeps a record of every SMI for the tests and reports.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sim/fw/layout.h"
#include "sim/fw/variables.h"
#include "sim/hw/memory_bus.h"

namespace sim {

// Status bytes of the variable service (byte 33 of the block).
const uint8_t SmiSuccess = 0x00;
const uint8_t SmiInvalidParameter = 0x82;  // registers or block do not agree
const uint8_t SmiBufferTooSmall = 0x85;    // get: the size needed is in the block
const uint8_t SmiBusy = 0x87;              // try once more
const uint8_t SmiNotFound = 0x8E;          // get: no such variable
const uint8_t SmiCommand = 0xEF;           // the byte written to SMI_CMD
const uint8_t SmiGet = 0x01;               // AH: get variable
const uint8_t SmiSet = 0x03;               // AH: set variable

// How the SMI variable service answers.
enum class SmiBehaviour {
  Store,     // performs get and set
  Ignore,    // does nothing: the function byte stays where the status goes
  BusyOnce,  // answers 87h to the first request, then as Store
  Busy,      // answers 87h always
  Status,    // answers BoardSpec::smiStatus always
};

// The registers an SMI handler reads: those at the moment of the OUT that
// raised it.
struct SmiRegisters {
  uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0;
};

// One software SMI as the handler saw it.
struct SmiRecord {
  uint16_t port = 0;
  uint32_t eax = 0, ebx = 0, esi = 0;
  uint8_t command = 0;     // the byte written to the port
  bool handled = false;    // false: no variable service behind this port or command
  uint8_t status = 0;      // byte 33 after the handler (the function byte when ignored)
  SmiBlock block{};        // as read at EBX
  std::u16string name;     // read at the block's name address
  Guid guid{};             // read at the block's GUID address
  uint32_t attributes = 0;
  uint32_t size = 0;
  std::vector<uint8_t> data;  // set: the data read; get: the data written
};

class VariableService {
 public:
  // stored: called after a set changed the store (the board saves its nvram file).
  VariableService(MemoryBus& memory, VariableStore& store, SmiBehaviour behaviour, uint8_t status,
                  std::function<void()> stored);
  // An SMI through port with command as its byte, regs as the processor had them.
  void handle(uint16_t port, uint8_t command, const SmiRegisters& regs);
  void setBehaviour(SmiBehaviour behaviour, uint8_t status);
  const std::vector<SmiRecord>& records() const { return records_; }

 private:
  bool serve(SmiRecord& rec);
  uint8_t read8(uint32_t address) { return memory_.read8(address); }
  void write8(uint32_t address, uint8_t value) { memory_.write8(address, value); }

  MemoryBus& memory_;
  VariableStore& store_;
  SmiBehaviour behaviour_;
  uint8_t status_;
  std::function<void()> stored_;
  int requests_ = 0;
  std::vector<SmiRecord> records_;
};

}  // namespace sim
