// pennaro-host: the update program's driver built for this machine, run
// against a simulated board and a host folder as drive C:. For trying the
// program's logic quickly and under sanitizers; pcsim runs the real DOS
// executable.
//
//   pennaro-host --board BOARD.toml --drive DIR -- C:\PATH\PROG.EXE [OPTIONS...]
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/driver.h"
#include "app/globals.h"
#include "platform/host/host.h"
#include "platform/host/machine.h"
#include "sim/board.h"
#include "sim/board_toml.h"

namespace {

int usage(const char* why) {
  if (why) std::fprintf(stderr, "pennaro-host: %s\n", why);
  std::fprintf(stderr,
               "usage: pennaro-host --board BOARD.toml --drive DIR -- C:\\PATH\\PROG.EXE [OPTIONS...]\n"
               "Runs the update program's driver on the simulated board; DIR is drive C:.\n"
               "Exit status: the program's exit code; 100 after the warm restart; 2 for a usage error.\n");
  return why ? 2 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string boardFile, drive;
  int i = 1;
  for (; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--") { ++i; break; }
    if (a == "--help" || a == "-h") return usage(nullptr);
    if (a == "--board" && i + 1 < argc) boardFile = argv[++i];
    else if (a == "--drive" && i + 1 < argc) drive = argv[++i];
    else return usage(("unknown argument " + a).c_str());
  }
  if (boardFile.empty() || drive.empty() || i >= argc) return usage("--board, --drive and a program path are needed");

  sim::BoardSpec desc;
  std::string error;
  if (!sim::loadBoardFile(boardFile, desc, error)) return usage(error.c_str());
  sim::Board board(desc);
  plat::host::attachBoard(&board);
  plat::host::setDriveRoot(drive);
  plat::host::setEcho(true);

  std::vector<char*> programArgs(argv + i, argv + argc);
  programArgs.push_back(nullptr);
  int status;
  try {
    status = runPennaro(static_cast<int>(programArgs.size() - 1), programArgs.data());
  } catch (const plat::host::ProcessEnd& end) {
    status = end.restarted ? 100 : end.exitCode;
  }
  plat::host::closeAllFiles();
  releaseGlobals();
  if (board.update()) {
    std::printf("[board] update %s%s\n", board.update()->applied ? "applied: " : "refused: ",
                board.update()->applied ? board.update()->newVersion.c_str() : board.update()->reason.c_str());
  }
  plat::host::attachBoard(nullptr);
  return status;
}
