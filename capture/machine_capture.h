// What a capture reads on the machine: everything the update program reads
// there, through the same hardware layer and with the same searches, and
// nothing it would change. Each step writes its raw files into the capture
// folder and keeps what the board file and the summary need.
#pragma once

#include <stdint.h>

#include "capture/capture_folder.h"
#include "firmware/bios_info.h"

// One structure the ACPI directory walk met.
struct CapturedTable {
  uint32_t address;
  uint32_t length;     // as its header states (the root pointer: as the walk took it)
  uint32_t bytes;      // bytes in its file
  char signature[5];   // "RSDP" for the root pointer; '?' for a character that is no letter or digit
};

// One function on bus 0.
struct CapturedFunction {
  uint8_t device;
  uint8_t function;
  uint16_t bytes;          // 256 through CF8h, 4096 through the configuration window
  uint32_t id;             // device ID << 16 | vendor ID
  uint32_t classRevision;  // class code << 8 | revision
};

class MachineCapture {
 public:
  static constexpr uint16_t MaxTables = 255;     // ACPI00.BIN..ACPIFE.BIN
  static constexpr uint16_t MaxFunctions = 256;  // 32 devices of 8 functions
  static constexpr uint32_t RomStart = 0xE0000;  // the ROM area the program searches
  static constexpr uint32_t RomLength = 0x20000;
  static constexpr uint32_t ConventionalEnd = 0xA0000;  // below: RAM that DOS hands to programs

  // hwAccessSlot must hold the hardware access object.
  explicit MachineCapture(CaptureFolder& folder);
  ~MachineCapture();
  MachineCapture(const MachineCapture&) = delete;
  MachineCapture& operator=(const MachineCapture&) = delete;
  bool usable() const { return tables != nullptr && functions != nullptr; }

  // The steps; the first three false when a file could not be written.
  bool captureRom();     // ROM.BIN, and the firmware record the program would find
  bool captureAcpi();    // every structure of the directory walk, and SMI_CMD
  bool capturePci();     // every function on bus 0, and the configuration window
  void readProcessor();  // CPUID, and NB_CFG where the program reads it
  void readKeyboardController();

  static void tableFileName(uint16_t index, char* name);              // ACPI00.BIN
  static void functionFileName(const CapturedFunction& f, char* name);  // PCI1F-0.BIN
  static const char RomFileName[];

  BiosInfo* record;  // the record search's result; null until captureRom

  bool rootFound;
  uint16_t smiCmdPort;  // as the program learns it; 0 for none
  uint16_t tableCount;
  bool tablesLeftOut;   // the walk met more than MaxTables structures
  CapturedTable* tables;

  bool windowFound;
  uint32_t windowBase;
  uint16_t functionCount;
  CapturedFunction* functions;

  bool hasCpuid;
  bool hasSignature;  // CPUID leaf 1 exists
  char vendor[13];
  uint16_t family;    // with the extended family added
  uint8_t model;      // with the extended model added
  uint8_t stepping;
  bool nbCfgRead;
  uint32_t nbCfgLow, nbCfgHigh;

  bool kbcAnswers;
  bool a20On;

 private:
  uint32_t tableBytes(uint16_t index, uint32_t address, uint32_t length, char* signature);
  bool sameAtAlias(uint32_t address, uint16_t count);

  CaptureFolder& folder_;
};
