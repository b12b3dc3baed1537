// Whole-file reads and all-or-nothing writes for the host tools.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pack {

using Bytes = std::vector<uint8_t>;

// False with a reason when the file cannot be read.
bool readWholeFile(const std::string& path, Bytes& bytes, std::string& error);

// An output file that appears under its name only when commit() succeeds:
// the bytes go to a temporary file beside it, which is removed when the
// output is abandoned (destroyed without a commit).
class PendingOutput {
 public:
  explicit PendingOutput(std::string path);
  ~PendingOutput();
  bool write(const Bytes& bytes, std::string& error);  // the whole content
  const std::string& temporaryPath() const { return temporary_; }
  bool commit(std::string& error);  // renames the temporary file into place

 private:
  std::string path_;
  std::string temporary_;
  bool committed_ = false;
};

// Both names refer to the same existing file.
bool sameFile(const std::string& a, const std::string& b);

}  // namespace pack
