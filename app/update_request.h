// The UpdateRequest record stored in the firmware variable KovLumUtility.
#pragma once

#include <stdint.h>

#include "app/place_offset.h"
#include "text/string.h"

// Flag bits of UpdateRequest.Flags.
enum RequestFlag : uint16_t {
  FlagC = 0x0001,
  FlagX = 0x0002,  // "/X" or "/ALL"
  FlagME = 0x0004,
  FlagALL = 0x0008,
  FlagGBE = 0x0010,
  FlagHOLE = 0x0020,
  FlagKOV = 0x8000,
};

struct __attribute__((packed)) UpdateRequestHeader {
  uint8_t Kind;           // always 2
  uint16_t Flags;         // RequestFlag bits
  uint8_t TotalSize;      // 9 + 2n, n = characters of the path
  uint8_t PlaceOffset[4]; // Place_Offset.Value, bytes as in the record
  uint8_t Reserved;       // 0
};
static_assert(sizeof(UpdateRequestHeader) == 9, "UpdateRequest header is 9 bytes");
static_assert(__builtin_offsetof(UpdateRequestHeader, Flags) == 1, "Flags at 1");
static_assert(__builtin_offsetof(UpdateRequestHeader, TotalSize) == 3, "TotalSize at 3");
static_assert(__builtin_offsetof(UpdateRequestHeader, PlaceOffset) == 4, "PlaceOffset at 4");
static_assert(__builtin_offsetof(UpdateRequestHeader, Reserved) == 8, "Reserved at 8");

// The header and the upper-cased path as UTF-16LE, no terminator. Returns a
// new block (released with delete[]) and its size, or null when the record
// would not fit its one-byte TotalSize.
uint8_t* buildUpdateRequest(uint16_t flags, const PlaceOffset& record, const String& requestPath,
                            uint32_t* size);

// The firmware variable that carries the request.
extern const char UpdateVariableName[];
extern const uint8_t UpdateVariableGuid[16];
const uint32_t UpdateVariableAttributes = 7;  // non-volatile, boot-service and runtime access
