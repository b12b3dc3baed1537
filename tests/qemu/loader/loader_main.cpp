// The loader's run, from the boot sector to QEMU's exit: the drive into
// extended memory, the DOS and video vectors, the programs' memory, the
// keys typed, then each command in turn on a clear screen. The run ends
// with the last command's exit code, or earlier when a command cannot be
// started or a helper before the last one fails.
#include <stdarg.h>

#include "bios.h"
#include "channels.h"
#include "console_copy.h"
#include "disk.h"
#include "dos_memory.h"
#include "int_frame.h"
#include "memory_map.h"
#include "program.h"
#include "real_mode.h"
#include "run_end.h"
#include "screen.h"
#include "store.h"
#include "x86.h"  // cli

namespace {

const uint32_t BdaMemoryKb = 0x413;  // BIOS data area: conventional memory in KB

void setVector(uint8_t vector, void (*entry)()) {
  far::write16(vector * 4u, static_cast<uint16_t>(reinterpret_cast<uintptr_t>(entry)));
  far::write16(vector * 4u + 2, qmap::LoaderSegment);
}

void installVectors() {
  uint32_t flags = x86::pushfl();
  x86::cli();
  setVector(0x10, videoEntry);
  setVector(0x20, terminateEntry);
  setVector(0x21, dosEntry);
  x86::popfl(flags);
}

void typeKeys(const qdrive::Directory& d) {
  for (uint8_t i = 0; i < d.KeyCount; ++i) {
    dos::BiosRegs r;
    dos::initRegs(r);
    r.ah = 0x05;  // keyboard: store keystroke CX in the buffer
    r.cx = d.Keys[i];
    biosCall(0x16, &r);
  }
}

void leaveResults() {
  screen::dump();
  if (!store::writeBack()) channel::log("drive: NOT written back");
}

}  // namespace

void finishRun(uint8_t exitCode) {
  leaveResults();
  channel::log("exit code %u", exitCode);
  channel::exitMachine(exitCode);
}

void stopRun(const char* format, ...) {
  channel::write(channel::LogPort, "stop: ");
  va_list args;
  va_start(args, format);
  channel::vlog(format, args);
  va_end(args);
  leaveResults();
  channel::exitMachine(StoppedExitValue);
}

extern "C" [[noreturn]] void loaderMain(uint32_t biosDrive) {
  disk::setDrive(static_cast<uint8_t>(biosDrive));
  // The video BIOS's entry is needed before anything goes to the screen.
  videoBios[0] = far::read16(0x10 * 4);
  videoBios[1] = far::read16(0x10 * 4 + 2);
  if (!store::load()) stopRun("the drive could not be loaded");
  const qdrive::Directory& d = store::directory();
  uint16_t memoryKb = far::read16(BdaMemoryKb);
  channel::log("loader: boot drive %02lXh, %u KB conventional memory, %u files, %u commands",
               static_cast<unsigned long>(biosDrive), memoryKb, d.Files, d.Commands);
  if (d.Commands == 0) stopRun("nothing to run");

  installVectors();
  dosmemory::init(static_cast<uint16_t>(memoryKb * 64u));  // 64 paragraphs a KB
  program::initParent();
  typeKeys(d);

  int code = 0;
  for (uint8_t i = 0; i < d.Commands; ++i) {
    const qdrive::Command& c = d.Run[i];
    bool last = i + 1 == d.Commands;
    console::clearScreen();
    code = program::run(c, last);
    if (code == program::NotStarted) stopRun("C:%s could not be started", c.Path);
    channel::log("end C:%s: exit code %d", c.Path, code);
    if (!last && code != 0) stopRun("the helper C:%s failed", c.Path);
  }
  finishRun(static_cast<uint8_t>(code));
}
