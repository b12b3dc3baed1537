// The copy of the program's own file into the root directory.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

enum class CopyResult : uint8_t { Done, NoMemory, CreateFailed, ReadFailed, WriteFailed, CloseFailed };
// Copies the whole program file (size bytes) to path. The source is closed
// whatever happens; an incomplete copy is removed.
CopyResult copyProgramFile(plat::File* source, uint32_t size, const char* path);
