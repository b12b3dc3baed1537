// What a board is made of, as a board file or a test describes it: the
// board-file library (board_toml.h, board_check.h) reads and checks it
// without building a board; sim::Board (board.h) builds one from it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/fw/acpi_tables.h"
#include "sim/cpu.h"
#include "sim/fw/firmware_record.h"
#include "sim/fw/variable_service.h"
#include "sim/hw/kbc.h"
#include "sim/hw/pci_function.h"

namespace sim {

// A memory region taken as it is (a dump of a real machine's firmware area,
// ACPI tables or anything else), placed after everything generated.
struct RawRegion {
  uint32_t address = 0;
  std::vector<uint8_t> bytes;
};

// Faults of the drive that pcsim serves as C:.
struct DiskFaults {
  std::optional<uint64_t> freeBytes;    // writes stop when the disk is full
  std::optional<uint32_t> readErrorAt;  // a read that reaches this file offset fails
  std::vector<std::string> readOnly;    // DOS paths of read-only files
  // A disk cache (or memory driver) that moves data through the BIOS block
  // move: every DOS file read and write returns with DS, ES, FS and GS
  // limited to 64 KB.
  bool blockMoveCache = false;
  // A disk cache with write-behind: written data reaches the disk only when
  // DOS commits the file (AH=68h), flushes its buffers (AH=0Dh) or the
  // cache is asked to write back (INT 2Fh AX=4A10h BX=0001h); a warm
  // restart loses the rest.
  bool writeBehind = false;
};

// What the DOS set-up adds: character devices that drivers install, each
// taking every byte written to it (EMMXXXX0, XMSXXXX0, MSCD001, ...).
struct DosSetup {
  std::vector<std::string> devices;
};

struct BoardSpec {
  std::string name = "board";
  std::optional<FirmwareSpec> firmware;  // none: no firmware record
  std::optional<AcpiSpec> acpi;          // none: no ACPI tables, no SMI port
  std::vector<RawRegion> memory;
  std::optional<uint32_t> ecamBase;      // none: no memory-mapped configuration window
  std::vector<PciDeviceSpec> pciDevices;
  CpuSpec cpu;                           // AMD family 10h adds bus 0 device 18h and NB_CFG
  bool kbcPresent = true;
  bool a20On = false;                    // the gate's state at power-on
  int kbcBusyReads = KbcBusyReadsDefault;  // status reads the controller stays busy after a byte
  // The other ways to A20 a PC may have: the fast gate (system control port
  // A at 92h, bit 1), and the BIOS's INT 15h AX=2400h..2403h. The A20 line
  // is on while any gate holds it on, as the chipset ORs them.
  bool fastA20Gate = false;
  bool biosA20 = false;
  // Program instructions between two timer ticks (IRQ0); 0: no timer. At
  // 65536 a run of the update program sees some hundreds of ticks, about
  // what it meets on a PC, where the disk work between its instructions
  // takes most of the time.
  uint32_t timerPeriod = 65536;
  SmiBehaviour smiBehaviour = SmiBehaviour::Store;
  uint8_t smiStatus = 0x01;              // answer of SmiBehaviour::Status
  std::string nvramFile;                 // empty: variables are not kept between runs
  DiskFaults disk;
  DosSetup dos;
  uint32_t extendedMemory = 0xF00000;    // bytes of RAM from 1 MB (15 MB)
};

}  // namespace sim
