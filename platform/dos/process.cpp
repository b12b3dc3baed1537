// Process end and the command interpreter's "pause": EXEC of COMSPEC with
// "/C pause", waiting until it ends.
#include "cstd.h"
#include "intcall.h"
#include "platform/platform.h"
#include "runtime.h"

namespace {

constexpr uint16_t PSP_FCB1 = 0x5C;  // PSP: first default FCB
constexpr uint16_t PSP_FCB2 = 0x6C;  // PSP: second default FCB

// DOS EXEC parameter block for AL=00h (load and execute).
struct __attribute__((packed)) ExecBlock {
  uint16_t environment;  // 0: a copy of ours
  uint16_t tailOffset, tailSegment;
  uint16_t fcb1Offset, fcb1Segment;
  uint16_t fcb2Offset, fcb2Segment;
};
static_assert(sizeof(ExecBlock) == 14, "EXEC parameter block");

// The command tail: its length, the text, CR.
const char pauseTail[] = "\x09 /C pause\r";

}  // namespace

namespace plat {

void exitProcess(uint8_t code) {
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
  block.tailOffset = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pauseTail));
  block.tailSegment = r.ds;
  block.fcb1Offset = PSP_FCB1;
  block.fcb1Segment = dos::pspSegment();
  block.fcb2Offset = PSP_FCB2;
  block.fcb2Segment = dos::pspSegment();

  r.ax = 0x4B00;  // DOS: load and execute DS:DX with the parameter block ES:BX
  r.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(comspec));
  r.bx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&block));
  intcall(0x21, &r, nullptr);
}

}  // namespace plat
