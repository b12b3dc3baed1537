// DOS paths as the programs pass them, made into the drive's form: upper
// case, backslashes, from the root ("\TOOLS\UPDATE.EXE"). The current
// directory is the root, as in pcsim; C: is the only drive.
#pragma once

#include <stdint.h>

#include "drive_layout.h"

namespace dospath {

const uint16_t FileNotFound = 2;  // DOS error codes
const uint16_t PathNotFound = 3;

// The ASCIIZ path at linear into out (qdrive::PathBytes); 0, or the DOS
// error: PathNotFound for another drive, ".." above the root or a path too
// long, FileNotFound for an empty one.
uint16_t canonical(uint32_t linear, char* out);
// The same for a path in the loader's own memory.
uint16_t canonical(const char* path, char* out);

}  // namespace dospath
