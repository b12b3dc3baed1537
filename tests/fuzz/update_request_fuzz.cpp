// The UpdateRequest composition from arbitrary program paths and records.
//
// Input: u16 flags, the 23 bytes of a Place_Offset record, then the program
// path (up to its first NUL). The paths, the image name and the request are
// held against the rules they are built by, computed here on plain strings.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/image_name.h"
#include "app/request_path.h"
#include "app/update_request.h"
#include "fuzz_input.h"

namespace {

std::string textOf(const String& s) { return s.text() ? s.text() : ""; }

std::string upper(std::string s) {
  for (char& c : s) c = (c >= 'a' && c <= 'z') ? char(c - 32) : c;
  return s;
}

// The text after the first occurrence of c, or the whole text without one.
std::string after(const std::string& s, char c) {
  size_t at = s.find(c);
  return at == std::string::npos ? s : s.substr(at + 1);
}

bool isExact(const String& s) { return s.length() == s.textLength(); }

bool isDevice(const std::string& name) {
  std::string u = upper(name);
  if (u == "CON" || u == "PRN" || u == "AUX" || u == "NUL" || u == "CLOCK$") return true;
  return u.size() == 4 && (u.compare(0, 3, "COM") == 0 || u.compare(0, 3, "LPT") == 0) && u[3] >= '1' && u[3] <= '9';
}

bool nameCharacters(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           (c != '\0' && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr);
  });
}

// A root name the firmware's facility reads: a base name of 1 to 8
// characters of the image name set that is not a device, and an extension
// of at most 3 such characters.
bool facilityReads(const std::string& namePart) {
  size_t dot = namePart.find('.');
  std::string base = namePart.substr(0, dot);
  std::string extension = dot == std::string::npos ? "" : namePart.substr(dot + 1);
  return !base.empty() && base.size() <= 8 && nameCharacters(base) && !isDevice(base) && extension.size() <= 3 &&
         nameCharacters(extension);
}

void checkRequest(uint16_t flags, const PlaceOffset& record, const String& path) {
  std::string text = upper(textOf(path));
  uint32_t size = 0x12345678;
  uint8_t* block = buildUpdateRequest(flags, record, path, &size);
  uint32_t total = 9 + 2 * uint32_t(text.size());
  if (total > 0xFF) {  // TotalSize is one byte
    FUZZ_CHECK(block == nullptr);
    return;
  }
  FUZZ_CHECK(block != nullptr);
  FUZZ_CHECK(size == total);
  FUZZ_CHECK(block[0] == 2 && block[3] == total && block[8] == 0);
  FUZZ_CHECK((block[1] | block[2] << 8) == flags);
  FUZZ_CHECK(std::memcmp(block + 4, record.Value, 4) == 0);
  for (size_t i = 0; i < text.size(); ++i) {
    FUZZ_CHECK(block[9 + 2 * i] == uint8_t(text[i]) && block[10 + 2 * i] == 0);
  }
  delete[] block;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  uint16_t flags = in.u16();
  PlaceOffset record;
  std::vector<uint8_t> raw = in.bytes(sizeof record);
  raw.resize(sizeof record, 0);
  std::memcpy(&record, raw.data(), sizeof record);
  std::vector<uint8_t> rest = in.rest();
  std::string program(rest.begin(), std::find(rest.begin(), rest.end(), 0));
  if (program.size() > 0x7FFF) program.resize(0x7FFF);  // a String holds 32767 characters

  String programPath(program.c_str());
  String openPath = openPathOf(programPath);
  FUZZ_CHECK(textOf(programPath) == program);  // taken by value: the caller's copy stays
  FUZZ_CHECK(textOf(openPath) == after(program, ':') && isExact(openPath));

  std::string name(record.ImageName, std::find(record.ImageName, record.ImageName + 8, '\0'));
  String image = imageNameOf(record);
  FUZZ_CHECK(textOf(image) == name && isExact(image));

  // A name the rule takes can only name a plain file in the root:
  // "\" + name + ".exe" holds one separator, one full stop, no byte DOS
  // refuses or reads by code page, and no device.
  if (isImageName(name.data(), name.size())) {
    FUZZ_CHECK(!name.empty() && name.size() <= 8);
    FUZZ_CHECK(std::none_of(name.begin(), name.end(), [](char c) {
      unsigned char u = static_cast<unsigned char>(c);
      return u <= 0x20 || u >= 0x7F || std::strchr("\\/:*?.\"<>|+;=[],", c) != nullptr;
    }));
    std::string u = upper(name);
    FUZZ_CHECK(u != "CON" && u != "PRN" && u != "AUX" && u != "NUL" && u != "CLOCK$");
    FUZZ_CHECK(!(u.size() == 4 && (u.compare(0, 3, "COM") == 0 || u.compare(0, 3, "LPT") == 0) &&
                 u[3] >= '1' && u[3] <= '9'));
  }

  RequestPlan plan = planRequest(programPath, openPath, record);
  std::string namePart = program;
  bool copy = false;
  if (program.find('\\') != std::string::npos) {
    namePart = after(program, '\\');
    copy = namePart.find_first_of("\\~") != std::string::npos || !facilityReads(namePart);
  }
  std::string request = "\\" + namePart;
  if (copy) {
    request = "\\" + name + ".exe";
    FUZZ_CHECK(textOf(plan.copyPath) == request);
    // The copy never replaces the file it is read from.
    if (upper(request) == upper(textOf(openPath))) copy = false;
  }
  FUZZ_CHECK(plan.copyNeeded == copy);
  FUZZ_CHECK(textOf(plan.requestPath) == request && isExact(plan.requestPath));
  FUZZ_CHECK(textOf(plan.requestPath)[0] == '\\');

  checkRequest(flags, record, plan.requestPath);
  checkRequest(flags, record, programPath);
  return 0;
}
