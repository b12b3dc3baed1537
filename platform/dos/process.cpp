// Process end and the command interpreter's "pause": EXEC of COMSPEC with
// "/C pause", waiting until it ends, with the console as its standard output.
#include "cstd.h"
#include "intcall.h"
#include "platform/platform.h"
#include "runtime.h"

namespace {

const uint16_t PspFcb1 = 0x5C;  // PSP: first default FCB
const uint16_t PspFcb2 = 0x6C;  // PSP: second default FCB

// DOS EXEC parameter block for AL=00h (load and execute).
struct __attribute__((packed)) ExecBlock {
  uint16_t environment;  // 0: a copy of ours
  uint16_t tailOffset, tailSegment;
  uint16_t fcb1Offset, fcb1Segment;
  uint16_t fcb2Offset, fcb2Segment;
};
static_assert(sizeof(ExecBlock) == 14, "EXEC parameter block");

// The command tail: its length, the text, CR.
const char PauseTail[] = "\x09 /C pause\r";

const uint16_t Stdout = 1;              // DOS handle of the standard output
const uint16_t NoHandle = 0xFFFF;
const uint16_t DeviceIsCharacter = 0x0080;  // IOCTL device information bits
const uint16_t DeviceIsConsoleOut = 0x0002;
const char consoleName[] = "CON";

// One INT 21h call; false when DOS set the carry flag.
bool dosCall(dos::BiosRegs& r) {
  intcall(0x21, &r, &r);
  return !r.carry();
}

bool isConsoleOutput(uint16_t handle) {
  dos::BiosRegs r;
  dos::initRegs(r);
  r.ax = 0x4400;  // DOS IOCTL: device information of handle BX in DX
  r.bx = handle;
  return dosCall(r) && (r.dx & DeviceIsCharacter) && (r.dx & DeviceIsConsoleOut);
}

void closeHandle(uint16_t handle) {
  dos::BiosRegs r;
  dos::initRegs(r);
  r.ah = 0x3E;  // DOS: close handle BX
  r.bx = handle;
  dosCall(r);
}

// Makes target a second handle on what handle leads to (target closed first).
bool forceDuplicate(uint16_t handle, uint16_t target) {
  dos::BiosRegs r;
  dos::initRegs(r);
  r.ah = 0x46;  // DOS: force CX to be a duplicate of BX
  r.bx = handle;
  r.cx = target;
  return dosCall(r);
}

// The command interpreter's "pause" writes its prompt to the standard
// output it inherits: redirected into a file, the prompt would go there and
// the technician would face a silent wait. While it runs, the console takes
// handle 1's place; the returned handle keeps the program's own standard
// output (NoHandle when nothing was changed).
uint16_t consoleAsStandardOutput() {
  if (isConsoleOutput(Stdout)) return NoHandle;
  dos::BiosRegs r;
  dos::initRegs(r);
  r.ah = 0x45;  // DOS: duplicate handle BX into AX
  r.bx = Stdout;
  if (!dosCall(r)) return NoHandle;
  uint16_t kept = r.ax;
  dos::initRegs(r);
  r.ax = 0x3D01;  // DOS: open DS:DX for writing
  r.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(consoleName));
  bool moved = false;
  if (dosCall(r)) {
    uint16_t console = r.ax;
    moved = forceDuplicate(console, Stdout);
    closeHandle(console);
  }
  if (moved) return kept;
  closeHandle(kept);
  return NoHandle;
}

void restoreStandardOutput(uint16_t kept) {
  if (kept == NoHandle) return;
  forceDuplicate(kept, Stdout);
  closeHandle(kept);
}

}  // namespace

namespace plat {

void exitProcess(uint8_t code) {
  releaseInterruptHandlers();  // DOS's own again, as DOS would put them back from the PSP
  dos::BiosRegs r;
  dos::initRegs(r);
  r.ah = 0x4C;  // DOS: end with exit code AL
  r.al = code;
  intcall(0x21, &r, nullptr);
  __builtin_unreachable();
}

void runPause() {
  char comspec[128];
  if (!dos::getEnvironment("COMSPEC", comspec, sizeof comspec))
    memcpy(comspec, "\\COMMAND.COM", 13);

  dos::BiosRegs r;
  dos::initRegs(r);
  ExecBlock block{};
  block.tailOffset = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(PauseTail));
  block.tailSegment = r.ds;
  block.fcb1Offset = PspFcb1;
  block.fcb1Segment = dos::pspSegment();
  block.fcb2Offset = PspFcb2;
  block.fcb2Segment = dos::pspSegment();

  r.ax = 0x4B00;  // DOS: load and execute DS:DX with the parameter block ES:BX
  r.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(comspec));
  r.bx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&block));
  uint16_t kept = consoleAsStandardOutput();
  intcall(0x21, &r, nullptr);
  restoreStandardOutput(kept);
}

}  // namespace plat
