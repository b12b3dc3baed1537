// Runs a host program (pennaro-pack, pcsim) and keeps what it wrote and its
// exit code.
#pragma once

#include <string>
#include <vector>

namespace imagetest {

struct ToolRun {
  int exitCode;
  std::string out;  // standard output
  std::string err;  // standard error
};

ToolRun runProgram(const std::string& program, const std::vector<std::string>& args);
ToolRun runPack(const std::vector<std::string>& args);

bool fileExists(const std::string& path);
std::vector<unsigned char> readFile(const std::string& path);
void writeFile(const std::string& path, const std::vector<unsigned char>& bytes);

}  // namespace imagetest
