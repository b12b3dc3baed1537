/*
 * Runs the pack tool named by PENNARO_PACK through the shared runner.
 */
#include "tool_run.h"

#include "support/pack_run.h"

namespace imagetest {

testsupport::ProgramRun runPack(const std::vector<std::string>& args) {
  return testsupport::runPack(PENNARO_PACK, args);
}

}  // namespace imagetest
