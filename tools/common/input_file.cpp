#include "tools/common/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tool {
namespace {

std::string reason(const std::string& path) { return path + ": " + std::strerror(errno); }

// What a path names that is not a file to read.
const char* refusedKind(mode_t mode) {
  if (S_ISDIR(mode)) return "is a directory";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
  if (S_ISFIFO(mode)) return "is a FIFO, not a file";
  if (S_ISSOCK(mode)) return "is a socket, not a file";
  if (!S_ISREG(mode)) return "is not a regular file";
  return nullptr;
}

std::vector<std::string> readPaths;

bool tooLarge(const std::string& path, uint64_t size, const InputLimit& limit, std::string& error) {
  if (size <= limit.bytes) return false;
  error = path + ": is " + std::to_string(size) + " bytes; " + limit.reason;
  return true;
}

}  // namespace

bool checkInputSize(const std::string& path, const InputLimit& limit, uint64_t& size, std::string& error) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    error = reason(path);
    return false;
  }
  if (const char* kind = refusedKind(st.st_mode)) {
    error = path + ": " + kind;
    return false;
  }
  size = static_cast<uint64_t>(st.st_size);
  return !tooLarge(path, size, limit, error);
}

bool readInput(const std::string& path, Bytes& bytes, std::string& error, const InputLimit& limit) {
  bytes.clear();
  // Opened without waiting, so that a FIFO or a device is looked at and
  // refused before anything waits for it.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = reason(path);
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    error = reason(path);
    close(fd);
    return false;
  }
  if (const char* kind = refusedKind(st.st_mode)) {
    error = path + ": " + kind;
    close(fd);
    return false;
  }
  // The size is checked before a byte is read: a sparse file of 64 GB is
  // refused at once, not taken into memory.
  if (tooLarge(path, static_cast<uint64_t>(st.st_size), limit, error)) {
    close(fd);
    return false;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  readPaths.push_back(path);
  bytes.reserve(static_cast<size_t>(st.st_size));
  uint8_t block[65536];
  for (;;) {
    ssize_t n = read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = reason(path);
      close(fd);
      bytes.clear();
      return false;
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), block, block + n);
    if (tooLarge(path, bytes.size(), limit, error)) {  // it grew while it was read
      close(fd);
      bytes.clear();
      return false;
    }
  }
  close(fd);
  if (bytes.empty()) {
    error = path + ": is empty";
    return false;
  }
  return true;
}

bool readInputText(const std::string& path, std::string& text, std::string& error, const InputLimit& limit) {
  Bytes bytes;
  if (!readInput(path, bytes, error, limit)) return false;
  text.assign(bytes.begin(), bytes.end());
  return true;
}

const std::vector<std::string>& inputsRead() { return readPaths; }

}  // namespace tool

namespace tool {

bool checkInputFolder(const std::string& path, std::string& error) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    error = reason(path);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    error = path + ": is not a directory";
    return false;
  }
  if (access(path.c_str(), X_OK) != 0) {
    error = reason(path);
    return false;
  }
  return true;
}

}  // namespace tool

namespace tool {

std::string oneLine(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c >= 0x20 && c != 0x7F) {
      out += static_cast<char>(c);
    } else {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02X", c);
      out += esc;
    }
  }
  return out;
}

}  // namespace tool
