// The DOS self-test: groups of checks (selftest::Group) that run under a
// real DOS and report one line each on the standard output.
#pragma once

#include <stdint.h>

#include "tests/support/dos/check_group.h"

namespace selftest {

// Each group runs its cases and reports; true when all of them held.
bool formatGroup();
bool convertGroup();
bool heapGroup();
bool fileGroup();
bool stdoutGroup();
bool consoleGroup();
bool linearGroup();
bool processorGroup();
bool argumentsGroup(int argc, char** argv);
bool memoryGroup();
// The command interpreter's pause. With keyboardKey false it is fed a key
// first (INT 16h AH=05h); with true it waits for one typed on the keyboard.
bool pauseGroup(bool keyboardKey);

}  // namespace selftest
