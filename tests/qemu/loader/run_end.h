// How a run ends: after the last command (its exit code through the
// debug-exit device), or stopped by the loader because a program asked for
// something the test bed does not serve. Both leave the screen and the
// drive's changes to the host first.
#pragma once

#include <stdint.h>

// The value of the debug-exit device for a stopped run; a program's exit
// code goes out as itself.
const uint8_t StoppedExitValue = 0x7F;

[[noreturn]] void finishRun(uint8_t exitCode);
[[noreturn]] void stopRun(const char* format, ...) __attribute__((format(printf, 1, 2)));
