// What the fuzz targets run core code against: a simulated board with the
// process's HwAccess object in its slot, and a host folder that plays drive
// C:. Both are made per input, so no input sees another's leftovers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/board.h"

namespace fuzz {

// A board without extended memory unless the spec asks for it: tables and
// data placed anywhere get RAM of their own (Board::placeBytes), and the
// board is built once per input.
sim::BoardSpec leanSpec();

class BoardBench {
 public:
  explicit BoardBench(const sim::BoardSpec& spec = leanSpec());
  ~BoardBench();
  BoardBench(const BoardBench&) = delete;
  BoardBench& operator=(const BoardBench&) = delete;

  sim::Board board;
};

// A fresh folder under /tmp as drive C:. Only what it wrote itself is
// removed again: the files, the folders it made for them, then the root.
class DriveFolder {
 public:
  DriveFolder();
  ~DriveFolder();
  DriveFolder(const DriveFolder&) = delete;
  DriveFolder& operator=(const DriveFolder&) = delete;

  // relative: "NAME.EXT" or "DIR/NAME.EXT" (one folder level at most).
  void write(const std::string& relative, const std::vector<uint8_t>& bytes);
  const std::string& root() const { return root_; }

 private:
  std::string root_;
  std::vector<std::string> files_;
  std::vector<std::string> folders_;
};

}  // namespace fuzz
