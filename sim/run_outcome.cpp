/*
 * Turns the end of a run into its closing line in two steps: runOutcome picks the first clause and
 * the good and bad flags from how the run ended, then adds one clause on the nvram store, the
 * update or its absence, with the firmware named. outcomeLine puts the tool's name in front and
 * can colour the line. A store error overrides any earlier good.
 */
#include "sim/run_outcome.h"

namespace sim {
namespace {

// An absent record is shown as "none" rather than as an empty model, version and date.
std::string firmwareText(const std::optional<FirmwareRecord>& r) {
  if (!r) return "none";
  return recordModel(*r) + " " + recordVersion(*r) + " (" + recordDate(*r) + ")";
}

}  // namespace

Outcome runOutcome(const RunEnd& end, const std::optional<UpdateResult>& update,
                   const std::optional<FirmwareRecord>& before, const std::optional<FirmwareRecord>& after) {
  // Both flags start false, so a warm restart with no update request stays neutral and is never
  // coloured.
  Outcome o{"", false, false};
  switch (end.kind) {
    case RunEnd::Exit:
      o.text = "exit code " + std::to_string(end.exitCode);
      o.good = end.exitCode == 0;
      o.bad = !o.good;
      break;
    case RunEnd::Restart:
      o.text = "warm restart";
      break;
    case RunEnd::HarnessError:
      o.text = "stopped by a harness error";
      o.bad = true;
      break;
  }
  // The store error is checked first because nothing the run changed is kept, an applied update
  // included; only the firmware from before is named.
  if (!end.storeError.empty()) {
    o.text += "; the nvram store was not saved (" + end.storeError + "), so the run is not kept; firmware " +
              firmwareText(before);
    o.good = false;
    o.bad = true;
  } else if (update && update->applied) {
    o.text += "; update applied; firmware " + firmwareText(before) + " -> " + firmwareText(after);
    // The bad flag from a nonzero exit is left as it is, so exit code 1 with an applied update has
    // both flags set.
    o.good = true;
  } else if (update) {
    o.text += "; update refused: " + update->reason + "; firmware " + firmwareText(after);
    o.bad = true;
  } else {
    o.text += std::string(end.kind == RunEnd::Restart ? "; no update request" : "; no update") + "; firmware " +
              firmwareText(after);
  }
  return o;
}

std::string outcomeLine(const char* tool, const Outcome& o, bool colour) {
  std::string line = std::string(tool) + ": " + o.text;
  // Red wins when both flags are set, for example exit code 1 with an applied update.
  if (colour && (o.good || o.bad)) line = (o.bad ? "\033[1;31m" : "\033[1;32m") + line + "\033[0m";
  return line + "\n";
}

}  // namespace sim
