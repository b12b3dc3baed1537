// Case-insensitive resolution of DOS paths inside a host folder.
#include "sim/drive.h"

#include <cctype>
#include <vector>

#include "tools/common/host_folder.h"

namespace sim {

namespace {
// The first entry of dir whose name is name but for letter case, or "".
std::string findEntry(const std::string& dir, const std::string& name) {
  // Only the first match is kept, so when a host folder holds names that differ only in letter
  // case, the order tool::caseBlindEntries returns decides which one is used.
  std::vector<std::string> found = tool::caseBlindEntries(dir, name);
  return found.empty() ? "" : found.front();
}
}  // namespace

bool resolveDosPath(const std::string& root, const std::string& dosPath, bool forCreate,
                    std::string& hostPath, int& dosError) {
  std::string p = dosPath;
  // A drive prefix is checked and stripped before splitting, so "c:\DOS" and "\DOS" resolve to the
  // same place.
  if (p.size() >= 2 && p[1] == ':') {
    if (std::toupper(static_cast<unsigned char>(p[0])) != 'C') {
      dosError = DosPathNotFound;  // only drive C: exists
      return false;
    }
    p = p.substr(2);
  }
  std::vector<std::string> parts;
  std::string cur;
  for (char c : p) {
    if (c == '\\' || c == '/') {
      // Empty components are dropped, so doubled or trailing separators add nothing; "C:" or "\"
      // alone leaves no parts and fails below.
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  if (parts.empty()) {
    dosError = DosFileNotFound;
    return false;
  }
  std::vector<std::string> stack;  // components below the root
  std::string dir = root;
  for (size_t i = 0; i < parts.size(); ++i) {
    bool last = i + 1 == parts.size();
    const std::string& part = parts[i];
    if (part == ".") continue;
    if (part == "..") {
      if (stack.empty()) {
        dosError = DosPathNotFound;
        return false;
      }
      stack.pop_back();
      // The host path is rebuilt from root and the remaining stack, so ".." never climbs above
      // root: "\..\X" fails at its first component.
      dir = root;
      for (const std::string& s : stack) dir += "/" + s;
      continue;
    }
    std::string entry = findEntry(dir, part);
    if (entry.empty()) {
      // Only a missing last component may be created; a missing folder on the way fails with
      // DosPathNotFound even with forCreate.
      if (last && forCreate) {
        hostPath = dir + "/" + tool::upperAscii(part);
        return true;
      }
      dosError = last ? DosFileNotFound : DosPathNotFound;
      return false;
    }
    // A file met before the last component, as A.TXT in "\A.TXT\B", ends the walk as a missing
    // path instead of being entered.
    if (!last && !tool::isFolder(dir + "/" + entry)) {
      dosError = DosPathNotFound;
      return false;
    }
    stack.push_back(entry);
    dir += "/" + entry;
  }
  hostPath = dir;
  return true;
}

}  // namespace sim
