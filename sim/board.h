// The simulated board: memory, I/O ports, processor and firmware of a PC,
// built from a BoardSpec (board_spec.h: in C++ or from a TOML file, see board_toml.h), and
// a record of what a program did to it. The board's implementation of
// platform.h (sim/platform/machine.h) and pcsim both run against it.
//
// The board only puts devices together: each device (sim/hw/) claims its
// own ports on the I/O bus and its own ranges on the memory bus when it is
// built, and the board wires their lines: IRQ0 and IRQ1 to the interrupt
// controller, the gates' A20 outputs to the A20 line, which the processor's
// A20 policy (Cpu::onBus) applies to its accesses.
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

#include "sim/fw/acpi_tables.h"
#include "sim/board_spec.h"
#include "sim/cpu.h"
#include "sim/fw/firmware_record.h"
#include "sim/fw/update_facility.h"
#include "sim/fw/variable_service.h"
#include "sim/hw/cmos.h"
#include "sim/hw/io_bus.h"
#include "sim/hw/kbc.h"
#include "sim/hw/memory_bus.h"
#include "sim/hw/pci_host.h"
#include "sim/hw/pic.h"
#include "sim/hw/pit.h"
#include "sim/hw/ram.h"
#include "sim/hw/rom_area.h"
#include "sim/hw/smi_port.h"
#include "sim/hw/system_control.h"
#include "sim/fw/variables.h"

namespace sim {

struct RestartRecord {
  uint16_t resetFlag;  // the word at 0040h:0072h
};

// Colour text memory's attribute bytes at power-on: light grey on black.
const uint8_t TextAttribute = 0x07;

class Board {
 public:
  // Throws std::invalid_argument with the reason when a piece of the description
  // does not parse (a version text, a record address outside the ROM area).
  explicit Board(const BoardSpec& desc = BoardSpec());
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;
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
  PhysicalMemory& memory() { return memoryBus_.storage(); }
  MemoryBus& memoryBus() { return memoryBus_; }
  // A function that maps a linear address to a host byte, or null; consulted
  // before the board's own memory. The host platform uses it for its windows.
  using Overlay = MemoryBus::Overlay;
  void setOverlay(Overlay overlay) { memoryBus_.setOverlay(std::move(overlay)); }
  std::optional<uint32_t> ecamBase() const { return spec_.ecamBase; }

  // ---- I/O ports. size is 1, 2 or 4. An OUT to the SMI command port runs
  // the SMI handler with the registers given (zeros when none are given).
  uint32_t in(uint16_t port, unsigned size) { return io_.read(port, size); }
  void out(uint16_t port, unsigned size, uint32_t value, const SmiRegisters* regs = nullptr);
  // The log keeps the first PortLogLimit accesses; the counters count all.
  static constexpr size_t PortLogLimit = IoBus::LogLimit;
  const std::vector<PortAccess>& portLog() const { return io_.log(); }
  uint64_t portReads(uint16_t port) const { return io_.reads(port); }
  uint64_t portWrites(uint16_t port) const { return io_.writes(port); }
  void clearPortLog() { io_.clearLog(); }

  // ---- Devices.
  PciHost& pci() { return pci_; }
  KeyboardController& kbc() { return kbc_; }
  Pic& pic() { return pic_; }
  Pit& pit() { return pit_; }
  // The A20 line: the controller's output port, the fast gate or the BIOS's
  // own switch holds it on.
  bool a20() const { return a20_; }
  // INT 15h AH=24h as the board's BIOS serves it, function AL: 0 A20 off,
  // 1 A20 on, 2 its state into al, 3 the gates it knows into bx (bit 0 the
  // controller, bit 1 port 92h). False when the BIOS lacks the service
  // ([a20] bios) or the function: AH=86h with the carry set.
  bool biosA20Service(uint8_t function, uint8_t& al, uint16_t& bx);
  // Writes to port 92h with bit 0 set: each would have reset the processor.
  int fastResets() const { return systemControl_.resets(); }
  // The processor's reset input (port 92h bit 0): whoever runs the
  // processor connects what a reset does to it.
  // An empty function disconnects it.
  void onProcessorReset(std::function<void()> reset) {
    if (!reset) return systemControl_.reset().connect({});
    systemControl_.reset().connect([reset](bool level) {
      if (level) reset();
    });
  }
  Cpu& cpu() { return cpu_; }
  // True when mechanism #1 decodes address bits 27..24 (AMD family 10h with
  // NB_CFG bit 46 set).
  bool extendedConfigEnabled() const;

  // ---- Firmware.
  // The generated FADT's SMI_CMD, or the one of a FADT placed from a dump;
  // none without tables.
  std::optional<uint16_t> smiCmdPort() const { return smiCmd_; }
  void setSmiBehaviour(SmiBehaviour behaviour, uint8_t status = 0x01) { variableService_.setBehaviour(behaviour, status); }
  const std::vector<SmiRecord>& smis() const { return variableService_.records(); }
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
  void wire();
  void updateA20();
  std::optional<uint16_t> findSmiPortInTables();

  BoardSpec spec_;
  IoBus io_;
  MemoryBus memoryBus_;
  // The devices, one line each: what the board has and the settings it gives them.
  Ram conventional_{memoryBus_, 0, ConventionalSize};
  Ram text_{memoryBus_, TextBase, TextSize, TextAttribute};
  RomArea rom_{memoryBus_};
  std::optional<Ram> extended_;
  Pic pic_{io_};
  Pit pit_{io_, spec_.timerPeriod};
  KeyboardController kbc_{io_, spec_.kbcPresent, spec_.a20On, spec_.kbcBusyReads};
  SystemControl systemControl_{io_, spec_.fastA20Gate};
  Cmos cmos_{io_};
  PciHost pci_{io_, memoryBus_, spec_.ecamBase};
  std::optional<SmiPort> smiPort_;  // at smiCmd_, unless another device has that port
  Cpu cpu_;
  // The firmware.
  VariableStore variables_;
  VariableService variableService_{memoryBus_, variables_, spec_.smiBehaviour, spec_.smiStatus, [this] {
                                     std::string error;
                                     saveState(error);
                                   }};
  bool biosA20_ = false;   // the BIOS's own A20 switch
  bool a20_ = false;       // the A20 line: any gate holds it on
  SmiRegisters smiRegisters_;  // the processor's registers at the OUT being served
  std::optional<uint32_t> recordAddress_;
  std::optional<uint16_t> smiCmd_;
  std::deque<uint16_t> keys_;
  std::optional<RestartRecord> restart_;
  std::vector<Variable> variablesAtRestart_;
  std::optional<UpdateResult> update_;
  std::string loadError_;
  std::string saveError_;
};

}  // namespace sim
