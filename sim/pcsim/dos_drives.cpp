// DOS paths to host files, one folder per drive letter.
#include "sim/pcsim/dos_drives.h"

#include <dirent.h>
#include <sys/stat.h>

#include <utility>

namespace pcsim {

namespace {
// The entry of dir that DOS sees under the canonical name, or "".
std::string findEntry(const std::string& dir, const std::string& name) {
  DIR* d = opendir(dir.c_str());
  if (!d) return "";
  std::string found;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != ".." && canonicalComponent(n) == name && n.size() == name.size()) {
      found = n;
      break;
    }
  }
  closedir(d);
  return found;
}

bool isDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

DosDrives::DosDrives(std::map<char, std::string> folders, char current)
    : folders_(std::move(folders)), current_(current) {}

const std::string* DosDrives::folder(char letter) const {
  auto it = folders_.find(letter);
  return it == folders_.end() ? nullptr : &it->second;
}

bool DosDrives::resolve(const std::string& dosPath, bool forCreate, Resolved& out, uint16_t& error) const {
  out = Resolved{};
  if (!parseDosPath(dosPath, current_, out.path, error)) return false;
  const std::string* root = folder(out.path.drive);
  if (!root) {
    error = ErrPathNotFound;  // no such drive
    return false;
  }
  std::string dir = *root;
  for (const std::string& d : out.path.dirs) {
    std::string entry = findEntry(dir, d);
    if (entry.empty() || !isDirectory(dir + "/" + entry)) {
      error = ErrPathNotFound;
      return false;
    }
    dir += "/" + entry;
  }
  if (out.path.device != DosDevice::None) return true;
  if (out.path.name.empty()) {  // the directory itself
    out.host = dir;
    out.exists = out.directory = true;
    return true;
  }
  std::string entry = findEntry(dir, out.path.name);
  out.exists = !entry.empty();
  out.host = dir + "/" + (out.exists ? entry : out.path.name);  // a new file takes the canonical name
  out.directory = out.exists && isDirectory(out.host);
  if (!out.exists && !forCreate) {
    error = ErrFileNotFound;
    return false;
  }
  return true;
}

}  // namespace pcsim
