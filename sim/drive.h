// DOS paths over a host folder that plays drive C:: names are matched
// without regard to case, as on DOS.
#pragma once

#include <string>

namespace sim {

const int DosFileNotFound = 2;
const int DosPathNotFound = 3;

// Resolves "\DIR\NAME.EXT", "DIR\NAME.EXT" (from the root, the current
// directory) or "C:\..." inside root. With forCreate the last component may
// be missing; it is then named in upper case, as DOS names new files.
// False with DosFileNotFound or DosPathNotFound in dosError.
bool resolveDosPath(const std::string& root, const std::string& dosPath, bool forCreate,
                    std::string& hostPath, int& dosError);

}  // namespace sim
