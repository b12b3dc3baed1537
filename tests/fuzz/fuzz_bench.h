// What the fuzz targets run core code against: a simulated board, with the
// process's HwAccess object in its slot when asked, and a host folder that
// plays drive C:.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/board.h"
#include "support/files.h"

namespace fuzz {

// A board without extended memory: tables and data placed anywhere get RAM
// of their own (Board::placeBytes).
sim::BoardSpec leanSpec();

// One board for the whole run of a target, built once because building it
// (and the HwAccess constructor's bus scan) costs more than most inputs.
// reset() gives the next input the memory as it was built, with no region
// placed before, an empty port log and an empty variable store.
class SharedBoard {
 public:
  SharedBoard(const sim::BoardSpec& desc, bool withHwAccess);
  ~SharedBoard();
  SharedBoard(const SharedBoard&) = delete;
  SharedBoard& operator=(const SharedBoard&) = delete;

  sim::Board& board() { return board_; }
  void reset();

 private:
  sim::Board board_;
  std::vector<sim::MemoryChunk> built_;
};

// A fresh folder as drive C:, removed with the object: under the temporary
// folder, or where PENNARO_FUZZ_DRIVE names it. tools/fuzz.sh --check names
// a relative path there and runs the target in a folder of its own: the
// random letters of a mkdtemp name would reach the paths the targets fold
// case in and compare, and the coverage, and with it the run, would change
// from one run to the next.
class DriveFolder {
 public:
  DriveFolder();
  ~DriveFolder();
  DriveFolder(const DriveFolder&) = delete;
  DriveFolder& operator=(const DriveFolder&) = delete;

  // relative: "NAME.EXT" or "DIR/NAME.EXT"; an existing file is replaced.
  void write(const std::string& relative, const std::vector<uint8_t>& bytes);
  const std::string& root() const { return root_; }

 private:
  std::unique_ptr<testsupport::TempFolder> temp_;
  std::string root_;
};

}  // namespace fuzz
