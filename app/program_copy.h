// The copy of the program's own file into the root directory.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

enum class CopyResult : uint8_t {
  Done, NoMemory, Device, CreateFailed, ReadFailed, WriteFailed, CloseFailed, PlaceFailed, Interrupted
};
// Copies the whole program file (size bytes) to path: under a name that DOS
// makes up in the root directory first, committed and flushed to the disk,
// and only then put in place of a file of that name. The source is closed
// whatever happens; on a failure the file at path is as it was and no
// temporary file stays. Device: path names a character device; Interrupted:
// Ctrl-Break came during the copy.
CopyResult copyProgramFile(plat::File* source, uint32_t size, const char* path);
