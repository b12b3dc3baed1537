#include "sim/pcsim/machine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "sim/board_toml.h"
#include "sim/pcsim/loader.h"

namespace pcsim {

bool canWriteFile(const std::string& path, std::string& why) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) why = "it is not a plain file";
    else if (access(path.c_str(), W_OK) != 0) why = "it is read-only";
    else return true;
    return false;
  }
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) why = "its folder does not exist";
  else if (access(folder.c_str(), W_OK | X_OK) != 0) why = "its folder cannot be written";
  else return true;
  return false;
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
  std::string why;
  if (!desc.nvramFile.empty() && !canWriteFile(desc.nvramFile, why)) {
    error = "the nvram file " + desc.nvramFile + " cannot be written: " + why;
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
  std::ifstream in(program.host, std::ios::binary);
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // ">" creates its file before the program starts; the command interpreter
  // refuses to start the program when it cannot.
  if (!options.stdoutFile.empty() && !dos_->files().redirectStdout(options.stdoutFile, dosError)) {
    error = "--stdout " + options.stdoutFile + ": File creation error (DOS error " + std::to_string(dosError) + ")";
    return false;
  }
  std::string dosPath = program.path.text();
  return loadProgram(*session_, *dos_, file, dosPath, options.args, start_, error);
}

void Machine::run(const std::function<void()>& int21) {
  emulator_->setInterruptHandler([this, int21](uint8_t vector) {
    switch (vector) {
      case 0x09: return bios_->int09();
      case 0x10: return bios_->int10();
      case 0x16: return bios_->int16();
      case 0x20: return dos_->int20();
      case 0x21: return int21 ? int21() : dos_->int21();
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
