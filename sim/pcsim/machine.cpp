#include "sim/pcsim/machine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "sim/board_toml.h"
#include "sim/pcsim/loader.h"
#include "tools/common/input_file.h"
#include "tools/common/output_file.h"

namespace pcsim {

namespace {

// The most of a program's file the loader reads: all an MZ header can
// declare (65535 pages of 512 bytes); what lies behind it is data the
// program reads itself.
const uint64_t MzMostBytes = 65535ull * 512;

// The head of the program's file, up to what its header can declare. The
// file itself no larger than DOS holds.
bool readProgram(const std::string& host, std::vector<uint8_t>& bytes, std::string& error) {
  uint64_t size = 0;
  if (!tool::checkInputSize(host, tool::DosFileLimit, size, error)) return false;
  std::ifstream in(host, std::ios::binary);
  bytes.resize(static_cast<size_t>(std::min(size, MzMostBytes)));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return true;
}

}  // namespace

std::string sameAsInput(const std::string& output, const std::vector<std::string>& inputs) {
  for (const std::string& input : inputs)
    if (tool::sameFile(output, input)) return input;
  for (const std::string& input : tool::inputsRead())
    if (tool::sameFile(output, input)) return input;
  return "";
}

bool Machine::build(const Options& options, std::string& error) {
  sim::BoardSpec desc;
  if (!sim::loadBoardFile(options.boardFile, desc, error)) return false;
  if (!options.nvramFile.empty()) desc.nvramFile = options.nvramFile;
  if (!options.smiHandler.empty() &&
      !sim::parseSmiHandler(options.smiHandler, desc.smiBehaviour, desc.smiStatus, error)) {
    error = "--smi-handler: " + error;
    return false;
  }
  if (!desc.nvramFile.empty() && !tool::checkOutput(desc.nvramFile, error)) {
    error = "the nvram file: " + error;
    return false;
  }
  nvramFile_ = desc.nvramFile;
  // The store is written during the run: never over a file the run reads.
  auto storeOverInput = [this, &error](const std::vector<std::string>& inputs) {
    std::string input = nvramFile_.empty() ? "" : sameAsInput(nvramFile_, inputs);
    if (!input.empty())
      error = "the nvram file: " + nvramFile_ + ": is the same file as the input " + input + "; refused as the output";
    return !input.empty();
  };
  // The program's file, looked up as the run will look it up, before the
  // store is loaded from a file that may be it.
  Resolved early;
  uint16_t ignored = 0;
  if (DosDrives(options.drives, options.currentDrive).resolve(options.program, false, early, ignored)) {
    if (storeOverInput({early.host})) return false;
  } else if (storeOverInput({})) {
    return false;
  }
  try {
    board_ = std::make_unique<sim::Board>(desc);
  } catch (const std::invalid_argument& e) {
    error = options.boardFile + ": " + e.what();
    return false;
  }

  if (!options.drives.count(options.bootDrive)) {
    error = std::string("the boot drive ") + options.bootDrive + ": is not given with --drive";
    return false;
  }
  if (!options.drives.count(options.currentDrive)) {
    error = std::string("the current drive ") + options.currentDrive + ": is not given with --drive";
    return false;
  }
  session_ = std::make_unique<Session>(*board_, options);
  session_->typedKeys = keyCodes(options.keys);
  emulator_ = std::make_unique<Emulator>(*session_);
  if (!emulator_->ok()) {
    error = "the x86 core cannot be opened";
    return false;
  }
  bios_ = std::make_unique<Bios>(*session_);
  dos_ = std::make_unique<Dos>(*session_, *bios_);
  session_->beforeRestart = [this] { dos_->files().loseUnwritten(); };
  session_->dosReturn = [this](uint32_t linear) { return dos_->critical().handlerReturned(linear); };

  // The program as the command interpreter finds it: its full path, as DOS
  // puts it into the environment, is the canonical one.
  Resolved program;
  uint16_t dosError = 0;
  if (!dos_->drives().resolve(options.program, false, program, dosError) || program.directory ||
      program.path.device != DosDevice::None) {
    error = options.program + " is not on the drive";
    return false;
  }
  programFile_ = program.host;
  std::vector<uint8_t> file;
  if (!readProgram(program.host, file, error)) return false;
  if (storeOverInput({program.host})) return false;
  // ">" creates its file before the program starts; the command interpreter
  // refuses to start the program when it cannot.
  if (!options.stdoutFile.empty() && !dos_->files().redirectStdout(options.stdoutFile, dosError)) {
    error = "--stdout " + options.stdoutFile + ": File creation error (DOS error " + std::to_string(dosError) + ")";
    return false;
  }
  std::string dosPath = program.path.text();
  return loadProgram(*session_, *dos_, file, dosPath, options.args, start_, error);
}

void Machine::run(const std::function<void(bool again)>& int21) {
  emulator_->setInterruptHandler([this, int21](uint8_t vector, bool again) {
    switch (vector) {
      case 0x09: return bios_->int09();
      case 0x10: return bios_->int10();
      case 0x15: return bios_->int15();
      case 0x16: return bios_->int16();
      case 0x20: return dos_->int20();
      case 0x21: return int21 ? int21(again) : dos_->int21(again);
      case 0x2F: return dos_->int2f();
      default:
        session_->fail("INT " + hex2(vector) + "h is not served");
    }
  });
  emulator_->run(start_);
}

bool Machine::failed() const { return session_->end != End::Exit && session_->end != End::Restart; }

int Machine::exitStatus() const {
  switch (session_->end) {
    case End::Exit: return session_->exitCode;
    case End::Restart: return Restarted;
    default: return HarnessError;
  }
}

}  // namespace pcsim
