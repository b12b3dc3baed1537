// pcsim with a tap on the DOS services, for the benchmark: the same board,
// loader, CPU core, DOS and BIOS services and report as pcsim, plus two
// figures that pcsim's report does not carry:
//
//   "pauseMemory"    the conventional memory that the program owns when it
//                    asks DOS to run the command interpreter (EXEC, the
//                    pause): the blocks of its memory control block chain
//                    whose owner is its PSP, each with its 16-byte header;
//   "fileWriteBytes" the bytes that DOS reports written to files (INT 21h
//                    AH=40h on a handle that is not a device).
//
//   pcsim-tap --board BOARD.toml --drive DIR --report FILE [--keys TEXT] -- C:\PATH\PROG.EXE [ARGS...]
//
// Exit status as pcsim's: the DOS exit code, 100 after the warm restart, 2
// for a harness error.
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "sim/pcsim/machine.h"
#include "sim/pcsim/report.h"

namespace {

const uint8_t DosExec = 0x4B;   // INT 21h AH: load and run a program

int harness(const std::string& reason) {
  std::fprintf(stderr, "pcsim-tap: %s\n", reason.c_str());
  return pcsim::HarnessError;
}

}  // namespace

int main(int argc, char** argv) {
  pcsim::Options options;
  int i = 1;
  for (; i + 1 < argc && std::string(argv[i]) != "--"; i += 2) {
    std::string a = argv[i], v = argv[i + 1];
    if (a == "--board") options.boardFile = v;
    else if (a == "--drive") options.drives['C'] = v;
    else if (a == "--report") options.reportFile = v;
    else if (a == "--keys") options.keys = v;
    else return harness("unknown option " + a);
  }
  if (i + 1 >= argc || options.boardFile.empty() || options.drives.empty() || options.reportFile.empty())
    return harness("usage: pcsim-tap --board B --drive D --report R [--keys K] -- C:\\PROG.EXE [ARGS...]");
  options.program = argv[i + 1];
  for (i += 2; i < argc; ++i) options.args.push_back(argv[i]);

  std::string error;
  pcsim::Machine machine;
  if (!machine.build(options, error)) return harness(error);
  pcsim::Session& session = machine.session();
  session.echo = false;

  nlohmann::json pauseMemory;  // null until the pause
  machine.run([&](bool again) {
    if (uint8_t(session.reg(UC_X86_REG_AX) >> 8) == DosExec) {
      nlohmann::json blocks = nlohmann::json::array();
      uint32_t bytes = 0;
      machine.dos().memory().forEachOwnedBy(machine.psp(), [&](uint16_t segment, uint16_t paragraphs) {
        blocks.push_back({{"segment", segment}, {"paragraphs", paragraphs}});
        bytes += (uint32_t(paragraphs) + 1) * 16;
      });
      pauseMemory = {{"bytes", bytes}, {"blocks", blocks}};
    }
    machine.dos().int21(again);
  });

  nlohmann::json report = pcsim::report(session);
  report["pauseMemory"] = pauseMemory;
  report["fileWriteBytes"] = session.dosWriteBytes;
  std::ofstream out(options.reportFile, std::ios::trunc);
  out << report.dump(2) << "\n";
  if (!out) return harness("the report cannot be written to " + options.reportFile);
  if (machine.failed()) return harness(session.error);
  return machine.exitStatus();
}
