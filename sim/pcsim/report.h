// The JSON report of a run: how it ended, what the console and the standard
// output stream received, the SMIs and variables, the update, and the
// figures (instructions executed, DOS calls, bytes read).
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "sim/pcsim/session.h"

namespace pcsim {

nlohmann::json report(Session& session);
std::string reportJson(Session& session);
// The report of a run that ended before the program started: why.
std::string notStartedJson(const std::string& reason);
// The reason in the report written as the run starts, which stays when a
// signal ends pcsim before the run's own report replaces it.
const char StoppedRun[] = "pcsim was stopped before the run ended";

}  // namespace pcsim
