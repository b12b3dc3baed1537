// The request path and the image name for the copy.
#include "app/request_path.h"

String openPathOf(String programPath) {
  if (programPath.find(String(":")) == 0) return programPath;
  return programPath.afterKey(String(":"));
}

char driveOf(const String& programPath) {
  const char* p = programPath.text();
  if (p == nullptr || p[0] == '\0' || p[1] != ':') return 0;
  char letter = p[0];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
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

RequestPlan planRequest(String programPath, const String& openPath, const PlaceOffset& record) {
  RequestPlan plan{String(), false, String()};
  String namePart = programPath;
  if (programPath.find(String("\\")) != 0) {
    namePart = programPath.afterKey(String("\\"));
    plan.copyNeeded = namePart.find(String("\\")) != 0 || namePart.find(String("~")) != 0;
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
