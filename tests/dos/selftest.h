// The DOS self-test: groups of checks that run under a real DOS and report
// one line each on the standard output.
#pragma once

#include <stdint.h>

namespace selftest {

class Group {
 public:
  explicit Group(const char* name) : name_(name) {}
  // Counts one case; the first failure is kept for the report.
  bool check(bool ok, const char* what, ...) __attribute__((format(printf, 3, 4)));
  // Writes "name: ok, N cases" or "name: FAILED k of N: first failure".
  bool report();

 private:
  const char* name_;
  int cases_ = 0;
  int failures_ = 0;
  char first_[120] = {};
};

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
