/*
 * Builds pennaro-pack command lines: runPack puts the tool path first and starts it, while
 * makeImage and packShipped spell out their options and pass them through runPack.
 */
#include "support/pack_run.h"

namespace testsupport {

ProgramRun runPack(const std::string& tool, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {tool};
  argv.insert(argv.end(), args.begin(), args.end());
  return runProgram(argv);
}

ProgramRun makeImage(const std::string& tool, const std::string& output, const ImageArgs& image) {
  std::vector<std::string> args = {"make-image", "--output", output, "--size", image.size, "--model", image.model,
                                   "--version", image.version, "--date", "2017/01/02", "--min-version",
                                   image.minVersion};
  // Without noise no --fill option is passed at all.
  if (image.noise) args.insert(args.end(), {"--fill", "noise"});
  return runPack(tool, args);
}

ProgramRun packShipped(const std::string& tool, const std::string& exe, const std::string& image,
                       const std::string& name, const std::string& output) {
  return runPack(tool, {"--exe", exe, "--image", image, "--name", name, "--output", output});
}

}  // namespace testsupport
