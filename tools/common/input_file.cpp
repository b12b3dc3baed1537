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
  if (S_ISSOCK(mode)) return "is a socket, not a file";
  if (!S_ISREG(mode) && !S_ISFIFO(mode)) return "is not a regular file";
  return nullptr;
}

}  // namespace

bool readInput(const std::string& path, Bytes& bytes, std::string& error) {
  bytes.clear();
  // Opened without waiting, so that a device is looked at before it is read
  // and a pipe without a writer does not hang the check; a pipe is then
  // opened again to be read as usual.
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
  if (S_ISFIFO(st.st_mode)) {
    close(fd);
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      error = reason(path);
      return false;
    }
  } else {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    bytes.reserve(static_cast<size_t>(st.st_size));
  }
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
  }
  close(fd);
  if (bytes.empty()) {
    error = path + ": is empty";
    return false;
  }
  return true;
}

bool readInputText(const std::string& path, std::string& text, std::string& error) {
  Bytes bytes;
  if (!readInput(path, bytes, error)) return false;
  text.assign(bytes.begin(), bytes.end());
  return true;
}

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
