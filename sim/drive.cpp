// Case-insensitive resolution of DOS paths inside a host folder.
#include "sim/drive.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <vector>

namespace sim {

std::string findHostEntry(const std::string& dir, const std::function<bool(const std::string&)>& matches) {
  DIR* d = opendir(dir.c_str());
  if (!d) return "";
  std::string found;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != ".." && matches(n)) {
      found = n;
      break;
    }
  }
  closedir(d);
  return found;
}

bool isHostDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {
bool sameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string findEntry(const std::string& dir, const std::string& name) {
  return findHostEntry(dir, [&](const std::string& n) { return sameName(n, name); });
}
}  // namespace

bool resolveDosPath(const std::string& root, const std::string& dosPath, bool forCreate,
                    std::string& hostPath, int& dosError) {
  std::string p = dosPath;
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
      dir = root;
      for (const std::string& s : stack) dir += "/" + s;
      continue;
    }
    std::string entry = findEntry(dir, part);
    if (entry.empty()) {
      if (last && forCreate) {
        std::string upper;
        for (char c : part) upper += char(std::toupper(static_cast<unsigned char>(c)));
        hostPath = dir + "/" + upper;
        return true;
      }
      dosError = last ? DosFileNotFound : DosPathNotFound;
      return false;
    }
    if (!last && !isHostDirectory(dir + "/" + entry)) {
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
