// Paths as MS-DOS without long names takes them: a drive letter, components
// of at most 8 characters with an extension of at most 3 (longer parts are
// cut, as DOS cuts them), upper-cased, only the characters DOS accepts, and
// the character devices, whose names stand for the device with any
// extension and in any directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pcsim {

const uint16_t ErrFileNotFound = 2;
const uint16_t ErrPathNotFound = 3;

// Driver: a character device that a driver installed (the board's [dos]
// devices), which takes every byte written to it and gives none.
enum class DosDevice : uint8_t { None, Con, Nul, Aux, Com1, Com2, Com3, Com4, Prn, Lpt1, Lpt2, Lpt3, Clock, Driver };

// The device's name as DOS reports it ("COM1", "CLOCK$").
const char* deviceName(DosDevice device);

struct DosPath {
  char drive = 'C';
  std::vector<std::string> dirs;  // canonical components from the root, "." and ".." applied
  std::string name;               // the last component, canonical; empty for the root itself
  DosDevice device = DosDevice::None;
  // "C:\DIR\NAME.EXT"
  std::string text() const;
};

// Parses path as DOS does before it looks at any disk. A path without a
// drive is on currentDrive; the current directory is the root of every
// drive. False with ErrPathNotFound (the only code DOS gives here) when a
// component holds a character DOS refuses, is empty, has a second dot, or
// when ".." leaves the root or a device name stands before the last
// component. driverDevices: the names of the devices drivers installed.
bool parseDosPath(const std::string& path, char currentDrive, DosPath& out, uint16_t& error,
                  const std::vector<std::string>& driverDevices = {});

// The canonical 8.3 form of one component, or "" when DOS refuses it.
std::string canonicalComponent(const std::string& component);

}  // namespace pcsim
