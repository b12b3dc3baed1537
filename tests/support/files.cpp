/*
 * Reads and writes whole files in binary mode, keeps a temporary folder for as long as its object
 * lives, and splits text into lines.
 */
#include "support/files.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testsupport {

namespace fs = std::filesystem;

Bytes readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A stream that failed to open yields an empty range at once, so a missing file gives empty
  // bytes, not an error.
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TempFolder::TempFolder(const std::string& prefix) {
  std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // mkdtemp replaces the six X's in place and creates the folder, so pattern must stay writable
  // until path_ takes it.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder for " + prefix);
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing.
  fs::remove_all(path_, ignored);
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  // A text ending in LF leaves line empty here, so "a\r\nb\n" gives just "a" and "b".
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace testsupport
