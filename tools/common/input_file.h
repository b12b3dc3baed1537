// Inputs of the host tools, read whole. A directory, a device, a socket, a
// file that cannot be opened or read, or an empty one is refused with one
// line naming the file and the reason; nothing here throws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tool {

using Bytes = std::vector<uint8_t>;

// A regular file, or a pipe (so that "<(command)" works). False with the
// reason in error ("fw.bin: is a directory").
bool readInput(const std::string& path, Bytes& bytes, std::string& error);
bool readInputText(const std::string& path, std::string& text, std::string& error);

// An existing folder that can be searched. False with the reason.
bool checkInputFolder(const std::string& path, std::string& error);

// text with its line ends and other control characters written as \xNN, for
// an error line that quotes what an input holds.
std::string oneLine(const std::string& text);

}  // namespace tool
