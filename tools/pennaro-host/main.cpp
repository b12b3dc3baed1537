// pennaro-host: the update program's driver built for this machine, run
// against a simulated board and a host folder as drive C:. For trying the
// program's logic quickly and under sanitizers; pcsim runs the real DOS
// executable.
//
//   pennaro-host --board BOARD.toml --drive DIR [--smi-handler HANDLER] -- C:\PATH\PROG.EXE [OPTIONS...]
//
// --board takes a board file or a folder with one (a capture); --smi-handler
// replaces the board's handler behaviour, as in pcsim.
//
// Exit status: the program's exit code; 100 after the warm restart; 2 for a
// usage error or a board file or drive folder that cannot be used.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/driver.h"
#include "app/globals.h"
#include "platform/host/host.h"
#include "sim/platform/machine.h"
#include "sim/board.h"
#include "sim/board_toml.h"
#include "sim/run_outcome.h"
#include "tools/common/command_line.h"
#include "tools/common/input_file.h"
#include "tools/common/terminal.h"

namespace {

const int Restarted = 100;

int refuse(const std::string& error) {
  std::fprintf(stderr, "pennaro-host: %s\n", error.c_str());
  return tool::UsageError;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("Run the update program's driver, built for this machine, on a simulated board.", "pennaro-host");
  tool::setUpCommandLine(app);
  app.footer(
      "DIR plays drive C:; PROGRAM is a DOS path on it, such as C:\\TOOLS\\UPDATE.EXE, and\n"
      "ARGS are the program's options (/C, /X, ...). Put -- before PROGRAM.\n"
      "\n"
      "Unless --quiet, the program's console and standard output are shown as they\n"
      "come, and one line says how the run ended: the exit code or the restart, the\n"
      "update applied or refused, the firmware before and after (colour only on a\n"
      "terminal, never with NO_COLOR set).\n"
      "\n"
      "Exit status: the program's exit code; 100 after the warm restart; 2 for a\n"
      "usage error or a board file or drive folder that cannot be used.\n");
  std::string boardFile, drive, program, smiHandler;
  std::vector<std::string> args;
  app.add_option("--board", boardFile, "The board description (TOML), or a folder holding BOARD.TOM (a capture)")
      ->type_name("BOARD.toml")
      ->required();
  app.add_option("--smi-handler", smiHandler,
                 "The SMI handler's behaviour, replacing the board's: store, ignore, busy-once, busy, status or "
                 "status=N")
      ->type_name("HANDLER");
  app.add_option("--drive", drive, "The host folder that plays drive C:")->type_name("DIR")->required();
  bool quiet = false;
  app.add_flag("--quiet", quiet, "Show neither the program's output nor the outcome line");
  app.add_option("program", program, "The program's DOS path")->type_name("PROGRAM")->required();
  app.add_option("args", args, "The program's arguments")->type_name("ARGS");
  int end = tool::parseCommandLine(app, argc, argv);
  if (end >= 0) return end;

  sim::BoardSpec desc;
  std::string error;
  if (!sim::loadBoardFile(boardFile, desc, error)) return refuse(error);
  if (!smiHandler.empty() && !sim::parseSmiHandler(smiHandler, desc.smiBehaviour, desc.smiStatus, error))
    return refuse("--smi-handler: " + error);
  if (!tool::checkInputFolder(drive, error)) return refuse(error);
  std::unique_ptr<sim::Board> made;
  try {
    made = std::make_unique<sim::Board>(desc);
  } catch (const std::invalid_argument& e) {
    return refuse(boardFile + ": " + e.what());
  }
  sim::Board& board = *made;
  plat::host::attachBoard(&board);
  plat::host::setDriveRoot(drive);
  // The board's disk as pcsim's DOS has it: its free space, its bad byte and
  // its read-only files.
  plat::host::DiskFaults& disk = plat::host::diskFaults();
  disk.freeBytes = desc.disk.freeBytes ? static_cast<long long>(*desc.disk.freeBytes) : -1;
  disk.readErrorAt = desc.disk.readErrorAt ? static_cast<long long>(*desc.disk.readErrorAt) : -1;
  disk.readOnly = desc.disk.readOnly;
  // The program's file as DOS would hold it: no larger than a DOS file.
  uint64_t programSize = 0;
  const std::string programFile =
      plat::host::hostPathOf(program.size() >= 2 && program[1] == ':' ? program.substr(2) : program);
  if (::access(programFile.c_str(), F_OK) == 0 &&
      !tool::checkInputSize(programFile, tool::DosFileLimit, programSize, error))
    return refuse(error);
  // A write past the file size limit (ulimit -f) fails as a full disk does,
  // and the program takes its copy away, instead of the signal ending the
  // run with half a copy left.
  signal(SIGXFSZ, SIG_IGN);
  const bool colour = tool::colourWanted(STDOUT_FILENO);
  plat::host::setEcho(!quiet, colour);
  std::optional<sim::FirmwareRecord> before = board.firmwareRecord();

  std::vector<char*> programArgs;
  programArgs.push_back(program.data());
  for (std::string& a : args) programArgs.push_back(a.data());
  programArgs.push_back(nullptr);
  int status;
  sim::RunEnd runEnd{sim::RunEnd::Exit, 0, ""};
  try {
    status = runPennaro(static_cast<int>(programArgs.size() - 1), programArgs.data());
    runEnd.exitCode = status;
  } catch (const plat::host::ProcessEnd& end) {
    status = end.restarted ? Restarted : end.exitCode;
    runEnd = {end.restarted ? sim::RunEnd::Restart : sim::RunEnd::Exit, end.exitCode, ""};
  }
  plat::host::closeAllFiles();
  releaseGlobals();
  if (!quiet) {
    runEnd.storeError = board.saveError();
    sim::Outcome outcome = sim::runOutcome(runEnd, board.update(), before, board.firmwareRecord());
    std::fputs(sim::outcomeLine("pennaro-host", outcome, colour).c_str(), stdout);
  }
  plat::host::attachBoard(nullptr);
  if (!board.saveError().empty()) {  // nothing of the run is kept: the board cannot be used
    std::fprintf(stderr, "pennaro-host: the nvram store was not saved: %s\n", board.saveError().c_str());
    return tool::UsageError;
  }
  return status;
}
