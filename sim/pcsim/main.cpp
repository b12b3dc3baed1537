// pcsim: runs a DOS program on a simulated PC.
//
//   pcsim --board BOARD.toml --drive DIR [--keys TEXT] [--report FILE]
//         [--max-instructions N] [--nvram FILE] [--quiet] -- C:\PATH\PROG.EXE [ARGS...]
//
// Exit status: the program's DOS exit code; 100 after a warm restart; 2 for
// a harness error, with one line on stderr naming the place.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "sim/board_toml.h"
#include "sim/drive.h"
#include "sim/pcsim/bios.h"
#include "sim/pcsim/dos.h"
#include "sim/pcsim/emulator.h"
#include "sim/pcsim/loader.h"
#include "sim/pcsim/report.h"

namespace {

constexpr int kHarnessError = 2;
constexpr int kRestarted = 100;

const char kUsage[] =
    "usage: pcsim --board BOARD.toml --drive DIR [--keys TEXT] [--report FILE]\n"
    "             [--max-instructions N] [--nvram FILE] [--quiet] -- C:\\PATH\\PROG.EXE [ARGS...]\n";

int harness(const std::string& reason) {
  std::fprintf(stderr, "pcsim: %s\n", reason.c_str());
  return kHarnessError;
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
    else if (a == "--drive") o.drive = v;
    else if (a == "--keys") o.keys = v;
    else if (a == "--report") o.reportFile = v;
    else if (a == "--nvram") o.nvramFile = v;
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
  if (i >= argc || o.boardFile.empty() || o.drive.empty()) {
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
  if (!parseArgs(argc, argv, options, quiet, error)) {
    std::fputs(kUsage, stderr);
    return harness(error);
  }
  sim::BoardSpec desc;
  if (!sim::loadBoardFile(options.boardFile, desc, error)) return harness(error);
  if (!options.nvramFile.empty()) desc.nvramFile = options.nvramFile;
  std::unique_ptr<sim::Board> board;
  try {
    board = std::make_unique<sim::Board>(desc);
  } catch (const std::invalid_argument& e) {
    return harness(options.boardFile + ": " + e.what());
  }

  std::string host;
  int dosError = 0;
  if (!sim::resolveDosPath(options.drive, options.program, false, host, dosError))
    return harness(options.program + " is not on the drive " + options.drive);
  std::ifstream in(host, std::ios::binary);
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string dosPath = options.program;
  if (dosPath.size() < 2 || dosPath[1] != ':') dosPath = "C:" + std::string(dosPath[0] == '\\' ? "" : "\\") + dosPath;

  pcsim::Session session(*board, options);
  session.echo = !quiet;
  session.colour = isatty(STDOUT_FILENO);
  session.typedKeys = pcsim::keyCodes(options.keys);
  pcsim::Emulator emulator(session);
  if (!emulator.ok()) return harness("the x86 core cannot be opened");
  pcsim::Bios bios(session);
  pcsim::Dos dos(session, bios);
  pcsim::StartState start;
  if (!pcsim::loadProgram(session, dos, file, dosPath, options.args, start, error)) return harness(error);
  emulator.setInterruptHandler([&](uint8_t vector) {
    switch (vector) {
      case 0x10: return bios.int10();
      case 0x16: return bios.int16();
      case 0x20: return dos.int20();
      case 0x21: return dos.int21();
      default: {
        char s[48];
        std::snprintf(s, sizeof s, "INT %02Xh is not served", vector);
        session.fail(s);
      }
    }
  });
  emulator.run(start);
  if (session.echo) session.consoleNewRow();

  if (!options.reportFile.empty()) {
    std::ofstream out(options.reportFile, std::ios::trunc);
    out << pcsim::reportJson(session);
    if (!out) return harness("the report cannot be written to " + options.reportFile);
  }
  switch (session.end) {
    case pcsim::End::Exit:
      return session.exitCode;
    case pcsim::End::Restart:
      return kRestarted;
    default:
      return harness(session.error);
  }
}
