// Starting a DOS program as MS-DOS's EXEC does: the MZ load image from the
// drive into the largest free block, its environment (COMSPEC, PATH and the
// program's own path behind them), its PSP with the command tail, the
// relocations, and the registers DOS starts a program with.
#pragma once

#include <stdint.h>

#include "drive_layout.h"

namespace program {

const int NotStarted = -1;

// The parent of every program: the command interpreter's PSP.
void initParent();
// Runs command and returns its exit code once it has ended, or NotStarted
// (with a line on the log).
int run(const qdrive::Command& command, bool last);

uint16_t psp();        // the running program's PSP
bool last();           // it is the last command, whose output and exit code count
[[noreturn]] void end(uint8_t code);  // from a DOS service: the program has ended

}  // namespace program
