#include "record_fields.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "firmware/record_text.h"

namespace pack {
namespace {

bool allDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Digits that make a number of at most max.
bool parseNumber(const std::string& s, unsigned max, unsigned& value) {
  if (!allDigits(s) || s.size() > 5) return false;
  value = static_cast<unsigned>(std::stoul(s));
  return value <= max;
}

// major.minor with a minor of two or three digits: 2.05, 12.40, 3.100.
bool parseMajorMinor(const std::string& s, uint8_t& major, uint8_t& minor) {
  size_t dot = s.find('.');
  if (dot == std::string::npos) return false;
  std::string minorText = s.substr(dot + 1);
  unsigned a, b;
  if (minorText.size() < 2 || !parseNumber(s.substr(0, dot), 255, a) || !parseNumber(minorText, 255, b))
    return false;
  major = static_cast<uint8_t>(a);
  minor = static_cast<uint8_t>(b);
  return true;
}

}  // namespace

std::string quoted(const char* bytes, size_t count) {
  std::string out = "\"";
  for (size_t i = 0; i < count && bytes[i] != '\0'; ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02X", c);
      out += esc;
    }
  }
  return out + "\"";
}

std::string printable(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02X", c);
      out += esc;
    }
  }
  return out;
}

bool buildRecord(const RecordFields& fields, BiosInfoRecord& record, std::string& error) {
  std::memset(&record, 0, sizeof record);
  std::memcpy(record.Signature, BiosInfoSignature, sizeof record.Signature);
  record.Version = 2;   // record format
  record.Size = sizeof record;

  if (fields.model.empty() || fields.model.size() > sizeof record.ModelName) {
    error = "model \"" + fields.model + "\": 1 to 32 characters";
    return false;
  }
  for (char c : fields.model) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) {
      error = "model \"" + fields.model + "\": printable ASCII characters only";
      return false;
    }
  }
  std::memcpy(record.ModelName, fields.model.data(), fields.model.size());

  const std::string& v = fields.version;
  bool versionOk = v.size() >= 5 && std::isalpha(static_cast<unsigned char>(v[0]));
  std::string number = versionOk ? v.substr(1) : "";
  char revision = '\0';
  if (versionOk && std::isalpha(static_cast<unsigned char>(number.back()))) {
    revision = number.back();
    number.pop_back();
  }
  if (!versionOk || !parseMajorMinor(number, record.MajorVersion, record.MinorVersion)) {
    error = "version \"" + v + "\": a phase letter, major, '.', a minor of two or three digits "
            "and an optional revision letter, such as P2.05 or P2.05B";
    return false;
  }
  record.PhaseCode = v[0];
  record.Revison = revision;

  unsigned year, month, day;
  const std::string& d = fields.date;
  if (d.size() != 10 || d[4] != '/' || d[7] != '/' || !parseNumber(d.substr(0, 4), 9999, year) ||
      !parseNumber(d.substr(5, 2), 12, month) || month == 0 || !parseNumber(d.substr(8, 2), 31, day) ||
      day == 0) {
    error = "date \"" + d + "\": year/month/day such as 2016/03/09";
    return false;
  }
  record.Year = static_cast<uint16_t>(year);
  record.Month = static_cast<uint8_t>(month);
  record.Day = static_cast<uint8_t>(day);

  if (!parseMajorMinor(fields.minVersion, record.MinMajor, record.MinMinor)) {
    error = "min version \"" + fields.minVersion + "\": major '.' minor such as 2.00";
    return false;
  }
  sealBiosInfoRecord(&record);
  return true;
}

std::string describeRecord(const BiosInfoRecord& record) {
  String version = recordVersionText(record);
  String date = recordDateText(record);
  char minVersion[16];
  std::snprintf(minVersion, sizeof minVersion, "%u.%02u", record.MinMajor, record.MinMinor);
  return "model " + quoted(record.ModelName, sizeof record.ModelName) + ", version " +
         version.text() + ", date " + date.text() + ", min version " + minVersion;
}

bool parseCount(const std::string& text, uint64_t& value) {
  std::string s = text;
  uint64_t unit = 1;
  if (!s.empty() && (s.back() == 'K' || s.back() == 'k')) unit = 1024, s.pop_back();
  else if (!s.empty() && (s.back() == 'M' || s.back() == 'm')) unit = 1024 * 1024, s.pop_back();
  else if (!s.empty() && (s.back() == 'G' || s.back() == 'g')) unit = 1024 * 1024 * 1024, s.pop_back();
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) base = 16, s = s.substr(2);
  if (s.empty() || s.size() > 12) return false;
  for (char c : s)
    if (!(base == 16 ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c))))
      return false;
  uint64_t count = std::stoull(s, nullptr, base);
  if (count > UINT64_MAX / unit) return false;  // twelve hex digits of megabytes pass 2^64
  value = count * unit;
  return true;
}

}  // namespace pack
