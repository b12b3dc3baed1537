// The drives of a pcsim run: host folders by drive letter, the current
// drive, and where a DOS path leads: a character device, a host file, or
// nothing (with DOS's error). A host entry is visible to DOS only under a
// name that is already a valid 8.3 name (matched without regard to case);
// DOS without long names has no other way to reach it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sim/pcsim/dos_names.h"

namespace pcsim {

struct Resolved {
  DosPath path;
  std::string host;        // the host file or folder, or where a new file would go
  bool exists = false;
  bool directory = false;
  // Reached through a symbolic link that leads out of the drive's folder
  // (or to nothing): the drive is a sandbox, such a file is read, never
  // written, created, renamed or removed.
  bool outside = false;
};

class DosDrives {
 public:
  // driverDevices: the character devices that drivers installed.
  DosDrives(std::map<char, std::string> folders, char current, std::vector<std::string> driverDevices = {});
  char current() const { return current_; }
  // The host folder of drive letter, or null when there is no such drive.
  const std::string* folder(char letter) const;

  // Resolves path. forCreate: the last component may be missing. False with
  // ErrPathNotFound for a bad name, an unknown drive or a missing
  // directory on the way, ErrFileNotFound for a missing last component.
  // A device name resolves when its directories exist.
  bool resolve(const std::string& path, bool forCreate, Resolved& out, uint16_t& error) const;

 private:
  std::map<char, std::string> folders_;
  char current_;
  std::vector<std::string> driverDevices_;
};

}  // namespace pcsim
