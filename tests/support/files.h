// Files and folders for tests that prepare a drive, a board or a shipped
// file on the host and read back what a run left.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

using Bytes = std::vector<uint8_t>;

Bytes readBytes(const std::string& path);  // empty when the file cannot be read
std::string readText(const std::string& path);
void writeBytes(const std::string& path, const Bytes& bytes);
void writeText(const std::string& path, const std::string& text);

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "pennaro-test");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The lines of a text: split at LF, a CR before it dropped; a last line
// without LF is kept.
std::vector<std::string> splitLines(const std::string& text);

}  // namespace testsupport
