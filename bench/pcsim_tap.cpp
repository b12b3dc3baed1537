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

constexpr uint8_t DosWrite = 0x40;  // INT 21h AH: write to a handle
constexpr uint8_t DosExec = 0x4B;   // INT 21h AH: load and run a program
constexpr uint16_t FirstFileHandle = 5;  // 0 to 4 are the standard devices
constexpr uint32_t CarryFlag = 0x0001;
constexpr int MaxBlocks = 4096;  // a chain longer than conventional memory holds is broken

int harness(const std::string& reason) {
  std::fprintf(stderr, "pcsim-tap: %s\n", reason.c_str());
  return pcsim::kHarnessError;
}

// The blocks of the memory control block chain owned by psp, each as
// {segment, paragraphs}; total holds their bytes with the headers.
nlohmann::json ownedBlocks(pcsim::Session& s, uint16_t psp, uint32_t& total) {
  nlohmann::json blocks = nlohmann::json::array();
  total = 0;
  uint32_t mcb = pcsim::kFirstMcb;
  for (int i = 0; i < MaxBlocks && mcb < 0xA000; ++i) {
    uint32_t at = mcb * 16;
    char type = char(s.read8(at));
    uint16_t owner = s.read16(at + 1), paras = s.read16(at + 3);
    if (type != 'M' && type != 'Z') break;
    if (owner == psp) {
      blocks.push_back({{"segment", mcb + 1}, {"paragraphs", paras}});
      total += (uint32_t(paras) + 1) * 16;
    }
    if (type == 'Z') break;
    mcb += uint32_t(paras) + 1;
  }
  return blocks;
}

}  // namespace

int main(int argc, char** argv) {
  pcsim::Options options;
  int i = 1;
  for (; i + 1 < argc && std::string(argv[i]) != "--"; i += 2) {
    std::string a = argv[i], v = argv[i + 1];
    if (a == "--board") options.boardFile = v;
    else if (a == "--drive") options.drive = v;
    else if (a == "--report") options.reportFile = v;
    else if (a == "--keys") options.keys = v;
    else return harness("unknown option " + a);
  }
  if (i + 1 >= argc || options.boardFile.empty() || options.drive.empty() || options.reportFile.empty())
    return harness("usage: pcsim-tap --board B --drive D --report R [--keys K] -- C:\\PROG.EXE [ARGS...]");
  options.program = argv[i + 1];
  for (i += 2; i < argc; ++i) options.args.push_back(argv[i]);

  std::string error;
  pcsim::Machine machine;
  if (!machine.build(options, error)) return harness(error);
  pcsim::Session& session = machine.session();
  session.echo = false;

  nlohmann::json pauseBlocks;
  uint32_t pauseBytes = 0;
  uint64_t fileWriteBytes = 0;
  machine.run([&] {
    uint8_t ah = uint8_t(session.reg(UC_X86_REG_AX) >> 8);
    uint16_t handle = uint16_t(session.reg(UC_X86_REG_BX));
    if (ah == DosExec) pauseBlocks = ownedBlocks(session, machine.psp(), pauseBytes);
    machine.dos().int21();
    if (ah == DosWrite && handle >= FirstFileHandle && !(session.reg(UC_X86_REG_EFLAGS) & CarryFlag))
      fileWriteBytes += session.reg(UC_X86_REG_AX) & 0xFFFF;
  });

  nlohmann::json report = nlohmann::json::parse(pcsim::reportJson(session));
  report["pauseMemory"] = pauseBlocks.is_null() ? nlohmann::json(nullptr)
                                                 : nlohmann::json{{"bytes", pauseBytes}, {"blocks", pauseBlocks}};
  report["fileWriteBytes"] = fileWriteBytes;
  std::ofstream out(options.reportFile, std::ios::trunc);
  out << report.dump(2) << "\n";
  if (!out) return harness("the report cannot be written to " + options.reportFile);
  if (machine.failed()) return harness(session.error);
  return machine.exitStatus();
}
