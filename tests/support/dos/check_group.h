// The checks of the DOS test programs (DOSTEST.EXE, HWCHECK.EXE, QEMUHW.EXE,
// ROMPLANT.EXE, NVTEST.EXE): a group counts its cases and reports them on
// the standard output, either in one line at its end or one line a case.
#pragma once

#include <stdint.h>

namespace selftest {

class Group {
 public:
  // digits: how many hexadecimal digits checkLine gives a case's value.
  explicit Group(const char* name, int digits = 8) : name_(name), digits_(digits) {}
  // Counts one case; the first failure is kept for the report.
  bool check(bool ok, const char* what, ...) __attribute__((format(printf, 3, 4)));
  // Counts one case and writes its line: "what: ok" or "what: FAILED".
  bool checkLine(bool ok, const char* what);
  // The same with the value the case met: "what: ok (0000ABCD)".
  bool checkLine(bool ok, const char* what, uint32_t value);
  // Writes "name: ok, N cases" or "name: FAILED k of N: first failure".
  bool report();
  // For cases that wrote their own lines: "name: all checks passed" or
  // "name: FAILED".
  bool conclude();
  bool passed() const { return failures_ == 0; }

 private:
  bool count(bool ok);

  const char* name_;
  int digits_;
  int cases_ = 0;
  int failures_ = 0;
  char first_[120] = {};
};

}  // namespace selftest
