#include "tools/common/terminal.h"

#include <unistd.h>

#include <cstdlib>

namespace tool {

bool colourWanted(int fd) {
  const char* noColour = std::getenv("NO_COLOR");
  if (noColour && *noColour) return false;
  return isatty(fd) == 1;
}

}  // namespace tool
