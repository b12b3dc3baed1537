// BOARDCAP's driver run on the host over a simulated board, with drive C:
// in a temporary folder, as the driver tests run the update program.
#pragma once

#include <string>
#include <vector>

#include "sim/board.h"
#include "support/files.h"

namespace capturetest {

struct CaptureResult {
  int exitCode = -1;
  std::string out;  // what it wrote to the standard output stream
};

class HostCapture {
 public:
  // The folder \CAP is there from the start.
  explicit HostCapture(const sim::BoardSpec& board);
  ~HostCapture();
  HostCapture(const HostCapture&) = delete;
  HostCapture& operator=(const HostCapture&) = delete;

  sim::Board& board() { return board_; }
  const std::string& drive() const { return folder_.path(); }
  std::string hostPath(const std::string& dosFolder) const;  // "\CAP" -> drive()/CAP

  // Creates a folder of the drive ("\CAP"): BOARDCAP writes into one that exists.
  void makeFolder(const std::string& dosFolder) const;
  // BOARDCAP.EXE with these arguments (argv[0] is its path).
  CaptureResult run(const std::vector<std::string>& args);
  // The names of the files in a folder of the drive, sorted.
  std::vector<std::string> files(const std::string& dosFolder) const;

 private:
  sim::Board board_;
  testsupport::TempFolder folder_{"pennaro-capture"};
};

// A sample board from boards/, its state file left alone.
sim::BoardSpec sampleBoard(const std::string& file);

}  // namespace capturetest
