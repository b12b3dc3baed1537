// Inputs of the host tools, read whole. Only a regular file is read: a
// directory, a device, a FIFO or a socket is refused at once (never waited
// on), and so is a file that cannot be opened or read, an empty one, or one
// larger than its format allows, with one line naming the file and the
// reason; nothing here throws and nothing is read past the limit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tool {

using Bytes = std::vector<uint8_t>;

// The most an input may hold, and the line's reason when it holds more:
// "a DOS file holds at most 4294967295 bytes".
struct InputLimit {
  uint64_t bytes;
  std::string reason;
};

// A DOS file's size is 32 bits wide: a shipped file, an image, a dump.
const InputLimit DosFileLimit = {0xFFFFFFFFu, "a DOS file holds at most 4294967295 bytes"};
// A text the tools read whole (a board file): far above any real one.
const InputLimit TextLimit = {16u << 20, "a text input holds at most 16777216 bytes"};

// False with the reason in error ("fw.bin: is a directory").
bool readInput(const std::string& path, Bytes& bytes, std::string& error, const InputLimit& limit = DosFileLimit);
bool readInputText(const std::string& path, std::string& text, std::string& error,
                   const InputLimit& limit = TextLimit);

// The size of a regular file that path names (links followed), checked as
// readInput checks it, without reading it. False with the reason.
bool checkInputSize(const std::string& path, const InputLimit& limit, uint64_t& size, std::string& error);

// Every path readInput has read in this process, in order, for a tool that
// must not write an output over one of its inputs.
const std::vector<std::string>& inputsRead();

// An existing folder that can be searched. False with the reason.
bool checkInputFolder(const std::string& path, std::string& error);

// text with its line ends and other control characters written as \xNN, for
// an error line that quotes what an input holds.
std::string oneLine(const std::string& text);

}  // namespace tool
