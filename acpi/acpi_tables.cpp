// AcpiTables: finds the root pointer, walks the RSDT and the FADT, and looks
// tables up by signature. Returns false or null for what is not there.
#include "acpi/acpi_tables.h"

#include "acpi/acpi_structures.h"
#include "cstd.h"
#include "hw/hw_access.h"
#include "hw/rom_area.h"

namespace {

// The root pointer lies in the ROM area, read in blocks.
const uint16_t BlockSize = 0x100;                          // bytes read per block
const uint16_t RomAreaBlocks = RomAreaLength / BlockSize;  // 512: up to FFFFFh
const uint8_t SlotSize = 0x10;          // the root pointer sits on a 16-byte boundary
const uint8_t SignatureLength = 4;      // table signatures are four characters
const uint8_t MaxWalkedTables = 8;      // a sound set walks two: the RSDT and the FADT

// The header's four bytes against a wanted four-character text: the same
// answer as comparing two texts of length 4.
bool sameSignature(const char* header, const char* wanted) {
  return strlen(wanted) == SignatureLength && memcmp(header, wanted, SignatureLength) == 0;
}

uint32_t readU32(const uint8_t* bytes) {
  uint32_t value;
  memcpy(&value, bytes, sizeof value);  // tables are little-endian, like the processor
  return value;
}

}  // namespace

AcpiTables::AcpiTables() : found(0), tableBuffer(nullptr), entries(new (std::nothrow) PtrList) {
  if (entries == nullptr) return;
  found = findRootPointer();
  if (found == 1) walk();
}

AcpiTables::~AcpiTables() {
  if (entries != nullptr) {
    for (int16_t i = 0; i < entries->count(); ++i) delete entryAt(i);
    delete entries;
  }
  delete[] tableBuffer;
}

AcpiTableEntry* AcpiTables::entryAt(int16_t index) const {
  return static_cast<AcpiTableEntry*>(entries->at(index));
}

bool AcpiTables::addEntry(uint32_t address, uint32_t length) {
  // The bound keeps a chain of distinct tables that list further tables from
  // filling memory; the largest sound set (an RSDT just short of 64 KB, one
  // FADT) reaches it exactly.
  if (entries->count() >= MaxEntries) return false;
  AcpiTableEntry* entry = new (std::nothrow) AcpiTableEntry;
  if (entry == nullptr) return false;
  entry->address = address;
  entry->length = length;
  if (entries->append(entry)) return true;
  delete entry;
  return false;
}

uint8_t AcpiTables::findRootPointer() {
  uint8_t block[BlockSize];
  for (uint16_t b = 0; b < RomAreaBlocks; ++b) {
    uint32_t blockAddress = RomAreaStart + uint32_t(BlockSize) * b;
    hwAccessSlot->readMemBlock(blockAddress, block, BlockSize);
    for (uint16_t slot = 0; slot < BlockSize; slot += SlotSize) {
      if (memcmp(block + slot, AcpiRsdpSignature, sizeof AcpiRsdp::Signature) != 0) continue;
      uint32_t address = blockAddress + slot;
      AcpiRsdp rsdp;
      hwAccessSlot->readMemBlock(address, &rsdp, sizeof rsdp);
      const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&rsdp);
      uint8_t sum = 0;
      for (uint8_t i = 0; i < AcpiRsdpFirstVersionSize; ++i) sum += bytes[i];
      if (sum != 0) continue;  // a stray signature: go on with the next slot
      addEntry(address, rsdp.Revision == 0 ? AcpiRsdpFirstVersionSize : rsdp.Length);
      addEntry(rsdp.RsdtAddress, 0);  // its length comes from its header in the walk
      return 1;
    }
  }
  return 0;
}

void AcpiTables::walk() {
  // Tables whose contents have been read. A table met again (one that lists
  // itself, or any cycle) keeps its entry but is not walked a second time, so
  // the walk ends on every input; a sound set lists each table once.
  uint32_t walked[MaxWalkedTables];
  uint8_t walkedCount = 0;

  // The count is read again on every step: entries appended here are visited too.
  for (int16_t i = 1; i < entries->count(); ++i) {
    AcpiTableEntry* entry = entryAt(i);
    AcpiTableHeader header;
    hwAccessSlot->readMemBlock(entry->address, &header, sizeof header);
    entry->length = header.Length;

    bool isRsdt = sameSignature(header.Signature, AcpiRsdtSignature);
    bool isFadt = !isRsdt && sameSignature(header.Signature, AcpiFadtSignature);
    if (!isRsdt && !isFadt) continue;
    // Buffer sizes are 16-bit here: a longer table is not read.
    if (header.Length > MaxTableLength) continue;
    bool seen = false;
    for (uint8_t w = 0; w < walkedCount; ++w) seen = seen || walked[w] == entry->address;
    if (seen || walkedCount == MaxWalkedTables) continue;
    walked[walkedCount++] = entry->address;

    uint8_t* table = new (std::nothrow) uint8_t[header.Length];
    if (table == nullptr) continue;
    hwAccessSlot->readMemBlock(entry->address, table, header.Length);
    if (isRsdt) {
      addRsdtEntries(table, header.Length);
    } else {
      addFadtEntries(table, header.Length);
    }
    delete[] table;
  }
}

void AcpiTables::addRsdtEntries(const uint8_t* table, uint32_t length) {
  // A table shorter than its header lists nothing; (length - 36) / 4 would
  // wrap and read far past the buffer.
  if (length < AcpiRsdtEntriesOffset) return;
  uint32_t count = (length - AcpiRsdtEntriesOffset) / sizeof(uint32_t);
  for (uint32_t k = 0; k < count; ++k) {
    uint32_t address = readU32(table + AcpiRsdtEntriesOffset + sizeof(uint32_t) * k);
    if (address == 0) continue;  // an empty slot names no table
    if (!addEntry(address, 0)) return;
  }
}

void AcpiTables::addFadtEntries(const uint8_t* table, uint32_t length) {
  // Both addresses are kept whatever their value, 0 included. A FADT too
  // short to hold them has none: they would lie past the buffer.
  if (length < __builtin_offsetof(AcpiFadtHead, Dsdt) + sizeof(uint32_t)) return;
  if (!addEntry(readU32(table + __builtin_offsetof(AcpiFadtHead, FirmwareCtrl)), 0)) return;
  addEntry(readU32(table + __builtin_offsetof(AcpiFadtHead, Dsdt)), 0);
}

bool AcpiTables::findTable(const char* signature, uint32_t& address, uint32_t& length) {
  if (entries == nullptr || signature == nullptr) return false;
  for (int16_t i = 0; i < entries->count(); ++i) {
    AcpiTableEntry* entry = entryAt(i);
    AcpiTableHeader header;  // read again: the directory keeps no signatures
    hwAccessSlot->readMemBlock(entry->address, &header, sizeof header);
    if (!sameSignature(header.Signature, signature)) continue;
    address = entry->address;
    length = entry->length;
    return true;
  }
  return false;
}

uint8_t* AcpiTables::loadTable(const char* signature, uint32_t* length) {
  uint32_t address;
  uint32_t tableLength;
  if (!findTable(signature, address, tableLength)) return nullptr;
  // Buffer sizes are 16-bit here: a longer table is refused, and the buffer
  // loaded before stays as it is.
  if (tableLength > MaxTableLength) return nullptr;
  delete[] tableBuffer;
  tableBuffer = new (std::nothrow) uint8_t[tableLength];
  if (tableBuffer == nullptr) return nullptr;
  hwAccessSlot->readMemBlock(address, tableBuffer, tableLength);
  if (length != nullptr) *length = tableLength;
  return tableBuffer;
}
