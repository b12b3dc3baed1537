// DOS path parsing: 8.3 components, the characters DOS refuses, devices.
#include "sim/pcsim/dos_names.h"

#include <cstring>

namespace pcsim {

namespace {
const size_t BaseLength = 8, ExtensionLength = 3;

struct Named {
  const char* name;
  DosDevice device;
};
// AUX is COM1 and PRN is LPT1 on DOS; they stay apart here only in name.
const Named Devices[] = {{"CON", DosDevice::Con},   {"NUL", DosDevice::Nul},   {"AUX", DosDevice::Aux},
                          {"COM1", DosDevice::Com1}, {"COM2", DosDevice::Com2}, {"COM3", DosDevice::Com3},
                          {"COM4", DosDevice::Com4}, {"PRN", DosDevice::Prn},   {"LPT1", DosDevice::Lpt1},
                          {"LPT2", DosDevice::Lpt2}, {"LPT3", DosDevice::Lpt3}, {"CLOCK$", DosDevice::Clock}};

// Characters that never stand in a name: the control characters and blank
// (00h..20h) and the separators of the command line and of paths. Bytes
// from 80h up are taken as they are, as the default country table does.
bool refused(unsigned char c) { return c <= 0x20 || std::strchr("\"*+,./:;<=>?[\\]|", c) != nullptr; }

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// The device that a canonical component names, by its base name.
DosDevice deviceOf(const std::string& component, const std::vector<std::string>& driverDevices) {
  std::string base = component.substr(0, component.find('.'));
  for (const Named& d : Devices)
    if (base == d.name) return d.device;
  for (const std::string& d : driverDevices)
    if (base == d) return DosDevice::Driver;
  return DosDevice::None;
}
}  // namespace

const char* deviceName(DosDevice device) {
  for (const Named& d : Devices)
    if (d.device == device) return d.name;
  return device == DosDevice::Driver ? "of a driver" : "";
}

std::string DosPath::text() const {
  std::string t = std::string(1, drive) + ":";
  for (const std::string& d : dirs) t += "\\" + d;
  return t + "\\" + name;
}

std::string canonicalComponent(const std::string& component) {
  size_t dot = component.find('.');
  std::string base = component.substr(0, dot);
  std::string extension = dot == std::string::npos ? "" : component.substr(dot + 1);
  if (base.empty() || extension.find('.') != std::string::npos) return "";
  for (char c : base + extension)
    if (refused(static_cast<unsigned char>(c))) return "";
  std::string out;
  for (size_t i = 0; i < base.size() && i < BaseLength; ++i) out += upper(base[i]);
  if (!extension.empty()) {
    out += '.';
    for (size_t i = 0; i < extension.size() && i < ExtensionLength; ++i) out += upper(extension[i]);
  }
  return out;
}

bool parseDosPath(const std::string& path, char currentDrive, DosPath& out, uint16_t& error,
                  const std::vector<std::string>& driverDevices) {
  out = DosPath{};
  out.drive = upper(currentDrive);
  std::string p = path;
  if (p.size() >= 2 && p[1] == ':') {
    out.drive = upper(p[0]);
    if (out.drive < 'A' || out.drive > 'Z') {
      error = ErrPathNotFound;
      return false;
    }
    p = p.substr(2);
  }
  // Components between separators; a path that begins at the root and one
  // that begins at the current directory (the root) lead to the same place.
  std::vector<std::string> parts;
  size_t from = !p.empty() && (p[0] == '\\' || p[0] == '/') ? 1 : 0;
  while (from <= p.size()) {
    size_t to = p.find_first_of("\\/", from);
    if (to == std::string::npos) to = p.size();
    parts.push_back(p.substr(from, to - from));
    from = to + 1;
  }
  if (parts.size() == 1 && parts[0].empty()) {  // the root itself
    return true;
  }
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    bool last = i + 1 == parts.size();
    if (part == ".") {
      if (last) break;
      continue;
    }
    if (part == "..") {
      if (out.dirs.empty()) {
        error = ErrPathNotFound;  // above the root
        return false;
      }
      out.dirs.pop_back();
      if (last) break;
      continue;
    }
    std::string c = canonicalComponent(part);
    if (c.empty()) {
      error = ErrPathNotFound;
      return false;
    }
    if (deviceOf(c, driverDevices) != DosDevice::None && !last) {
      error = ErrPathNotFound;  // a device is no directory
      return false;
    }
    if (last) {
      out.name = c;
      out.device = deviceOf(c, driverDevices);
    } else {
      out.dirs.push_back(c);
    }
  }
  return true;
}

}  // namespace pcsim
