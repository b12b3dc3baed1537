// Runs a host program (pcsim, pennaro-pack) as a child process, without a
// shell, and keeps what it wrote.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct ProgramRun {
  int exitCode = -1;  // -1 when the program could not start or did not end by itself
  std::string out;    // standard output
  std::string err;    // standard error
};

// argv[0] is the program's path; standard input is /dev/null.
ProgramRun runProgram(const std::vector<std::string>& argv);

}  // namespace testsupport
