// An output file written as a careful tool writes one. The bytes go to a
// temporary file beside the target and are renamed into place only when all
// of them are written and on the disk, so the target is either the old file
// or the whole new one:
//   - a symbolic link is followed, and the file it names is written (the
//     link stays);
//   - a directory, a device (/dev/null, /dev/full, a terminal), a FIFO or a
//     socket is refused, and so is an existing file that is read-only;
//   - an existing file keeps its permission bits (and its owner, where the
//     tool may set it); a new one gets 0666 less the umask;
//   - the temporary file is removed on every error, when the OutputFile is
//     destroyed without commit(), and when SIGINT, SIGTERM or SIGHUP ends
//     the tool;
//   - every failure names its reason ("No space left on device").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tool {

class OutputFile {
 public:
  explicit OutputFile(std::string path);
  ~OutputFile();  // without commit(): the temporary file goes

  // Checks the target and creates the temporary file. False with a reason.
  bool open(std::string& error);
  bool write(const void* data, size_t size, std::string& error);
  bool write(const std::vector<uint8_t>& bytes, std::string& error) {
    return write(bytes.data(), bytes.size(), error);
  }
  // Flushes the temporary file to the disk and renames it into place.
  bool commit(std::string& error);

  const std::string& temporaryPath() const { return temporary_; }
  const std::string& target() const { return target_; }  // the path written, links followed

  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

 private:
  void abandon();

  std::string path_;       // as given
  std::string target_;     // the file that is replaced or created
  std::string temporary_;  // beside the target
  int fd_ = -1;
  int slot_ = -1;          // in the list the signal handler removes
};

// The checks OutputFile::open() makes, without creating anything, for a
// tool that must refuse an output before it starts its work. False with the
// reason ("r.json: is read-only; refused as the output").
bool checkOutput(const std::string& path, std::string& error);

// Writes the whole of bytes to path through an OutputFile.
bool writeOutput(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

// Both paths name the same existing file (after links).
bool sameFile(const std::string& a, const std::string& b);
// Both outputs would write the same file: the same existing file, or the
// same new name in the same folder (after links).
bool sameOutput(const std::string& a, const std::string& b);

}  // namespace tool
