// The file the firmware is to read, the copy of the program's file, and the
// UpdateRequest stored in the firmware variable KovLumUtility.
#pragma once

#include <stdint.h>

#include "app/place_offset.h"
#include "platform/platform.h"
#include "text/string.h"

// The program path holds at most this many characters (a 50-byte buffer).
const int16_t ProgramPathMax = 49;

// The open path: the program path without its drive ("C:\T\U.EXE" -> "\T\U.EXE").
String openPathOf(String programPath);

// Where the request points, derived from the program path and the record.
struct RequestPlan {
  String requestPath;  // "\NAME.EXT", no drive
  bool copyNeeded;     // the program is not in a root directory, or its name holds "~"
  String copyPath;     // "\" + image name + ".exe" when a copy is made
};

// The image name: ImageName up to its first NUL, cut to 8 characters.
String imageNameOf(const PlaceOffset& record);
// A name that can only name a file in the root directory: not empty, and no
// separator, drive colon, wildcard, full stop, blank or control character.
bool isPlainFileName(const String& name);
RequestPlan planRequest(String programPath, const String& openPath, const PlaceOffset& record);

enum class CopyResult : uint8_t { Done, NoMemory, CreateFailed, ReadFailed, WriteFailed, CloseFailed };
// Copies the whole program file (size bytes) to path. The source is closed
// whatever happens; an incomplete copy is removed.
CopyResult copyProgramFile(plat::File* source, uint32_t size, const char* path);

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
