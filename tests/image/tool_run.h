// Runs this build's pennaro-pack as a program and keeps what it wrote and its
// exit code.
#pragma once

#include <string>
#include <vector>

#include "support/files.h"
#include "support/program_run.h"

namespace imagetest {

testsupport::ProgramRun runPack(const std::vector<std::string>& args);

}  // namespace imagetest
