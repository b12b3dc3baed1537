#include "record_list.h"

#include <cstdio>
#include <cstring>

#include "record_fields.h"
#include "shipped_reader.h"
#include "tools/common/input_file.h"
#include "verify.h"

namespace pack {
namespace {

std::string addressOf(uint32_t base, size_t at) {
  char address[16];
  std::snprintf(address, sizeof address, "%08lXh", static_cast<unsigned long>(base + at));
  return address;
}

// The Place_Offset record of a shipped file, with the checks on it. False
// when one of them fails.
bool listPlaceOffset(const ShippedFacts& facts, uint32_t base, std::ostream& out) {
  Verdict verdict = judgeShippedFile(facts, "", BoardRecord());
  if (facts.placeOffset) {
    const PlaceOffset& p = facts.placeOffsetRecord;
    char value[16];
    std::snprintf(value, sizeof value, "%08Xh", placeOffsetValue(p));
    out << addressOf(base, facts.placeOffset->at) << "  Place_Offset  Value " << placeOffsetValue(p) << " (" << value
        << "), ImageName " << quoted(p.ImageName, sizeof p.ImageName) << "\n";
  }
  bool ok = true;
  for (const Check& c : verdict.checks) {
    std::string id = c.id;
    if (id != "placeOffset" && id != "value" && id != "imageName") continue;
    out << "           " << (c.ok ? "ok    " : "FAIL  ") << c.label << ": " << printable(c.detail) << "\n";
    ok = ok && c.ok;
  }
  return ok;
}

}  // namespace

int listRecords(const std::string& path, uint32_t base, std::ostream& out, std::ostream& err) {
  tool::Bytes bytes;
  std::string error;
  if (!tool::readInput(path, bytes, error)) {
    err << "pennaro-pack list: " << error << "\n";
    return 1;
  }
  // A program file: the signatures inside its load image are the marker
  // texts the program compares with, part of its code and data.
  MzFacts mz = readMzHeader(bytes);
  const bool program = mz.isMz && mz.problem.empty();
  const size_t loadEnd = program ? mz.loadEnd : 0;
  ShippedFacts facts;
  bool placeOffsetListed = true, checksHold = true;
  if (program) {
    out << addressOf(base, 0) << "  MZ executable of " << loadEnd << " bytes (header " << mz.headerBytes
        << ", load image " << loadEnd - mz.headerBytes << ")\n";
    facts = readShippedFile(bytes);
    placeOffsetListed = false;
  }
  int found = 0, valid = 0, markers = 0;
  // Every offset is a candidate, as in the firmware's own search; a record
  // cut off by the end of the file is named but not read.
  for (size_t at = 0; at + sizeof BiosInfoSignature <= bytes.size(); ++at) {
    if (!hasBiosInfoSignature(&bytes[at])) continue;
    if (at < loadEnd) {
      ++markers;
      out << addressOf(base, at) << "  in the program's load image: its marker text, not a record\n";
      continue;
    }
    if (!placeOffsetListed && (!facts.placeOffset || facts.placeOffset->at <= at)) {
      checksHold = listPlaceOffset(facts, base, out);
      placeOffsetListed = true;
    }
    ++found;
    if (at + sizeof(BiosInfoRecord) > bytes.size()) {
      out << addressOf(base, at) << "  cut off by the end of the file\n";
      continue;
    }
    BiosInfoRecord record;
    std::memcpy(&record, &bytes[at], sizeof record);
    bool ok = isValidBiosInfoRecord(&record);
    valid += ok;
    out << addressOf(base, at) << "  sum " << (ok ? "valid  " : "INVALID") << "  " << printable(describeRecord(record))
        << "\n";
  }
  if (!placeOffsetListed) checksHold = listPlaceOffset(facts, base, out);
  out << found << " record(s), " << valid << " with a valid sum, in " << printable(path);
  if (program) out << " (behind the program's load image, which holds " << markers << " marker text(s))";
  out << "\n";
  return checksHold ? 0 : 1;  // a FAIL line is a failed check, as in verify
}

}  // namespace pack
