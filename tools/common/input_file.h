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

}  // namespace tool

namespace tool {

// An existing folder that can be searched. False with the reason.
bool checkInputFolder(const std::string& path, std::string& error);

}  // namespace tool
