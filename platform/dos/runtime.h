// What the DOS runtime's files share among themselves; the core never
// includes this.
#pragma once

#include <stdint.h>

namespace dos {

// The program segment prefix, as DOS gave it at the start.
uint16_t pspSegment();

// Copies the value of the environment variable name (without "=") into
// buffer, cut to size - 1 characters and terminated; false when it is not
// set.
bool getEnvironment(const char* name, char* buffer, uint16_t size);

// The program's own full path, from behind the environment block (DOS 3.0
// and later), cut to size - 1 characters and terminated; an empty text when
// DOS gives none.
void getProgramPath(char* buffer, uint16_t size);

// DOS requests made by the buffered file I/O since the start: reads and
// the bytes they delivered. A seek within the buffer makes none.
struct FileCounters {
  uint32_t reads;
  uint32_t bytesRead;
  uint32_t writes;
  uint32_t seeks;
};
const FileCounters& fileCounters();

// The largest block that new could hand out now.
uint32_t heapLargestFree();

}  // namespace dos
