// A capture taken on another machine (DOSBox, QEMU) replayed in pcsim: the
// shipped file run on it with a handler that ignores requests, as that
// machine's firmware does, and what the run showed, line by line.
#pragma once

#include <string>
#include <vector>

namespace capturetest {

struct ShownRun {
  int status = -1;
  std::vector<std::string> stdoutLines;  // the standard output, line by line
  std::vector<std::string> screenLines;  // the screen's rows that hold anything
  std::vector<unsigned> smiPorts;        // the port of each SMI with the set request
};

// The shipped file for model (image P2.05, minimum 2.00) at output.
void makeShipped(const std::string& model, const std::string& output);

// PENNARO.EXE's shipped file at C:\TOOLS\UPDATE.EXE of a fresh drive, run
// with args in pcsim on the capture folder with --smi-handler ignore.
ShownRun replayInPcsim(const std::string& capture, const std::string& shipped, const std::vector<std::string>& args);

// The lines of a text (LF or CR LF ends) that hold anything.
std::vector<std::string> nonEmptyLines(const std::string& text);

}  // namespace capturetest
