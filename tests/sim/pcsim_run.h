// pcsim with the sim tests' own DOS programs (dos/*.S) at hand.
#pragma once

#include <cstdint>
#include <string>

#include "support/pcsim_workspace.h"

namespace pcsimtest {

using Result = testsupport::PcsimResult;

// A workspace whose putProgram takes the programs built from dos/*.S.
class Workspace : public testsupport::PcsimWorkspace {
 public:
  Workspace() : PcsimWorkspace(PCSIM, SIM_DOS_DIR) {}
};

std::string hex8(uint32_t v);  // as the test programs print: 8 lower-case digits

}  // namespace pcsimtest
