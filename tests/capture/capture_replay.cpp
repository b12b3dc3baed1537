#include "capture_replay.h"

#include <gtest/gtest.h>

#include "support/files.h"
#include "support/pack_run.h"
#include "support/pcsim_workspace.h"

namespace capturetest {

void makeShipped(const std::string& model, const std::string& output) {
  testsupport::ImageArgs image;
  image.model = model;
  image.version = "P2.05";
  image.size = "100000";
  std::string imageFile = output + ".image";
  EXPECT_EQ(testsupport::makeImage(PENNARO_PACK, imageFile, image).exitCode, 0);
  EXPECT_EQ(testsupport::packShipped(PENNARO_PACK, PENNARO_EXE, imageFile, "ABCDEFGH", output).exitCode, 0);
}

std::vector<std::string> nonEmptyLines(const std::string& text) {
  std::vector<std::string> lines;
  for (const std::string& l : testsupport::splitLines(text))
    if (!l.empty()) lines.push_back(l);
  return lines;
}

ShownRun replayInPcsim(const std::string& capture, const std::string& shipped, const std::vector<std::string>& args) {
  testsupport::PcsimWorkspace ws(PCSIM);
  ws.putFile(shipped, "\\TOOLS\\UPDATE.EXE");
  testsupport::PcsimResult r = ws.run(capture, {"--quiet", "--smi-handler", "ignore"}, "C:\\TOOLS\\UPDATE.EXE", args);
  ShownRun shown;
  shown.status = r.status;
  EXPECT_FALSE(r.report.is_null()) << r.err;
  if (r.report.is_null()) return shown;
  shown.stdoutLines = nonEmptyLines(r.report["stdout"].get<std::string>());
  for (const auto& row : r.report["screen"])
    if (!row.get<std::string>().empty()) shown.screenLines.push_back(row.get<std::string>());
  for (const auto& smi : r.report["smis"])
    if ((smi["ax"].get<unsigned>() & 0xFF) == 0xEF) shown.smiPorts.push_back(smi["port"].get<unsigned>());
  return shown;
}

}  // namespace capturetest
