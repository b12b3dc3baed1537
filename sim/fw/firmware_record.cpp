// Building and reading the firmware information record.
#include "sim/fw/firmware_record.h"

#include <cstdio>
#include <cstring>

namespace sim {

namespace {
// The array holds nine chars with its terminator; only the first eight are copied and compared.
const char Signature[] = "$CN1368$";  // 8 characters, no terminator in the record

// "12" -> 12; false for anything but 1..3 digits up to 255.
bool parseByte(const std::string& s, uint8_t& out) {
  // At most three digits keeps v below 1000, so it cannot overflow before the 255 check; leading
  // zeros pass, "05" giving 5.
  if (s.empty() || s.size() > 3) return false;
  unsigned v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + unsigned(c - '0');
  }
  if (v > 255) return false;
  out = uint8_t(v);
  return true;
}

bool parseMajorMinor(const std::string& s, uint8_t& major, uint8_t& minor) {
  // Splits at the first dot: "2.05" gives 2 and 5, while "2.0.1" fails because "0.1" holds a
  // non-digit.
  size_t dot = s.find('.');
  return dot != std::string::npos && parseByte(s.substr(0, dot), major) &&
         parseByte(s.substr(dot + 1), minor);
}
}  // namespace

uint8_t byteSum(const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  uint8_t sum = 0;
  for (size_t i = 0; i < size; ++i) sum = uint8_t(sum + p[i]);
  return sum;
}

bool buildFirmwareRecord(const FirmwareSpec& desc, FirmwareRecord& r, std::string& error) {
  // Zeroing first pads the model name and reserved bytes with NUL and leaves checkSum at 0 while
  // the sum is taken at the end.
  std::memset(&r, 0, sizeof r);
  std::memcpy(r.signature, Signature, 8);
  r.version = 2;             // record format
  r.size = sizeof r;         // 64
  if (desc.model.size() > sizeof r.modelName) {
    error = "model name longer than 32 characters";
    return false;
  }
  std::memcpy(r.modelName, desc.model.data(), desc.model.size());

  // Version: a phase letter, major, '.', minor, an optional revision letter.
  const std::string& v = desc.version;
  size_t end = v.size();
  char revision = 0;
  // A trailing non-digit is the revision: "P2.05B" gives 'B' and end 5, so the substring after the
  // phase letter is "2.05"; "B" alone leaves end 0 and is refused.
  if (end > 0 && !(v[end - 1] >= '0' && v[end - 1] <= '9')) revision = v[--end];
  if (v.empty() || end < 1 || !parseMajorMinor(v.substr(1, end - 1), r.majorVersion, r.minorVersion)) {
    error = "version \"" + v + "\" is not like P2.05 or P2.05B";
    return false;
  }
  r.phaseCode = v[0];
  r.revision = revision;

  unsigned year = 0, month = 0, day = 0;
  char tail = 0;
  // The %c must stay unmatched: any trailing character raises the count to 4, so "2016/03/09x" is
  // refused.
  if (std::sscanf(desc.date.c_str(), "%u/%u/%u%c", &year, &month, &day, &tail) != 3 || year > 0xFFFF ||
      month < 1 || month > 12 || day < 1 || day > 31) {
    error = "date \"" + desc.date + "\" is not like 2016/03/09";
    return false;
  }
  r.year = uint16_t(year);
  r.month = uint8_t(month);
  r.day = uint8_t(day);
  std::memcpy(r.tag, "SIMBD", sizeof r.tag);  // free text

  if (!parseMajorMinor(desc.minVersion, r.minMajor, r.minMinor)) {
    error = "minimum version \"" + desc.minVersion + "\" is not like 2.00";
    return false;
  }
  // Set last, after every other field, because the sum covers all 64 bytes.
  r.checkSum = uint8_t(0x100 - byteSum(&r, sizeof r));
  return true;
}

bool recordValid(const FirmwareRecord& r) {
  return std::memcmp(r.signature, Signature, 8) == 0 && byteSum(&r, sizeof r) == 0;
}

std::string recordModel(const FirmwareRecord& r) {
  size_t n = 0;
  while (n < sizeof r.modelName && r.modelName[n] != 0) ++n;
  return std::string(r.modelName, n);
}

std::string recordVersion(const FirmwareRecord& r) {
  char s[16];
  // The minor always prints two digits, so a minor of 5 gives "P2.05" whether it was written "5"
  // or "05".
  if (r.revision == '0' || r.revision == 0)
    std::snprintf(s, sizeof s, "%c%u.%02u", r.phaseCode, r.majorVersion, r.minorVersion);
  else
    std::snprintf(s, sizeof s, "%c%u.%02u%c", r.phaseCode, r.majorVersion, r.minorVersion, r.revision);
  return s;
}

std::string recordDate(const FirmwareRecord& r) {
  char s[16];
  std::snprintf(s, sizeof s, "%u/%02u/%02u", unsigned(r.year), unsigned(r.month), unsigned(r.day));
  return s;
}

long findRecordSignature(const uint8_t* data, size_t size, size_t from) {
  // Stops where fewer than eight bytes remain, so a from past size - 8 yields -1; whether a whole
  // 64-byte record follows is left to the caller.
  for (size_t i = from; i + 8 <= size; ++i)
    if (std::memcmp(data + i, Signature, 8) == 0) return long(i);
  return -1;
}

}  // namespace sim
