// The block that PLANT.EXE writes into DOSBox's E-segment so that the update
// program finds what a board's firmware would give it: an ACPI root pointer,
// an RSDT that lists a FADT, the FADT with its SMI command port, a FACS and
// an empty DSDT, and a firmware information record. Packed, because it goes
// to physical memory byte for byte at PlantBase.
#pragma once

#include <stdint.h>

#include "acpi/acpi_structures.h"
#include "firmware/bios_info_record.h"

// DOSBox keeps E0000h-EFFFFh as plain RAM holding zeros after the start: its
// EMS page frame, with no page mapped (with ems=false it joins the upper
// memory block at D000h instead). F0000h-FFFFFh is its ROM, where writes
// are dropped, and C0000h-C7FFFh its video ROM.
const uint32_t PlantBase = 0xE0000;
const uint16_t PlantSmiCommandPort = 0x00B2;  // the chipset's usual software-SMI port (APM control)

// An RSDT that lists one table.
struct __attribute__((packed)) PlantRsdt {
  AcpiTableHeader Header;  // "RSDT", Length 40
  uint32_t Entry[1];       // physical address of the FADT
};
static_assert(sizeof(PlantRsdt) == 40, "PlantRsdt is 40 bytes");

// The FADT of the first ACPI version: 116 bytes; everything behind SMI_CMD
// (the enable values, the register blocks) stays 0.
struct __attribute__((packed)) PlantFadt {
  AcpiFadtHead Head;  // header, FIRMWARE_CTRL, DSDT, SCI_INT, SMI_CMD
  uint8_t Rest[64];
};
static_assert(sizeof(PlantFadt) == 116, "PlantFadt is 116 bytes");

// The firmware ACPI control structure; it carries no checksum.
struct __attribute__((packed)) PlantFacs {
  char Signature[4];              // "FACS"
  uint32_t Length;                // 64
  uint32_t HardwareSignature;
  uint32_t FirmwareWakingVector;
  uint32_t GlobalLock;
  uint32_t Flags;
  uint8_t Reserved[40];
};
static_assert(sizeof(PlantFacs) == 64, "PlantFacs is 64 bytes");
static_assert(__builtin_offsetof(PlantFacs, Length) == 4, "FACS Length at 4");
static_assert(__builtin_offsetof(PlantFacs, Flags) == 20, "FACS Flags at 20");

// The whole block; each part at a round offset, so that a dump reads easily.
struct __attribute__((packed)) PlantBlock {
  AcpiRsdp Rsdp;          // +000h, revision 0: its first 20 bytes count
  uint8_t Gap0[0x1C];
  PlantRsdt Rsdt;         // +040h
  uint8_t Gap1[0x18];
  PlantFadt Fadt;         // +080h
  uint8_t Gap2[0x0C];
  PlantFacs Facs;         // +100h, on a 64-byte boundary as a FACS must be
  AcpiTableHeader Dsdt;   // +140h, a DSDT without AML: the header alone
  uint8_t Gap3[0x1C];
  BiosInfoRecord Record;  // +180h
};
static_assert(sizeof(PlantBlock) == 0x1C0, "PlantBlock is 448 bytes");
static_assert(__builtin_offsetof(PlantBlock, Rsdt) == 0x040, "RSDT at +040h");
static_assert(__builtin_offsetof(PlantBlock, Fadt) == 0x080, "FADT at +080h");
static_assert(__builtin_offsetof(PlantBlock, Facs) == 0x100, "FACS at +100h");
static_assert(__builtin_offsetof(PlantBlock, Dsdt) == 0x140, "DSDT at +140h");
static_assert(__builtin_offsetof(PlantBlock, Record) == 0x180, "record at +180h");
static_assert((PlantBase + __builtin_offsetof(PlantBlock, Facs)) % 64 == 0, "FACS 64-byte aligned");

// What the record says about the running firmware.
struct PlantFields {
  char model[33];     // NUL-terminated, at most 32 characters
  char phase;         // the letter before the version, P
  uint8_t major;
  uint8_t minor;
  char revision;      // NUL: none
  uint16_t year;
  uint8_t month;
  uint8_t day;
  uint8_t minMajor;   // the oldest image version the firmware accepts
  uint8_t minMinor;
};

// The fields from the command line MODEL VERSION DATE MINIMUM (four
// texts), e.g. KOV-H110M P2.03 2015/11/20 2.05; false when one is malformed.
bool parsePlantFields(char** args, PlantFields& fields);

// A sealed record of the fields; tag fills the record's 5-byte Tag.
void buildPlantRecord(const PlantFields& fields, const char* tag, BiosInfoRecord* record);

// Fills block: zeros everywhere, the structures with their addresses below
// PlantBase, the RSDP sum over 20 bytes, each table's sum over its length,
// and the record sealed.
void buildPlantBlock(const PlantFields& fields, PlantBlock* block);
