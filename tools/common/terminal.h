// Colour on the host tools' output: only on a terminal, and never when the
// NO_COLOR environment variable is set to anything but an empty string.
#pragma once

namespace tool {

bool colourWanted(int fd);

}  // namespace tool
