// The request path and the image name for the copy.
#include "app/request_path.h"

#include "app/image_name.h"
#include "cstd.h"
#include "text/chars.h"

String openPathOf(String programPath) {
  if (programPath.find(String(":")) == 0) return programPath;
  return programPath.afterKey(String(":"));
}

char driveOf(const String& programPath) {
  const char* p = programPath.text();
  if (p == nullptr || p[0] == '\0' || p[1] != ':') return 0;
  char letter = toUpperAscii(p[0]);
  return letter >= 'A' && letter <= 'Z' ? letter : 0;
}

String imageNameOf(const PlaceOffset& record) {
  const int16_t MaxNameChars = 8;  // a DOS base name
  int16_t n = 0;
  while (n < MaxNameChars && n < static_cast<int16_t>(sizeof record.ImageName) &&
         record.ImageName[n] != '\0') {
    ++n;
  }
  return String(record.ImageName, n);
}

namespace {

// The firmware's update facility reads the request path with its own FAT
// reader, which takes the names the image name rule takes: the base name
// by that rule, the extension (up to 3 characters) by its characters. A
// name DOS takes but the facility would not (a byte above 7Eh, read by code
// page) is never put in the request: such a program is copied as well.
bool facilityReadsName(const String& namePart) {
  const char* text = namePart.text() != nullptr ? namePart.text() : "";
  size_t length = static_cast<size_t>(namePart.textLength());
  const char* dot = static_cast<const char*>(memchr(text, '.', length));
  size_t baseLength = dot != nullptr ? static_cast<size_t>(dot - text) : length;
  if (!isImageName(text, baseLength)) return false;
  if (dot == nullptr) return true;
  size_t extensionLength = length - baseLength - 1;
  const size_t ExtensionMax = 3;
  if (extensionLength > ExtensionMax) return false;
  // The extension may be a device's name ("A.CON" is a file); only its
  // characters count.
  return extensionLength == 0 || imageNameFault(dot + 1, extensionLength) != ImageNameFault::Character;
}

}  // namespace

RequestPlan planRequest(String programPath, const String& openPath, const PlaceOffset& record) {
  RequestPlan plan{String(), false, String()};
  String namePart = programPath;
  if (programPath.find(String("\\")) != 0) {
    namePart = programPath.afterKey(String("\\"));
    plan.copyNeeded = namePart.find(String("\\")) != 0 || namePart.find(String("~")) != 0 ||
                      !facilityReadsName(namePart);
  }
  if (!plan.copyNeeded) {
    plan.requestPath = String("\\") + namePart;
    return plan;
  }
  plan.copyPath = String("\\") + imageNameOf(record) + String(".exe");
  plan.requestPath = plan.copyPath;
  // Copying a file onto itself would destroy it while it is read: when the
  // copy's name is the program's own file, the request names that file.
  if (plan.copyPath.upper() == openPath.upper()) plan.copyNeeded = false;
  return plan;
}
