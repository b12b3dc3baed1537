// TSCMARK.EXE LABEL: writes "LABEL HI:LO" to the debug port E9h, the time
// stamp counter in hex as it reads now. A batch file brackets each command
// it measures with two marks. Under QEMU with -icount the counter follows
// the instructions executed, so the difference is the command's cost in
// the machine's own time, DOS, the BIOS and the disk included; the mark
// itself costs the same each time. Exit code 2 for a bad command line.
#include "cstd.h"
#include "platform/dos/x86.h"
#include "platform/platform.h"

namespace {

const uint16_t MarkPort = 0xE9;
const size_t MaxLabel = 32;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || strlen(argv[1]) > MaxLabel) {
    plat::stdoutLine("Usage: TSCMARK LABEL   (up to 32 characters)");
    return 2;
  }
  uint32_t lo = 0, hi = 0;
  x86::rdtsc(lo, hi);
  char line[MaxLabel + 24];
  snprintf(line, sizeof line, "%s %08lX%08lX\n", argv[1], static_cast<unsigned long>(hi),
           static_cast<unsigned long>(lo));
  for (const char* c = line; *c; ++c) plat::outb(MarkPort, static_cast<uint8_t>(*c));
  return 0;
}
