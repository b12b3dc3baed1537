// The 64-byte firmware information record that begins with "$CN1368$": its
// layout, and the signature and sum that make a copy of it valid.
#pragma once

#include <stdint.h>

struct __attribute__((packed)) BiosInfoRecord {
  char Signature[8];     // "$CN1368$", no terminator
  uint8_t Version;       // record format, 2; not checked
  uint8_t Size;          // 64; not checked
  char ModelName[32];    // NUL-padded; may fill all 32 bytes
  char PhaseCode;        // opens the version text, e.g. 'P'
  uint8_t MajorVersion;
  uint8_t MinorVersion;
  char Revison;          // suffix; '0' or NUL means none
  uint16_t Year;         // four digits as a binary number
  uint8_t Month;         // 1..12
  uint8_t Day;           // 1..31
  char Tag[5];           // not used
  uint8_t MinMajor;      // oldest image version this firmware accepts
  uint8_t MinMinor;
  uint8_t Reserved[6];
  uint8_t CheckSum;      // makes the 8-bit sum of all 64 bytes 0
};
static_assert(sizeof(BiosInfoRecord) == 64, "BiosInfoRecord is 64 bytes");
static_assert(__builtin_offsetof(BiosInfoRecord, ModelName) == 10, "ModelName at 10");
static_assert(__builtin_offsetof(BiosInfoRecord, PhaseCode) == 42, "PhaseCode at 42");
static_assert(__builtin_offsetof(BiosInfoRecord, MajorVersion) == 43, "MajorVersion at 43");
static_assert(__builtin_offsetof(BiosInfoRecord, MinorVersion) == 44, "MinorVersion at 44");
static_assert(__builtin_offsetof(BiosInfoRecord, Revison) == 45, "Revison at 45");
static_assert(__builtin_offsetof(BiosInfoRecord, Year) == 46, "Year at 46");
static_assert(__builtin_offsetof(BiosInfoRecord, Month) == 48, "Month at 48");
static_assert(__builtin_offsetof(BiosInfoRecord, Day) == 49, "Day at 49");
static_assert(__builtin_offsetof(BiosInfoRecord, Tag) == 50, "Tag at 50");
static_assert(__builtin_offsetof(BiosInfoRecord, MinMajor) == 55, "MinMajor at 55");
static_assert(__builtin_offsetof(BiosInfoRecord, MinMinor) == 56, "MinMinor at 56");
static_assert(__builtin_offsetof(BiosInfoRecord, CheckSum) == 63, "CheckSum at 63");

// The eight characters that open a record, without a terminator.
extern const char BiosInfoSignature[8];

// 8-bit sum of count bytes.
uint8_t byteSum(const void* bytes, uint16_t count);
// The first eight bytes are the record signature.
bool hasBiosInfoSignature(const void* bytes);
// The 64 bytes are a valid record: the signature, and a sum of 0.
bool isValidBiosInfoRecord(const void* bytes);
// Sets CheckSum so that the record's 64 bytes sum to 0.
void sealBiosInfoRecord(BiosInfoRecord* record);
