// Splitting the command tail into argv.
#include "arguments.h"

namespace dos {

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

int splitCommandTail(char* tail, char* program, char** args) {
  int argc = 0;
  args[argc++] = program;
  for (char* p = tail; *p != 0;) {
    while (isBlank(*p)) *p++ = 0;
    if (*p == 0) break;
    args[argc++] = p;
    while (*p != 0 && !isBlank(*p)) ++p;
  }
  args[argc] = nullptr;
  return argc;
}

}  // namespace dos
