#include "tools/common/command_line.h"

#include <iostream>

namespace tool {

std::string versionLine(const std::string& name) { return name + " " + PENNARO_VERSION; }

void setUpCommandLine(CLI::App& app) {
  // An option given twice takes the last value, as the shell user expects
  // when a later option corrects an earlier one.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.set_version_flag("--version", versionLine(app.get_name()), "Print the version and exit");
  app.set_help_flag("-h,--help", "Print this help and exit");
}

int usageError(const CLI::App& app, const std::string& message) {
  // A subcommand's usage errors name the whole command ("pennaro-pack list").
  std::string command = app.get_name();
  for (const CLI::App* p = app.get_parent(); p; p = p->get_parent()) command = p->get_name() + " " + command;
  std::cerr << command << ": " << message << " (see " << command << " --help)\n";
  return UsageError;
}

int parseCommandLine(CLI::App& app, int argc, char** argv) {
  try {
    app.parse(argc, argv);
    return -1;
  } catch (const CLI::Success& e) {  // --help or --version
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    const CLI::App* failed = &app;
    while (!failed->get_subcommands().empty()) failed = failed->get_subcommands().front();
    // CLI11 checks the required options before it looks at what it could
    // not place: a wrong argument is named, not the option it displaced.
    std::vector<std::string> extras = failed->remaining();
    if (dynamic_cast<const CLI::RequiredError*>(&e) && !extras.empty()) {
      std::string list;
      for (const std::string& x : extras) list += (list.empty() ? "" : " ") + x;
      return usageError(*failed, std::string(extras.size() == 1 ? "The following argument was not expected: "
                                                                 : "The following arguments were not expected: ") +
                                     list);
    }
    return usageError(*failed, e.what());
  }
}

}  // namespace tool
