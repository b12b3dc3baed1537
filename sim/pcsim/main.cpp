// pcsim: runs a DOS program on a simulated PC.
//
//   pcsim --board BOARD.toml --drive [L=]DIR... [--current-drive L] [--stdout DOSPATH]
//         [--keys TEXT] [--report FILE] [--max-instructions N] [--nvram FILE]
//         [--smi-handler HANDLER] [--quiet] -- C:\PATH\PROG.EXE [ARGS...]
//
// --board takes a board file or a folder with one (a capture); --smi-handler
// replaces the board's handler behaviour (store, ignore, busy-once, busy,
// status or status=N).
// --drive DIR is drive C:; --drive D=DIR adds drive D:, once per letter.
// --stdout 'C:\LOG.TXT' redirects standard output as the command
// interpreter's ">" does.
//
// Exit status: the program's DOS exit code; 100 after a warm restart; 2 for
// a harness error, with one line on stderr naming the place.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "sim/pcsim/machine.h"
#include "sim/pcsim/report.h"

namespace {

const char kUsage[] =
    "usage: pcsim --board BOARD.toml --drive [L=]DIR... [--current-drive L] [--stdout DOSPATH]\n"
    "             [--keys TEXT] [--report FILE] [--max-instructions N] [--nvram FILE]\n"
    "             [--smi-handler HANDLER] [--quiet] -- C:\\PATH\\PROG.EXE [ARGS...]\n"
    "BOARD.toml may be a folder holding BOARD.TOM (a capture); HANDLER is store, ignore,\n"
    "busy-once, busy, status or status=N and replaces the board's [smi] handler.\n";

int harness(const std::string& reason) {
  std::fprintf(stderr, "pcsim: %s\n", reason.c_str());
  return pcsim::kHarnessError;
}

char driveLetter(const std::string& v) {
  if ((v.size() == 1 || (v.size() == 2 && v[1] == ':')) && std::isalpha(static_cast<unsigned char>(v[0])))
    return char(std::toupper(static_cast<unsigned char>(v[0])));
  return 0;
}

// "DIR" is drive C:; "D=DIR" is drive D:.
bool addDrive(const std::string& v, pcsim::Options& o, std::string& error) {
  char letter = 'C';
  std::string folder = v;
  if (v.size() >= 2 && v[1] == '=' && driveLetter(v.substr(0, 1))) {
    letter = driveLetter(v.substr(0, 1));
    folder = v.substr(2);
  }
  if (folder.empty()) {
    error = "--drive " + v + " names no folder";
    return false;
  }
  if (!o.drives.emplace(letter, folder).second) {
    error = std::string("--drive gives drive ") + letter + ": twice";
    return false;
  }
  return true;
}

bool parseArgs(int argc, char** argv, pcsim::Options& o, bool& quiet, std::string& error) {
  int i = 1;
  for (; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--") {
      ++i;
      break;
    }
    if (a == "--quiet") {
      quiet = true;
      continue;
    }
    if (i + 1 >= argc) {
      error = a + " needs a value";
      return false;
    }
    std::string v = argv[++i];
    if (a == "--board") o.boardFile = v;
    else if (a == "--drive") {
      if (!addDrive(v, o, error)) return false;
    } else if (a == "--current-drive") {
      o.currentDrive = driveLetter(v);
      if (!o.currentDrive) {
        error = "--current-drive wants a drive letter";
        return false;
      }
    } else if (a == "--stdout") o.stdoutFile = v;
    else if (a == "--keys") o.keys = v;
    else if (a == "--report") o.reportFile = v;
    else if (a == "--nvram") o.nvramFile = v;
    else if (a == "--smi-handler") o.smiHandler = v;
    else if (a == "--max-instructions") {
      char* end = nullptr;
      o.maxInstructions = std::strtoull(v.c_str(), &end, 0);
      if (!end || *end || !o.maxInstructions) {
        error = "--max-instructions wants a positive number";
        return false;
      }
    } else {
      error = "unknown option " + a;
      return false;
    }
  }
  if (i >= argc || o.boardFile.empty() || o.drives.empty()) {
    error = "--board, --drive and the program after -- are needed";
    return false;
  }
  o.program = argv[i];
  for (++i; i < argc; ++i) o.args.push_back(argv[i]);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  pcsim::Options options;
  bool quiet = false;
  std::string error;
  // A report from an earlier run never stays behind: this run writes its
  // own, from the start when the harness stops before the program does.
  auto stopBeforeStart = [&options](const std::string& reason) {
    if (!options.reportFile.empty()) {
      std::ofstream out(options.reportFile, std::ios::trunc);
      out << pcsim::notStartedJson(reason);
    }
    return harness(reason);
  };
  if (!parseArgs(argc, argv, options, quiet, error)) {
    std::fputs(kUsage, stderr);
    return stopBeforeStart(error);
  }
  std::string why;
  if (!options.reportFile.empty() && !pcsim::canWriteFile(options.reportFile, why)) {
    struct stat st;  // an old report that cannot be written over does not stay to be taken for this run's
    if (stat(options.reportFile.c_str(), &st) == 0 && S_ISREG(st.st_mode) && unlink(options.reportFile.c_str()) == 0)
      why += "; the old report is removed";
    return harness("the report cannot be written to " + options.reportFile + ": " + why);
  }
  pcsim::Machine machine;
  if (!machine.build(options, error)) return stopBeforeStart(error);
  pcsim::Session& session = machine.session();
  session.echo = !quiet;
  session.colour = isatty(STDOUT_FILENO);
  machine.run();
  if (session.echo) session.consoleNewRow();

  if (!options.reportFile.empty()) {
    std::ofstream out(options.reportFile, std::ios::trunc);
    out << pcsim::reportJson(session);
    out.close();
    if (!out) {
      unlink(options.reportFile.c_str());  // no half report
      return harness("the report cannot be written to " + options.reportFile);
    }
  }
  if (machine.failed()) return harness(session.error);
  return machine.exitStatus();
}
