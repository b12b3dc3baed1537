// The rule for the image name.
#include "app/image_name.h"

#include "cstd.h"
#include "text/chars.h"

namespace {

// Besides letters and digits, the characters DOS takes in a short name that
// every FAT reader handles alike: nothing above 7Eh (code page dependent)
// and none of the characters DOS itself refuses or gives a meaning.
const char NameSpecials[] = "!#$%&'()-@^_`{}~";

// The character devices every DOS has. A device driver may add more; those
// cannot be known here.
const char* const DeviceNames[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$"};
// COM1 to COM9 and LPT1 to LPT9.
const char* const NumberedDevices[] = {"COM", "LPT"};

bool isNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         (c != '\0' && strchr(NameSpecials, c) != nullptr);
}

// name (length bytes) equals text without regard to case.
bool sameName(const char* name, size_t length, const char* text) {
  if (strlen(text) != length) return false;
  for (size_t i = 0; i < length; ++i) {
    if (toUpperAscii(name[i]) != text[i]) return false;
  }
  return true;
}

bool isDeviceName(const char* name, size_t length) {
  for (const char* device : DeviceNames) {
    if (sameName(name, length, device)) return true;
  }
  for (const char* prefix : NumberedDevices) {
    if (length == 4 && sameName(name, 3, prefix) && name[3] >= '1' && name[3] <= '9') return true;
  }
  return false;
}

}  // namespace

ImageNameFault imageNameFault(const char* name, size_t length) {
  if (length == 0 || length > ImageNameMax) return ImageNameFault::Length;
  for (size_t i = 0; i < length; ++i) {
    if (!isNameCharacter(name[i])) return ImageNameFault::Character;
  }
  return isDeviceName(name, length) ? ImageNameFault::Device : ImageNameFault::None;
}
