// DOSTEST.EXE: runs every group of the DOS runtime's self-test and ends with
// exit code 0 only when all of them held. The DOSBox harness passes the
// arguments "alpha" and "/B" and reads the redirected output; a third, "/K",
// leaves the pause's key to the keyboard (QEMU's QMP types it under FreeDOS).
#include "selftest.h"

#include "cstd.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  using namespace selftest;
  bool ok = true;
  ok &= argumentsGroup(argc, argv);
  ok &= formatGroup();
  ok &= convertGroup();
  ok &= heapGroup();
  ok &= fileGroup();
  ok &= stdoutGroup();
  ok &= consoleGroup();
  ok &= linearGroup();
  ok &= processorGroup();
  ok &= memoryGroup();
  ok &= pauseGroup(argc > 3 && strcmp(argv[3], "/K") == 0);
  plat::stdoutLine(ok ? "selftest: all groups passed" : "selftest: FAILED");
  return ok ? 0 : 1;
}
