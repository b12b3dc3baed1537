#include "tool_run.h"

namespace imagetest {

testsupport::ProgramRun runPack(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {PENNARO_PACK};
  argv.insert(argv.end(), args.begin(), args.end());
  return testsupport::runProgram(argv);
}

}  // namespace imagetest
