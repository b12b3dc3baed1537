// Case-blind names in a host folder.
#include "tools/common/host_folder.h"

#include <dirent.h>
#include <sys/stat.h>

#include "text/chars.h"

namespace tool {

std::vector<std::string> folderEntries(const std::string& folder,
                                       const std::function<bool(const std::string&)>& matches) {
  std::vector<std::string> found;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return found;
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (name != "." && name != ".." && matches(name)) found.push_back(name);
  }
  closedir(dir);
  return found;
}

std::vector<std::string> caseBlindEntries(const std::string& folder, const std::string& name) {
  const std::string wanted = upperAscii(name);
  return folderEntries(folder, [&](const std::string& entry) { return upperAscii(entry) == wanted; });
}

std::string upperAscii(const std::string& name) {
  std::string out = name;
  for (char& c : out) c = toUpperAscii(c);
  return out;
}

bool isFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace tool
