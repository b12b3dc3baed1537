// The copy of the program's own file into the root directory.
#pragma once

#include <stdint.h>

#include "app/scan_window.h"
#include "platform/platform.h"

enum class CopyResult : uint8_t {
  Done, NoMemory, Device, CreateFailed, ReadFailed, WriteFailed, CloseFailed, PlaceFailed, Interrupted
};

// A copy written while the checks read the file, so that the file is read
// once: a file under a name that DOS makes up in the root directory, which
// the checks' reads reach through tap. Only once every check has passed is
// it finished and put in place of a file of its name; until then an older
// file of that name stays as it is.
struct PendingCopy {
  static const uint16_t TempPathBytes = 16;  // "\" and a DOS name of 8.3 characters, NUL
  CopyTap tap;                               // tap.copy is null when no copy is open
  char temp[TempPathBytes];
};
// Creates the temporary file. False when it cannot be made (the copy is then
// made afterwards by copyProgramFile, which reports why it fails).
bool startCopy(PendingCopy* copy);
// Reads and writes what the checks did not (the bytes before the first
// block they read, and those behind the last), then commits, closes and
// places the copy at path as copyProgramFile does; the source is closed
// whatever happens, and on a failure the temporary file is removed.
CopyResult finishCopy(PendingCopy* copy, plat::File* source, uint32_t size, const char* path);
// Closes and removes the temporary file, if there is one.
void discardCopy(PendingCopy* copy);

// Copies the whole program file (size bytes) to path: under a name that DOS
// makes up in the root directory first, committed and flushed to the disk,
// and only then put in place of a file of that name. The source is closed
// whatever happens; on a failure the file at path is as it was and no
// temporary file stays. Device: path names a character device; Interrupted:
// Ctrl-Break came during the copy.
CopyResult copyProgramFile(plat::File* source, uint32_t size, const char* path);
