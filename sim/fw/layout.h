// Byte layouts that the simulated firmware reads and writes: the firmware
// information record, the SMI request block, the update request header and
// the ACPI structures it generates. The board keeps its own copies of these
// layouts so that it checks the program instead of agreeing with it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sim {

#pragma pack(push, 1)

// The 64-byte firmware information record in the ROM area and in an image.
struct FirmwareRecord {
  char signature[8];     // "$CN1368$", no terminator
  uint8_t version;       // record format, 2
  uint8_t size;          // 64
  char modelName[32];    // NUL-padded; may fill all 32 bytes
  char phaseCode;        // letter that opens the version text, e.g. 'P'
  uint8_t majorVersion;  // 2 in P2.05
  uint8_t minorVersion;  // 5 in P2.05
  char revision;         // 'B' in P2.05B; '0' or NUL for none
  uint16_t year;         // binary, e.g. 2016
  uint8_t month;         // 1..12
  uint8_t day;           // 1..31
  char tag[5];           // free text, not used
  uint8_t minMajor;      // oldest image accepted for an update: major
  uint8_t minMinor;      // ... and minor
  uint8_t reserved[6];
  uint8_t checkSum;      // makes the 8-bit sum of all 64 bytes 0
};
static_assert(sizeof(FirmwareRecord) == 64, "firmware record is 64 bytes");
static_assert(offsetof(FirmwareRecord, modelName) == 10, "model name at 10");
static_assert(offsetof(FirmwareRecord, phaseCode) == 42, "phase code at 42");
static_assert(offsetof(FirmwareRecord, year) == 46, "year at 46");
static_assert(offsetof(FirmwareRecord, tag) == 50, "tag at 50");
static_assert(offsetof(FirmwareRecord, minMajor) == 55, "min major at 55");
static_assert(offsetof(FirmwareRecord, checkSum) == 63, "check sum at 63");

// The 40-byte request block of a software-SMI variable call. Addresses are
// linear (segment * 16 + offset).
struct SmiBlock {
  uint8_t guid[16];       // vendor GUID of the variable
  uint32_t nameAddress;   // NUL-terminated UTF-16LE name
  uint32_t attributes;
  uint32_t dataSize;      // set: bytes of data; get: capacity, then size
  uint32_t dataAddress;
  uint32_t commandStatus; // function code in; status in bits 8..15 out
  uint32_t guidAddress;   // address of this block's offset 0
};
static_assert(sizeof(SmiBlock) == 40, "SMI block is 40 bytes");
static_assert(offsetof(SmiBlock, nameAddress) == 16, "name address at 16");
static_assert(offsetof(SmiBlock, commandStatus) == 32, "command/status at 32");
static_assert(offsetof(SmiBlock, guidAddress) == 36, "GUID address at 36");

// The 9-byte header of the update request; the UTF-16LE path follows.
struct UpdateRequestHeader {
  uint8_t kind;            // 2
  uint16_t flags;          // option bits, passed on
  uint8_t totalSize;       // 9 + 2 * path length
  uint8_t placeOffset[4];  // where the image begins in the named file
  uint8_t reserved;        // 0
};
static_assert(sizeof(UpdateRequestHeader) == 9, "update request header is 9 bytes");
static_assert(offsetof(UpdateRequestHeader, placeOffset) == 4, "place offset at 4");

// ACPI root pointer (revision 2 form; revision 0 uses the first 20 bytes).
struct AcpiRsdp {
  char signature[8];     // "RSD PTR "
  uint8_t checksum;      // first 20 bytes sum to 0
  char oemId[6];
  uint8_t revision;      // 0: 20-byte structure
  uint32_t rsdtAddress;
  uint32_t length;       // revision 2: whole structure
  uint64_t xsdtAddress;
  uint8_t extendedChecksum;
  uint8_t reserved[3];
};
static_assert(sizeof(AcpiRsdp) == 36, "RSDP is 36 bytes");
static_assert(offsetof(AcpiRsdp, rsdtAddress) == 16, "RSDT address at 16");

// The header every ACPI system description table begins with.
struct AcpiHeader {
  char signature[4];
  uint32_t length;       // whole table, header included
  uint8_t revision;
  uint8_t checksum;      // whole table sums to 0
  char oemId[6];
  char oemTableId[8];
  uint32_t oemRevision;
  char creatorId[4];
  uint32_t creatorRevision;
};
static_assert(sizeof(AcpiHeader) == 36, "ACPI table header is 36 bytes");

// The FACS has no common header: signature, length, then its own fields.
struct AcpiFacs {
  char signature[4];     // "FACS"
  uint32_t length;       // 64
  uint32_t hardwareSignature;
  uint32_t wakingVector;
  uint32_t globalLock;
  uint32_t flags;
  uint8_t rest[40];
};
static_assert(sizeof(AcpiFacs) == 64, "FACS is 64 bytes");

#pragma pack(pop)

// Offsets inside the FADT that the board fills.
const uint32_t FadtFirmwareCtrl = 36;  // physical address of the FACS
const uint32_t FadtDsdt = 40;          // physical address of the DSDT
const uint32_t FadtSmiCmd = 48;        // SMI command port
const uint32_t FadtAcpiEnable = 52;    // value written to SMI_CMD to enable ACPI
const uint32_t FadtLength = 116;       // ACPI 1.0 FADT

}  // namespace sim
