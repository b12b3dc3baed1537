// The start-up after start.S: the program's memory block shrunk to the code
// and the 64 KB data segment, so that a command interpreter fits beside it;
// the global constructors; argc and argv from the PSP command tail with the
// full program path as argv[0]; main; the exit with main's result.
#include "arguments.h"
#include "intcall.h"
#include "platform/platform.h"
#include "runtime.h"
#include "x86.h"

int main(int argc, char** argv);

using Constructor = void (*)();
extern "C" Constructor __init_array_start[], __init_array_end[];

namespace {

const uint16_t PspTail = 0x80;       // PSP: length byte of the command tail, then the tail
const uint16_t DataParas = 0x1000;   // the data segment: 64 KB in paragraphs

uint16_t psp;
char programPath[128];       // DOS paths stay below 80 characters
char tail[dos::TailMax + 1];
char* args[dos::ArgumentSlots];

void shrinkMemoryBlock() {
  dos::BiosRegs r;
  dos::initRegs(r);
  r.ah = 0x4A;  // DOS: resize memory block ES to BX paragraphs
  r.es = psp;
  r.bx = static_cast<uint16_t>(x86::getds() + DataParas - psp);
  intcall(0x21, &r, &r);
}

void runConstructors() {
  for (Constructor* c = __init_array_start; c != __init_array_end; ++c) (*c)();
}

// The command tail split at blanks and tabs; returns argc.
int buildArguments() {
  x86::setgs(psp);
  uint16_t length = x86::rdgs8(PspTail);
  if (length > dos::TailMax) length = dos::TailMax;
  for (uint16_t i = 0; i < length; ++i) {
    char c = static_cast<char>(x86::rdgs8(PspTail + 1 + i));
    if (c == '\r') {
      length = i;
      break;
    }
    tail[i] = c;
  }
  tail[length] = 0;

  dos::getProgramPath(programPath, sizeof programPath);
  return dos::splitCommandTail(tail, programPath, args);
}

}  // namespace

namespace dos {

uint16_t pspSegment() { return psp; }

}  // namespace dos

extern "C" [[noreturn]] void dosStart(uint16_t pspSegment) {
  psp = pspSegment;
  shrinkMemoryBlock();
  runConstructors();
  int argc = buildArguments();
  plat::exitProcess(static_cast<uint8_t>(main(argc, args)));
}
