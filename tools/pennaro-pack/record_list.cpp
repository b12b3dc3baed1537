#include "record_list.h"

#include <cstdio>
#include <cstring>

#include "record_fields.h"
#include "tools/common/input_file.h"

namespace pack {

int listRecords(const std::string& path, uint32_t base, std::ostream& out, std::ostream& err) {
  tool::Bytes bytes;
  std::string error;
  if (!tool::readInput(path, bytes, error)) {
    err << "pennaro-pack list: " << error << "\n";
    return 1;
  }
  int found = 0, valid = 0;
  // Every offset is a candidate, as in the firmware's own search; a record
  // cut off by the end of the file is named but not read.
  for (size_t at = 0; at + sizeof BiosInfoSignature <= bytes.size(); ++at) {
    if (!hasBiosInfoSignature(&bytes[at])) continue;
    ++found;
    char address[16];
    std::snprintf(address, sizeof address, "%08lXh", static_cast<unsigned long>(base + at));
    if (at + sizeof(BiosInfoRecord) > bytes.size()) {
      out << address << "  cut off by the end of the file\n";
      continue;
    }
    BiosInfoRecord record;
    std::memcpy(&record, &bytes[at], sizeof record);
    bool ok = isValidBiosInfoRecord(&record);
    valid += ok;
    out << address << "  sum " << (ok ? "valid  " : "INVALID") << "  " << describeRecord(record) << "\n";
  }
  out << found << " record(s), " << valid << " with a valid sum, in " << path << "\n";
  return 0;
}

}  // namespace pack
