// The command line as the host tools (pennaro-pack, pcsim, pennaro-host)
// share it, over CLI11: --help and -h print the help on standard output and
// end with exit code 0; --version prints the tool's name and version;
// --opt=value and --opt value are the same; a usage error is one line on
// standard error and exit code 2.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace tool {

const int UsageError = 2;

// The tool's name and version on one line: "pennaro-pack 1.0.17".
std::string versionLine(const std::string& name);

// Adds --version to app; an option given twice takes its last value. Call
// before adding options and subcommands.
void setUpCommandLine(CLI::App& app);

// Parses the command line. Returns -1 when the tool is to go on, otherwise
// the exit code to end with (0 after --help or --version, UsageError after
// a usage error, whose line is then written).
int parseCommandLine(CLI::App& app, int argc, char** argv);

// One usage-error line for a rule that CLI11 does not check itself, such as
// options that are needed only without a subcommand. Returns UsageError.
int usageError(const CLI::App& app, const std::string& message);

}  // namespace tool
