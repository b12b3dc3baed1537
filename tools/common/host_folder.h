// Names in a host folder found as DOS finds them, without regard to the case
// of ASCII letters. The host platform's drive C:, pcsim's drives and the
// board-file reader look names up here. A host folder may hold two names
// that differ only in case, which no DOS disk does: every match is returned,
// in the folder's order, and the caller decides what two of them mean.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tool {

// The names in folder (never "." or "..") that matches accepts, in the
// order the folder lists them; none when folder cannot be read.
std::vector<std::string> folderEntries(const std::string& folder,
                                       const std::function<bool(const std::string&)>& matches);

// The names in folder equal to name but for the case of ASCII letters.
std::vector<std::string> caseBlindEntries(const std::string& folder, const std::string& name);

// name with its ASCII letters in upper case, as DOS names a new file; bytes
// from 80h up are left as they are.
std::string upperAscii(const std::string& name);

// True when path names a folder (links followed).
bool isFolder(const std::string& path);

}  // namespace tool
