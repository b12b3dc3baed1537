// Host console and standard output: captured for the tests, echoed to the
// host's own output when asked.
#include <cstdio>

#include "platform/host/host.h"
#include "platform/platform.h"

namespace plat::host {
namespace {
Output theOutput;
bool echo = false;
bool colour = false;
}  // namespace

Output& output() { return theOutput; }
void resetOutput() {
  theOutput = Output();
  forgetBreak();
}
void setEcho(bool on, bool inColour) {
  echo = on;
  colour = on && inColour;
}

}  // namespace plat::host

namespace plat {

void setTextAttribute(uint8_t attribute) { host::output().attribute = attribute; }

void consoleWrite(const char* text) {
  host::output().console += text;
  if (host::echo) {
    // ANSI colour for the two attributes the program uses; the console's
    // "\n\r" becomes a plain line end on the host terminal.
    bool yellow = host::colour && host::output().attribute == 14;
    for (const char* p = text; *p; ++p) {
      if (*p == '\r') continue;
      if (yellow) std::fputs("\033[1;33m", stdout);
      std::fputc(*p, stdout);
      if (yellow) std::fputs("\033[0m", stdout);
    }
    std::fflush(stdout);
  }
}

void stdoutLine(const char* text) {
  host::output().stdoutText += text;
  host::output().stdoutText += "\n";
  if (host::echo) {
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
}

void runPause() {
  ++host::output().pauses;
  host::output().handlersTakenAtPause = host::output().handlersTaken;
  if (host::echo) std::fputs("Press any key to continue . . .\n", stdout);
}

void exitProcess(uint8_t code) {
  releaseInterruptHandlers();  // as the DOS build does
  throw host::ProcessEnd{code, false};
}

}  // namespace plat
