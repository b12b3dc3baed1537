// The formatted line writer.
#include "text/say.h"

#include "cstd.h"
#include "platform/platform.h"

void say(const char* format, ...) {
  char line[200];
  va_list args;
  va_start(args, format);
  // The terminator takes the last of the 200 bytes, so at most 199 characters of text reach
  // stdoutLine.
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  plat::stdoutLine(line);
}
