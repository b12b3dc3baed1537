// The directory of ACPI tables: the root pointer found in the ROM area, the
// RSDT and the FADT walked, every structure met kept by address and length.
// Physical memory is read only through the process's HwAccess object.
#pragma once

#include <stdint.h>

#include "acpi/ptr_list.h"

// One directory entry; created on the heap and owned by the directory.
struct AcpiTableEntry {
  uint32_t address;  // physical address of the structure
  uint32_t length;   // its length in bytes, as its header states
};

class AcpiTables {
 public:
  AcpiTables();   // builds the whole directory
  ~AcpiTables();  // releases the entries, the list and the table buffer

  AcpiTables(const AcpiTables&) = delete;
  AcpiTables& operator=(const AcpiTables&) = delete;

  // The first entry, in directory order, whose header carries the
  // four-character signature. The out arguments are written only on success.
  bool findTable(const char* signature, uint32_t& address, uint32_t& length);
  // Reads the whole table into a buffer that the directory owns, valid until
  // the next loadTable or the destruction; null when there is no such table
  // or it is too long for a buffer. length, when given, receives its length.
  uint8_t* loadTable(const char* signature, uint32_t* length = nullptr);

  // Most entries a directory holds: the root pointer, the RSDT, every table
  // that the longest RSDT a buffer can hold lists, and the FACS and DSDT.
  static constexpr int16_t MaxEntries = 2 + (0xFFFF - 36) / 4 + 2;  // 16378
  // Longest table read into a buffer: buffer sizes are 16-bit here.
  static constexpr uint32_t MaxTableLength = 0xFFFF;

  uint8_t found;         // 1 when a valid root pointer was found
  uint8_t* tableBuffer;  // the table last loaded; null until then
  PtrList* entries;      // AcpiTableEntry*, in the order the structures were met

 private:
  uint8_t findRootPointer();
  void walk();
  void addRsdtEntries(const uint8_t* table, uint32_t length);
  void addFadtEntries(const uint8_t* table, uint32_t length);
  bool addEntry(uint32_t address, uint32_t length);
  AcpiTableEntry* entryAt(int16_t index) const;
};
