// The ACPI structures this system reads from physical memory: the root
// pointer, the header every table starts with, and the start of the FADT.
// All values are little-endian; the layouts are fixed by the firmware.
#pragma once

#include <stdint.h>

// Root System Description Pointer, on a 16-byte boundary in E0000h-FFFFFh.
struct __attribute__((packed)) AcpiRsdp {
  char Signature[8];         // "RSD PTR ", the last character a blank
  uint8_t Checksum;          // makes the 8-bit sum of the first 20 bytes 0
  char OemId[6];
  uint8_t Revision;          // 0: the 20-byte first version; else Length holds the size
  uint32_t RsdtAddress;      // physical address of the RSDT
  uint32_t Length;           // whole structure in bytes; only when Revision is not 0
  uint32_t XsdtAddressLow;   // 64-bit XSDT address, low half; not used
  uint32_t XsdtAddressHigh;  // high half; not used
  uint8_t ExtendedChecksum;  // sum over Length bytes; not used
  uint8_t Reserved[3];
};
static_assert(sizeof(AcpiRsdp) == 36, "AcpiRsdp is 36 bytes");
static_assert(__builtin_offsetof(AcpiRsdp, Checksum) == 8, "Checksum at 8");
static_assert(__builtin_offsetof(AcpiRsdp, OemId) == 9, "OemId at 9");
static_assert(__builtin_offsetof(AcpiRsdp, Revision) == 15, "Revision at 15");
static_assert(__builtin_offsetof(AcpiRsdp, RsdtAddress) == 16, "RsdtAddress at 16");
static_assert(__builtin_offsetof(AcpiRsdp, Length) == 20, "Length at 20");
static_assert(__builtin_offsetof(AcpiRsdp, XsdtAddressLow) == 24, "XsdtAddress at 24");
static_assert(__builtin_offsetof(AcpiRsdp, ExtendedChecksum) == 32, "ExtendedChecksum at 32");

const uint8_t AcpiRsdpFirstVersionSize = 20;  // bytes covered by Checksum

// The header that opens every table the root pointer leads to.
struct __attribute__((packed)) AcpiTableHeader {
  char Signature[4];         // "RSDT", "FACP", "DSDT", ...
  uint32_t Length;           // whole table in bytes, this header included
  uint8_t Revision;
  uint8_t Checksum;          // makes the 8-bit sum of Length bytes 0; not checked
  char OemId[6];
  char OemTableId[8];
  uint32_t OemRevision;
  char CreatorId[4];
  uint32_t CreatorRevision;
};
static_assert(sizeof(AcpiTableHeader) == 36, "AcpiTableHeader is 36 bytes");
static_assert(__builtin_offsetof(AcpiTableHeader, Length) == 4, "Length at 4");
static_assert(__builtin_offsetof(AcpiTableHeader, Revision) == 8, "Revision at 8");
static_assert(__builtin_offsetof(AcpiTableHeader, OemId) == 10, "OemId at 10");
static_assert(__builtin_offsetof(AcpiTableHeader, OemTableId) == 16, "OemTableId at 16");
static_assert(__builtin_offsetof(AcpiTableHeader, OemRevision) == 24, "OemRevision at 24");
static_assert(__builtin_offsetof(AcpiTableHeader, CreatorId) == 28, "CreatorId at 28");
static_assert(__builtin_offsetof(AcpiTableHeader, CreatorRevision) == 32, "CreatorRevision at 32");

// The RSDT is a header followed by 32-bit physical table addresses.
const uint8_t AcpiRsdtEntriesOffset = sizeof(AcpiTableHeader);  // 36

// The start of the Fixed ACPI Description Table ("FACP"), up to SMI_CMD.
struct __attribute__((packed)) AcpiFadtHead {
  AcpiTableHeader Header;
  uint32_t FirmwareCtrl;        // physical address of the FACS
  uint32_t Dsdt;                // physical address of the DSDT
  uint8_t InterruptModel;       // reserved from the second version on
  uint8_t PreferredPmProfile;
  uint16_t SciInterrupt;        // system interrupt of the SCI
  uint32_t SmiCommand;          // SMI_CMD: I/O port of the software SMI
};
static_assert(sizeof(AcpiFadtHead) == 52, "AcpiFadtHead is 52 bytes");
static_assert(__builtin_offsetof(AcpiFadtHead, FirmwareCtrl) == 36, "FIRMWARE_CTRL at 36");
static_assert(__builtin_offsetof(AcpiFadtHead, Dsdt) == 40, "DSDT at 40");
static_assert(__builtin_offsetof(AcpiFadtHead, SciInterrupt) == 46, "SCI_INT at 46");
static_assert(__builtin_offsetof(AcpiFadtHead, SmiCommand) == 48, "SMI_CMD at 48");

// Signatures, without terminator in memory.
const char AcpiRsdpSignature[] = "RSD PTR ";
const char AcpiRsdtSignature[] = "RSDT";
const char AcpiFadtSignature[] = "FACP";
