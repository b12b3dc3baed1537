// The one hardware access object: flat physical memory, I/O ports, PCI
// configuration space and model-specific registers.
#pragma once

#include <stdint.h>

#include "hw/cpu_registers.h"
#include "hw/flat_memory.h"

class String;

class HwAccess : public FlatMemory {
 public:
  // What the construction sets up beyond A20 and the flat FS, which every
  // use needs. Program: the update program's set-up, which on an AMD family
  // 10h processor also enables the extended mechanism-#1 registers (an MSR
  // write). ReadOnly: a look at the machine that leaves every register as
  // it was; only the discovery of the configuration window runs.
  enum class Setup : uint8_t { Program, ReadOnly };

  // A20 on, flat FS, memory-mapped configuration base discovered, and for
  // Setup::Program the extended registers enabled on AMD family 10h. Under
  // a V86 monitor none of it: state is ProtectedMode and the object must
  // not be used.
  explicit HwAccess(Setup setup = Setup::Program);

  static constexpr uint32_t NotFound = 0xFFFFFFFF;   // search result without a match
  static constexpr uint16_t NoDevice = 0xFFFF;       // findDevice result without a match
  static constexpr uint32_t NoMmConfigBase = 0xFFFFFFFF;

  uint8_t mmConfigFound;       // 1 when discoverMmConfigBase found the window
  uint32_t mmConfigBase;       // physical base of the window, or NoMmConfigBase
  uint32_t configAddress;      // CF8h value of the last mechanism-#1 access
  uint16_t configDataPort;     // its data port, CFCh + (register & 3)
  uint32_t mmConfigAddress;    // double word of the last memory-mapped access
  uint8_t mmConfigByteOffset;  // register & 3 of that access

  // ---- Physical memory (flat_memory primitives underneath).
  uint8_t readMem8(uint32_t address);
  uint16_t readMem16(uint32_t address);
  uint32_t readMem32(uint32_t address);
  bool writeMem8(uint32_t address, uint8_t value);
  bool writeMem16(uint32_t address, uint16_t value);
  bool writeMem32(uint32_t address, uint32_t value);
  // Byte by byte, ascending; count 0 touches nothing. Always true.
  bool readMemBlock(uint32_t address, void* destination, uint32_t count = 256);
  bool writeMemBlock(uint32_t address, const void* source, uint32_t count = 256);

  // ---- Pattern search in [start, start + length): candidates start + k *
  // step (step 0 counts as 1) whose whole window lies in the range; the
  // nth match (0 = the first) or NotFound. Patterns of 1 to 256 bytes.
  uint32_t searchMem(uint32_t start, uint32_t length, uint32_t step, uint16_t nth,
                     const void* pattern, uint16_t patternLength);
  uint32_t searchMem(uint32_t start, uint32_t length, uint32_t step, uint16_t nth, const char* text);
  uint32_t searchMem(uint32_t start, uint32_t length, uint32_t step, uint16_t nth, String pattern);
  uint32_t searchMemStep(uint32_t start, uint32_t length, uint32_t step, const void* pattern,
                         uint16_t patternLength);
  uint32_t searchMemStep(uint32_t start, uint32_t length, uint32_t step, const char* text);
  uint32_t searchMemStep(uint32_t start, uint32_t length, uint32_t step, String pattern);
  uint32_t searchMemNth(uint32_t start, uint32_t length, uint16_t nth, const void* pattern,
                        uint16_t patternLength);
  uint32_t searchMemNth(uint32_t start, uint32_t length, uint16_t nth, const char* text);
  uint32_t searchMemNth(uint32_t start, uint32_t length, uint16_t nth, String pattern);
  uint32_t searchMemFirst(uint32_t start, uint32_t length, const void* pattern, uint16_t patternLength);
  uint32_t searchMemFirst(uint32_t start, uint32_t length, const char* text);
  uint32_t searchMemFirst(uint32_t start, uint32_t length, String pattern);

  // ---- I/O ports: one IN or OUT of the width each.
  uint8_t inPort8(uint16_t port);
  uint16_t inPort16(uint16_t port);
  uint32_t inPort32(uint16_t port);
  void outPort8(uint16_t port, uint8_t value);
  void outPort16(uint16_t port, uint16_t value);
  void outPort32(uint16_t port, uint32_t value);

  // Byte i goes through port + i (16-bit port arithmetic). An i whose low
  // 16 bits are in the skip list touches no port: a read stores 0 there, a
  // write passes over the source byte.
  void readPortBlock(uint16_t port, void* destination, uint32_t count = 256);
  void readPortBlock(uint16_t port, void* destination, uint32_t count, uint16_t skipCount,
                     const uint16_t* skipList);
  void readPortBlock(uint16_t port, void* destination, uint16_t skipCount, const uint16_t* skipList);
  void writePortBlock(uint16_t port, const void* source, uint32_t count = 256);
  void writePortBlock(uint16_t port, const void* source, uint32_t count, uint16_t skipCount,
                      const uint16_t* skipList);
  void writePortBlock(uint16_t port, const void* source, uint16_t skipCount, const uint16_t* skipList);

  // Index/data port pairs: the index port selects a register, the data port
  // moves its byte. Wider values span index, index + 1, ... (8-bit
  // arithmetic), least significant byte at the lowest index.
  uint8_t readIndexed8(uint16_t indexPort, uint16_t dataPort, uint8_t index);
  uint16_t readIndexed16(uint16_t indexPort, uint16_t dataPort, uint8_t index);
  uint32_t readIndexed32(uint16_t indexPort, uint16_t dataPort, uint8_t index);
  void writeIndexed8(uint16_t indexPort, uint16_t dataPort, uint8_t index, uint8_t value);
  void writeIndexed16(uint16_t indexPort, uint16_t dataPort, uint8_t index, uint16_t value);
  void writeIndexed32(uint16_t indexPort, uint16_t dataPort, uint8_t index, uint32_t value);
  // Registers first to end - 1 (the index port gets the low 8 bits); a
  // skipped register touches no port.
  void readIndexedBlock(uint16_t indexPort, uint16_t dataPort, uint8_t first, void* destination,
                        uint16_t end);
  void readIndexedBlock(uint16_t indexPort, uint16_t dataPort, uint8_t first, void* destination,
                        uint16_t end, uint16_t skipCount, const uint16_t* skipList);
  void readIndexedBlock(uint16_t indexPort, uint16_t dataPort, void* destination);
  void readIndexedBlock(uint16_t indexPort, uint16_t dataPort, void* destination, uint16_t skipCount,
                        const uint16_t* skipList);
  void writeIndexedBlock(uint16_t indexPort, uint16_t dataPort, uint8_t first, const void* source,
                         uint16_t end);
  void writeIndexedBlock(uint16_t indexPort, uint16_t dataPort, uint8_t first, const void* source,
                         uint16_t end, uint16_t skipCount, const uint16_t* skipList);
  void writeIndexedBlock(uint16_t indexPort, uint16_t dataPort, const void* source);
  void writeIndexedBlock(uint16_t indexPort, uint16_t dataPort, const void* source, uint16_t skipCount,
                         const uint16_t* skipList);

  // Waits for count changes of the refresh bit (port 61h bit 4, about every
  // 15 us). False when the bit stopped changing and the wait gave up.
  bool waitRefreshToggles(uint16_t count);

  // ---- PCI configuration mechanism #1 (CF8h / CFCh..CFFh). Register bits
  // 11..8 go to address bits 27..24; absent functions read all bits set.
  void formConfigAddress(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg);
  uint8_t readConfig8(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg);
  uint16_t readConfig16(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg);
  uint32_t readConfig32(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg);
  void writeConfig8(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg, uint8_t value);
  void writeConfig16(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg, uint16_t value);
  void writeConfig32(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg, uint32_t value);
  // Whole spaces: 64 double words (registers 0..FCh) or 1024 (0..FFCh).
  void readConfigSpace(uint8_t bus, uint8_t device, uint8_t function, uint32_t* destination);
  void readExtConfigSpace(uint8_t bus, uint8_t device, uint8_t function, uint32_t* destination);
  void writeConfigSpace(uint8_t bus, uint8_t device, uint8_t function, const uint32_t* source);
  void writeExtConfigSpace(uint8_t bus, uint8_t device, uint8_t function, const uint32_t* source);

  // Packed coordinates: bus << 8 | device << 3 | function.
  uint8_t readConfig8(uint16_t packed, uint16_t reg);
  uint16_t readConfig16(uint16_t packed, uint16_t reg);
  uint32_t readConfig32(uint16_t packed, uint16_t reg);
  void writeConfig8(uint16_t packed, uint16_t reg, uint8_t value);
  void writeConfig16(uint16_t packed, uint16_t reg, uint16_t value);
  void writeConfig32(uint16_t packed, uint16_t reg, uint32_t value);
  void readConfigSpace(uint16_t packed, uint32_t* destination);
  void writeConfigSpace(uint16_t packed, const uint32_t* source);

  // Offset/data pair at reg and reg + 4 of bus 0, device 18h, function 2.
  // A read that the hardware never completes gives FFFFFFFFh.
  uint32_t readConfigIndirect(uint16_t reg, uint32_t offset);
  void writeConfigIndirect(uint16_t reg, uint32_t offset, uint32_t data);

  // ---- Device search over every bus and device (all eight functions of
  // a multi-function device). Mode 0: wanted is device ID << 16 | vendor
  // ID, either half FFFFh as a wildcard. Mode 1: wanted is the 24-bit class
  // code, any one or two of its bytes FFh as wildcards. The index-th match
  // (0 = the first) as packed coordinates, or NoDevice.
  uint16_t findDevice(uint32_t wanted, uint8_t index, uint8_t mode);
  uint8_t matchDevice(uint8_t bus, uint8_t device, uint8_t function, uint32_t wanted, uint8_t mode);
  uint16_t findDeviceById(uint32_t id, uint8_t index = 0);
  uint16_t findDeviceByClass(uint32_t classCode, uint8_t index = 0);

  // ---- Memory-mapped configuration space at mmConfigBase. Without a base
  // the reads give all bits set and the writes false, touching nothing.
  bool formMmConfigAddress(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg);
  uint8_t readMmConfig8(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg);
  uint16_t readMmConfig16(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg);
  uint32_t readMmConfig32(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg);
  bool writeMmConfig8(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg, uint8_t value);
  bool writeMmConfig16(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg, uint16_t value);
  bool writeMmConfig32(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg, uint32_t value);
  bool readMmConfigSpace(uint8_t bus, uint8_t device, uint8_t function, uint32_t* destination);
  bool readMmExtConfigSpace(uint8_t bus, uint8_t device, uint8_t function, uint32_t* destination);
  bool writeMmExtConfigSpace(uint8_t bus, uint8_t device, uint8_t function, const uint32_t* source);
  // Finds the window by comparing what both mechanisms return for the first
  // device present; sets mmConfigFound and mmConfigBase.
  void discoverMmConfigBase();

  // ---- Model-specific registers, CPUID, firmware keyboard buffer.
  bool readMsr(CpuRegisters& regs);
  bool writeMsr(const CpuRegisters& regs);
  bool cpuid(CpuRegisters& regs);
  bool enableCf8ExtConfig();  // sets NB_CFG bit 46: mechanism #1 reaches 100h..FFFh
  // Bus 0 device 18h function 0 is the first node of an AMD family 10h
  // processor: the processor has NB_CFG (MSR C001001Fh).
  bool amdFamily10hNode();
  bool clearNbCfgBit50();
  uint16_t pushKeystroke(uint16_t keyCode);  // scan code high, character low; returns AX
};

// The process-wide slot that holds the one HwAccess object. The driver fills
// it once at start and empties it in its clean-up; BiosInfo and AcpiTables
// reach physical memory through it.
extern HwAccess* hwAccessSlot;
