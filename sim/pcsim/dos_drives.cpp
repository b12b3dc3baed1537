// DOS paths to host files, one folder per drive letter.
#include "sim/pcsim/dos_drives.h"

#include "tools/common/host_folder.h"

#include <limits.h>
#include <sys/stat.h>

#include <cstdlib>
#include <utility>

namespace pcsim {

namespace {
// Whether path (an existing entry, or a folder a new one goes into) lies
// in the drive's folder once its symbolic links are followed. A link out
// of the folder, or to nothing, leads where the DOS program may read but
// never write.
bool insideDrive(const std::string& root, const std::string& path) {
  char* end = realpath(path.c_str(), nullptr);
  char* top = realpath(root.c_str(), nullptr);
  bool inside = false;
  if (end && top) {
    std::string e = end, t = top;
    inside = e == t || e.rfind(t == "/" ? t : t + "/", 0) == 0;
  }
  std::free(end);
  std::free(top);
  return inside;
}

// The entry of dir that DOS sees under the canonical name, or "".
std::string findEntry(const std::string& dir, const std::string& name) {
  std::vector<std::string> found = tool::folderEntries(
      dir, [&](const std::string& n) { return canonicalComponent(n) == name && n.size() == name.size(); });
  return found.empty() ? "" : found.front();
}
}  // namespace

DosDrives::DosDrives(std::map<char, std::string> folders, char current, std::vector<std::string> driverDevices)
    : folders_(std::move(folders)), current_(current), driverDevices_(std::move(driverDevices)) {}

const std::string* DosDrives::folder(char letter) const {
  auto it = folders_.find(letter);
  return it == folders_.end() ? nullptr : &it->second;
}

bool DosDrives::resolve(const std::string& dosPath, bool forCreate, Resolved& out, uint16_t& error) const {
  out = Resolved{};
  if (!parseDosPath(dosPath, current_, out.path, error, driverDevices_)) return false;
  const std::string* root = folder(out.path.drive);
  if (!root) {
    error = ErrPathNotFound;  // no such drive
    return false;
  }
  std::string dir = *root;
  for (const std::string& d : out.path.dirs) {
    std::string entry = findEntry(dir, d);
    if (entry.empty() || !tool::isFolder(dir + "/" + entry)) {
      error = ErrPathNotFound;
      return false;
    }
    dir += "/" + entry;
  }
  if (out.path.device != DosDevice::None) return true;
  if (out.path.name.empty()) {  // the directory itself
    out.host = dir;
    out.exists = out.directory = true;
    out.outside = !insideDrive(*root, dir);
    return true;
  }
  std::string entry = findEntry(dir, out.path.name);
  out.exists = !entry.empty();
  out.host = dir + "/" + (out.exists ? entry : out.path.name);  // a new file takes the canonical name
  out.directory = out.exists && tool::isFolder(out.host);
  out.outside = !insideDrive(*root, out.exists ? out.host : dir);
  if (!out.exists && !forCreate) {
    error = ErrFileNotFound;
    return false;
  }
  return true;
}

}  // namespace pcsim
