// pennaro-pack run as the tests run it to build their shipped files: a
// firmware image by make-image, then the program with the image behind it.
// Each caller checks the runs itself.
#pragma once

#include <string>
#include <vector>

#include "support/program_run.h"

namespace testsupport {

// pennaro-pack at tool, with args behind it.
ProgramRun runPack(const std::string& tool, const std::vector<std::string>& args);

// make-image's choices; the image's one record is dated 2017/01/02.
struct ImageArgs {
  std::string model = "DEMO-BOARD";
  std::string version = "P2.05";
  std::string minVersion = "2.00";
  std::string size = "64K";
  bool noise = false;  // --fill noise
};
ProgramRun makeImage(const std::string& tool, const std::string& output, const ImageArgs& image);

// exe with image behind it, its Place_Offset record naming name.
ProgramRun packShipped(const std::string& tool, const std::string& exe, const std::string& image,
                       const std::string& name, const std::string& output);

}  // namespace testsupport
