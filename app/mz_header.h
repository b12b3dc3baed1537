// The header of a DOS MZ executable, as far as the program needs it to find
// the end of its own load image: everything behind it is appended data.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

struct __attribute__((packed)) MzHeader {
  char Signature[2];                // "MZ"
  uint16_t LastPageBytes;           // bytes used in the last 512-byte page; 0: all 512
  uint16_t Pages;                   // 512-byte pages of the load image, header included
  uint16_t Relocations;             // entries of the relocation table
  uint16_t HeaderParagraphs;        // header size in 16-byte units
  uint16_t MinExtraParagraphs;      // memory needed behind the image
  uint16_t MaxExtraParagraphs;      // memory wanted behind the image
  uint16_t InitialSs;               // relative to the load segment
  uint16_t InitialSp;
  uint16_t Checksum;                // not used by DOS
  uint16_t InitialIp;
  uint16_t InitialCs;               // relative to the load segment
  uint16_t RelocationTableOffset;   // file offset of the relocation table
  uint16_t OverlayNumber;           // 0 for the main program
};
static_assert(sizeof(MzHeader) == 28, "MzHeader is 28 bytes");
static_assert(__builtin_offsetof(MzHeader, LastPageBytes) == 2, "LastPageBytes at 2");
static_assert(__builtin_offsetof(MzHeader, Pages) == 4, "Pages at 4");
static_assert(__builtin_offsetof(MzHeader, HeaderParagraphs) == 8, "HeaderParagraphs at 8");
static_assert(__builtin_offsetof(MzHeader, RelocationTableOffset) == 24, "RelocationTableOffset at 24");

const uint16_t MzPageBytes = 512;  // the header counts the load image in pages of this size

// The header opens with "MZ".
bool isMzHeader(const MzHeader& header);
// File offset of the first byte behind the load image that the header declares.
uint32_t mzLoadImageEnd(const MzHeader& header);
// Where the data appended to an executable begins: the end of its load image
// when the file opens with an MZ header, otherwise 0 (the whole file is data).
// Moves the file's read position.
uint32_t appendedDataStart(plat::File* file);
