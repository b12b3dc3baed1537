// DOSTEST.EXE: runs every group of the DOS runtime's self-test and ends with
// exit code 0 only when all of them held. The DOSBox harness passes the
// arguments "alpha" and "/B" and reads the redirected output; a third, "/K",
// leaves the pause's key to the keyboard (QEMU's QMP types it under FreeDOS).
#include "selftest.h"

#include "cstd.h"
#include "platform/platform.h"

namespace selftest {

bool Group::check(bool ok, const char* what, ...) {
  ++cases_;
  if (!ok && failures_++ == 0) {
    va_list args;
    va_start(args, what);
    vsnprintf(first_, sizeof first_, what, args);
    va_end(args);
  }
  return ok;
}

bool Group::report() {
  char line[200];
  if (failures_ == 0)
    snprintf(line, sizeof line, "%s: ok, %d cases", name_, cases_);
  else
    snprintf(line, sizeof line, "%s: FAILED %d of %d: %s", name_, failures_, cases_, first_);
  plat::stdoutLine(line);
  return failures_ == 0;
}

}  // namespace selftest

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
