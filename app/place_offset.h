// The 23-byte record behind the program's load image: where the firmware
// image lies in the shipped file, and the name for a copy of the file.
#pragma once

#include <stdint.h>

struct __attribute__((packed)) PlaceOffset {
  char Signature[8];   // "$OFFSET$", no terminator
  uint8_t Value[4];    // little-endian; passed on to the firmware unchanged
  char ImageName[11];  // NUL-padded; up to 8 characters name the copy of the program's file
};
static_assert(sizeof(PlaceOffset) == 23, "PlaceOffset is 23 bytes");
static_assert(__builtin_offsetof(PlaceOffset, Value) == 8, "Value at 8");
static_assert(__builtin_offsetof(PlaceOffset, ImageName) == 12, "ImageName at 12");

// The eight characters that open the record, without a terminator.
extern const char PlaceOffsetSignature[8];

// Place_Offset.Value as a number: the offset of the firmware image in the
// shipped file.
inline uint32_t placeOffsetValue(const PlaceOffset& record) {
  return static_cast<uint32_t>(record.Value[0]) | static_cast<uint32_t>(record.Value[1]) << 8 |
         static_cast<uint32_t>(record.Value[2]) << 16 | static_cast<uint32_t>(record.Value[3]) << 24;
}
