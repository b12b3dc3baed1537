// The simulated board: memory, I/O ports, processor and firmware of a PC,
// built from a BoardSpec (board_spec.h: in C++ or from a TOML file, see board_toml.h), and
// a record of what a program did to it. The board's implementation of
// platform.h (sim/platform/machine.h) and pcsim both run against it.
//
// A test builds one like this:
//
//   sim::BoardSpec desc;
//   desc.firmware = sim::FirmwareSpec{"DEMO-BOARD", "P2.05", "2016/03/09", "2.00", 0xF8000};
//   desc.acpi = sim::AcpiSpec{};  // SMI_CMD B2h
//   desc.pciDevices.push_back({0, 0, 0, 0x8086, 0x29C0, 0x060000, 0});
//   desc.ecamBase = 0xE0000000;
//   sim::Board board(desc);
//   board.placeBytes(0xE0010, bytes, n);  // anything raw, e.g. a broken table
//
// and reads back board.smis(), board.variables(), board.cpu().msrLog(),
// board.portLog(), board.a20(), board.cpu().flatSegmentLoaded(),
// board.restart(), board.update().
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/acpi_tables.h"
#include "sim/board_spec.h"
#include "sim/cmos.h"
#include "sim/cpu.h"
#include "sim/firmware_record.h"
#include "sim/kbc.h"
#include "sim/memory.h"
#include "sim/pci.h"
#include "sim/pic.h"
#include "sim/variables.h"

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

struct PortAccess {
  bool write;
  uint16_t port;
  uint8_t size;   // 1, 2 or 4
  uint32_t value;
};

struct RestartRecord {
  uint16_t resetFlag;  // the word at 0040h:0072h
};

// What the update facility did with KovLumUtility at the restart.
struct UpdateResult {
  bool applied = false;
  std::string reason;       // empty when applied
  std::string path;         // the request path as text
  uint32_t placeOffset = 0;
  uint16_t flags = 0;
  std::string newVersion;   // the image record's version when applied
};

class Board {
 public:
  // Throws std::invalid_argument with the reason when a piece of the description
  // does not parse (a version text, a record address outside the ROM area).
  explicit Board(const BoardSpec& desc = BoardSpec());
  const BoardSpec& desc() const { return spec_; }

  // ---- Physical memory as the processor sees it: its A20 policy
  // (Cpu::onBus) drops address bit 20 while the A20 line is off, the
  // configuration window decodes to PCI
  // registers, the host overlay (host windows) shows host objects, ROM ignores
  // writes, absent memory reads all bits set.
  uint8_t read8(uint32_t address);
  uint16_t read16(uint32_t address);
  uint32_t read32(uint32_t address);
  void write8(uint32_t address, uint8_t value);
  void write16(uint32_t address, uint16_t value);
  void write32(uint32_t address, uint32_t value);
  void readBlock(uint32_t address, void* dst, size_t count);
  void writeBlock(uint32_t address, const void* src, size_t count);
  // Raw bytes at any physical address: creates RAM where nothing is, writes
  // through ROM protection, bypasses the A20 gate and the window.
  void placeBytes(uint32_t address, const void* src, size_t count);
  void placeBytes(uint32_t address, const std::vector<uint8_t>& bytes) {
    placeBytes(address, bytes.data(), bytes.size());
  }
  PhysicalMemory& memory() { return memory_; }
  // A function that maps a linear address to a host byte, or null; consulted
  // before the board's own memory. The host platform uses it for its windows.
  using Overlay = std::function<uint8_t*(uint32_t address)>;
  void setOverlay(Overlay overlay) { overlay_ = std::move(overlay); }
  std::optional<uint32_t> ecamBase() const { return spec_.ecamBase; }

  // ---- I/O ports. size is 1, 2 or 4. An OUT to the SMI command port runs
  // the SMI handler with the registers given (zeros when none are given).
  uint32_t in(uint16_t port, unsigned size);
  void out(uint16_t port, unsigned size, uint32_t value, const SmiRegisters* regs = nullptr);
  // The log keeps the first PortLogLimit accesses; the counters count all.
  static constexpr size_t PortLogLimit = 1u << 20;
  const std::vector<PortAccess>& portLog() const { return portLog_; }
  uint64_t portReads(uint16_t port) const { return portReads_[port]; }
  uint64_t portWrites(uint16_t port) const { return portWrites_[port]; }
  void clearPortLog();

  // ---- Devices.
  PciBus& pci() { return pci_; }
  KeyboardController& kbc() { return kbc_; }
  Pic& pic() { return pic_; }
  // The A20 line: the controller's output port, the fast gate or the BIOS's
  // own switch holds it on.
  bool a20() const { return kbc_.a20() || (spec_.fastA20Gate && (port92_ & FastGateA20)) || biosA20_; }
  // INT 15h AH=24h as the board's BIOS serves it, function AL: 0 A20 off,
  // 1 A20 on, 2 its state into al, 3 the gates it knows into bx (bit 0 the
  // controller, bit 1 port 92h). False when the BIOS lacks the service
  // ([a20] bios) or the function: AH=86h with the carry set.
  bool biosA20Service(uint8_t function, uint8_t& al, uint16_t& bx);
  // Writes to port 92h with bit 0 set: each would have reset the processor.
  int fastResets() const { return fastResets_; }
  Cpu& cpu() { return cpu_; }
  // True when mechanism #1 decodes address bits 27..24 (AMD family 10h with
  // NB_CFG bit 46 set).
  bool extendedConfigEnabled() const;

  // ---- Firmware.
  // The generated FADT's SMI_CMD, or the one of a FADT placed from a dump;
  // none without tables.
  std::optional<uint16_t> smiCmdPort() const;
  void setSmiBehaviour(SmiBehaviour behaviour, uint8_t status = 0x01);
  const std::vector<SmiRecord>& smis() const { return smis_; }
  VariableStore& variables() { return variables_; }
  // The variables as the program left them: at the warm restart, before the
  // update facility took its request up; otherwise the store as it is.
  std::vector<Variable> variablesLeft() const { return restart_ ? variablesAtRestart_ : variables_.all(); }
  // The valid record in the ROM area, if any (after an update: the new one).
  std::optional<FirmwareRecord> firmwareRecord();
  std::optional<uint32_t> firmwareRecordAddress() const { return recordAddress_; }

  // BIOS keyboard buffer (INT 16h): 15 keys, as in the BIOS data area.
  bool pushKey(uint16_t code);  // false when full
  std::optional<uint16_t> popKey();
  bool keyAvailable() const { return !keys_.empty(); }
  std::optional<uint16_t> peekKey() const {
    if (keys_.empty()) return std::nullopt;
    return keys_.front();
  }

  // The warm restart: records the reset flag at 0040h:0072h and runs the
  // update facility over driveFolder (the host folder that is drive C:).
  void warmRestart(const std::string& driveFolder);
  const std::optional<RestartRecord>& restart() const { return restart_; }
  const std::optional<UpdateResult>& update() const { return update_; }

  // The nvram file: variables and a flashed record, loaded at construction
  // and saved at every change. The first save that failed stays in
  // saveError(): what the run did is then not kept.
  bool saveState(std::string& error);
  const std::string& loadError() const { return loadError_; }
  const std::string& saveError() const { return saveError_; }

 private:
  void build();
  std::optional<uint16_t> findSmiPortInTables();
  void handleSmi(uint16_t port, uint8_t command, const SmiRegisters& regs);
  bool serveVariable(SmiRecord& rec);
  std::optional<UpdateResult> runUpdateFacility(const std::string& driveFolder);
  bool inEcam(uint32_t address) const;
  uint8_t busRead8(uint32_t address);
  void busWrite8(uint32_t address, uint8_t value);
  void logPort(bool write, uint16_t port, unsigned size, uint32_t value);

  BoardSpec spec_;
  PhysicalMemory memory_;
  PciBus pci_;
  KeyboardController kbc_;
  Pic pic_;
  Cmos cmos_;
  Cpu cpu_;
  VariableStore variables_;
  Overlay overlay_;
  uint8_t port92_ = 0;     // system control port A as last written (bit 1 A20)
  bool biosA20_ = false;   // the BIOS's own A20 switch
  int fastResets_ = 0;
  std::optional<uint32_t> recordAddress_;
  std::optional<uint16_t> smiPort_;
  SmiBehaviour smiBehaviour_;
  uint8_t smiStatus_;
  int smiRequests_ = 0;
  std::vector<SmiRecord> smis_;
  std::vector<PortAccess> portLog_;
  std::vector<uint64_t> portReads_ = std::vector<uint64_t>(0x10000);
  std::vector<uint64_t> portWrites_ = std::vector<uint64_t>(0x10000);
  std::deque<uint16_t> keys_;
  std::optional<RestartRecord> restart_;
  std::vector<Variable> variablesAtRestart_;
  std::optional<UpdateResult> update_;
  std::string loadError_;
  std::string saveError_;
};

}  // namespace sim
