// Loads an MZ program as DOS does: the environment (COMSPEC, then the
// program's full path after the double NUL), the PSP with the command tail,
// the load image with its relocations, SS:SP and CS:IP from the header; and
// the BIOS data area and interrupt table a program may look at.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/pcsim/dos.h"
#include "sim/pcsim/emulator.h"

namespace pcsim {

struct MzHeader {
  uint16_t lastPageBytes, pages, relocations, headerParas, minAlloc, maxAlloc, ss, sp, checksum, ip, cs,
      relocationTable;
  uint32_t imageSize() const;  // bytes of the load image
};

bool parseMz(const std::vector<uint8_t>& file, MzHeader& header, std::string& error);

// dosPath: the full path as the program will see it (C:\DIR\PROG.EXE).
bool loadProgram(Session& session, Dos& dos, const std::vector<uint8_t>& file, const std::string& dosPath,
                 const std::vector<std::string>& args, StartState& start, std::string& error);

}  // namespace pcsim
