// DOS paths over a host folder that plays drive C:: names are matched
// without regard to case, as on DOS.
#pragma once

#include <string>

namespace sim {

constexpr int kDosFileNotFound = 2;
constexpr int kDosPathNotFound = 3;

// Resolves "\DIR\NAME.EXT", "DIR\NAME.EXT" (from the root, the current
// directory) or "C:\..." inside root. With forCreate the last component may
// be missing; it is then named in upper case, as DOS names new files.
// False with kDosFileNotFound or kDosPathNotFound in dosError.
bool resolveDosPath(const std::string& root, const std::string& dosPath, bool forCreate,
                    std::string& hostPath, int& dosError);

}  // namespace sim
