// UNSERVED.EXE: writes a line, then asks DOS for the free space of the
// current drive (INT 21h AH=36h), a call the project's programs never make
// and the QEMU test bed does not serve, so the run has to end there with a
// message naming it.
#include "intcall.h"
#include "platform/platform.h"

int main(int, char**) {
  plat::stdoutLine("unserved: asking for the free space");
  dos::BiosRegs r;
  dos::initRegs(r);
  r.ah = 0x36;  // DOS: free space of drive DL (0: the current one)
  intcall(0x21, &r, &r);
  plat::stdoutLine("unserved: DOS answered");
  return r.al;
}
