// Firmware information records built from the fields a person writes
// (model, version such as P2.05 or P2.05B, date, minimum version), and
// the one-line description the tools print for a record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "firmware/bios_info_record.h"

namespace pack {

struct RecordFields {
  std::string model;       // 1 to 32 printable characters
  std::string version;     // phase letter, major, ".", minor of two or three digits, optional revision letter
  std::string date;        // year/month/day, e.g. 2016/03/09
  std::string minVersion;  // major "." minor, e.g. 2.00
};

// Fills every field and seals the sum. False with a reason for a field that
// does not parse or does not fit its byte.
bool buildRecord(const RecordFields& fields, BiosInfoRecord& record, std::string& error);

// model "...", version P2.05, date 2016/03/09, min version 2.00
std::string describeRecord(const BiosInfoRecord& record);

// Up to count bytes, to the first NUL, in double quotes; a byte outside
// printable ASCII, a quote or a backslash as \xNN.
std::string quoted(const char* bytes, size_t count);

// text for the text output: a byte outside printable ASCII (below 20h, 7Fh
// and up, as a record's fields or a file's name may hold) as \xNN, so that
// what is printed is what the JSON output names.
std::string printable(const std::string& text);

// A byte count or offset: decimal, or hexadecimal after 0x, optionally
// followed by K, M or G (times 1024, 1024 * 1024, 1024 * 1024 * 1024).
bool parseCount(const std::string& text, uint64_t& value);

}  // namespace pack
