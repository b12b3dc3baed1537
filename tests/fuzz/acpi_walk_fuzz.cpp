// The ACPI directory over arbitrary physical memory.
//
// Input: u8 options (bit 0: every "RSD PTR " on a 16-byte boundary of the
// ROM area gets the check sum that makes its first 20 bytes sum to 0), then
// up to 16 regions, each u32 address, u16 length and that many bytes, placed
// on a board without tables of its own. The directory is held against the
// memory it was read from: the root pointer that a plain scan finds, every
// entry's length from its header, every entry listed by a table met before
// it, lookups and loads that return what memory holds.
#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "acpi/acpi_tables.h"
#include "fuzz_bench.h"
#include "fuzz_input.h"

namespace {

const uint32_t RomStart = 0xE0000;  // the root pointer lies in E0000h-FFFFFh
const uint32_t RomEnd = 0x100000;
const size_t MaxRegions = 16;
const uint32_t MaxTable = 0xFFFF;  // longest table the directory reads
const size_t HeaderSize = 36;      // a table header, and the RSDT's entries offset

struct Entry {
  uint32_t address;
  uint32_t length;
};

bool matches(sim::Board& b, uint32_t at, const char* text, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (b.read8(uint32_t(at + i)) != uint8_t(text[i])) return false;
  return true;
}

void sealRootPointers(sim::Board& b) {
  for (uint32_t at = RomStart; at < RomEnd; at += 16) {
    if (!matches(b, at, "RSD PTR ", 8)) continue;
    uint8_t sum = 0;
    for (uint32_t i = 0; i < 20; ++i) sum = uint8_t(sum + (i == 8 ? 0 : b.read8(at + i)));
    uint8_t fix = uint8_t(0 - sum);
    b.placeBytes(at + 8, &fix, 1);
  }
}

// The first slot with the signature whose first 20 bytes sum to 0.
long rootPointer(sim::Board& b) {
  for (uint32_t at = RomStart; at < RomEnd; at += 16) {
    if (!matches(b, at, "RSD PTR ", 8)) continue;
    uint8_t sum = 0;
    for (uint32_t i = 0; i < 20; ++i) sum = uint8_t(sum + b.read8(at + i));
    if (sum == 0) return long(at);
  }
  return -1;
}

// What a table of the walk lists: an RSDT its nonzero entries, a FADT its
// FACS and DSDT; other tables, and tables too long to read, nothing.
std::vector<uint32_t> listed(sim::Board& b, uint32_t at) {
  std::vector<uint32_t> out;
  uint32_t length = b.read32(at + 4);
  if (length > MaxTable) return out;
  if (matches(b, at, "RSDT", 4)) {
    for (uint32_t k = 0; length >= HeaderSize && k < (length - HeaderSize) / 4; ++k) {
      uint32_t a = b.read32(uint32_t(at + HeaderSize + 4 * k));
      if (a != 0) out.push_back(a);
    }
  } else if (matches(b, at, "FACP", 4) && length >= 44) {  // 44: through the DSDT address
    out.push_back(b.read32(at + 36));
    out.push_back(b.read32(at + 40));
  }
  return out;
}

void checkLookup(AcpiTables& tables, const std::vector<Entry>& dir, sim::Board& b,
                 const char* sig) {
  const Entry* first = nullptr;
  for (const Entry& e : dir) {
    if (matches(b, e.address, sig, 4)) {
      first = &e;
      break;
    }
  }
  uint32_t address = 0x5A5A5A5A, length = 0x5A5A5A5A;  // a miss leaves these alone
  FUZZ_CHECK(tables.findTable(sig, address, length) == (first != nullptr));
  if (first) {
    FUZZ_CHECK(address == first->address && length == first->length);
  } else {
    FUZZ_CHECK(address == 0x5A5A5A5A && length == 0x5A5A5A5A);
  }

  uint8_t* before = tables.tableBuffer;
  uint32_t loadedLength = 0;
  uint8_t* loaded = tables.loadTable(sig, &loadedLength);
  if (!first || first->length > MaxTable) {
    FUZZ_CHECK(loaded == nullptr && tables.tableBuffer == before);
    return;
  }
  FUZZ_CHECK(loaded != nullptr && loaded == tables.tableBuffer);
  FUZZ_CHECK(loadedLength == first->length);
  for (uint32_t i = 0; i < loadedLength; ++i) FUZZ_CHECK(loaded[i] == b.read8(first->address + i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  uint8_t options = in.u8();
  static fuzz::SharedBoard bench(fuzz::leanSpec(), true);
  bench.reset();
  sim::Board& b = bench.board();
  for (size_t r = 0; r < MaxRegions && !in.empty(); ++r) {
    uint32_t address = in.u32();
    std::vector<uint8_t> bytes = in.bytes(in.u16());
    if (!bytes.empty()) b.placeBytes(address, bytes);
  }
  if (options & 1) sealRootPointers(b);

  AcpiTables tables;
  std::vector<Entry> dir;
  for (int16_t i = 0; i < tables.entries->count(); ++i) {
    const AcpiTableEntry* e = static_cast<const AcpiTableEntry*>(tables.entries->at(i));
    FUZZ_CHECK(e != nullptr);
    dir.push_back({e->address, e->length});
  }
  FUZZ_CHECK(dir.size() <= size_t(AcpiTables::MaxEntries));
  FUZZ_CHECK(tables.tableBuffer == nullptr);

  long rsdp = rootPointer(b);
  FUZZ_CHECK(tables.found == (rsdp >= 0 ? 1 : 0));
  if (rsdp < 0) {
    FUZZ_CHECK(dir.empty());
    return 0;
  }
  uint32_t at = uint32_t(rsdp);
  FUZZ_CHECK(dir.size() >= 2);
  FUZZ_CHECK(dir[0].address == at);
  FUZZ_CHECK(dir[0].length == (b.read8(at + 15) == 0 ? 20 : b.read32(at + 20)));
  FUZZ_CHECK(dir[1].address == b.read32(at + 16));
  for (size_t i = 1; i < dir.size(); ++i) FUZZ_CHECK(dir[i].length == b.read32(dir[i].address + 4));

  // Every entry behind the RSDT's was listed by a table met before it; and
  // with at most one RSDT and one FADT met (a sound set) and room left,
  // everything they list is in the directory.
  const size_t Checked = 512;  // the check is quadratic: long directories are left out
  if (dir.size() <= Checked) {
    std::multiset<uint32_t> offered;
    std::set<uint32_t> walked;
    for (size_t k = 1; k < dir.size(); ++k) {
      if (k >= 2) {
        auto it = offered.find(dir[k].address);
        FUZZ_CHECK(it != offered.end());
        offered.erase(it);
      }
      if (walked.insert(dir[k].address).second) {
        for (uint32_t a : listed(b, dir[k].address)) offered.insert(a);
      }
    }
    size_t tablesMet = 0;
    for (uint32_t a : walked) tablesMet += matches(b, a, "RSDT", 4) || matches(b, a, "FACP", 4);
    if (tablesMet <= 2 && dir.size() < size_t(AcpiTables::MaxEntries)) FUZZ_CHECK(offered.empty());
  }

  for (const char* sig : {"FACP", "RSDT", "DSDT"}) checkLookup(tables, dir, b, sig);
  uint32_t unused = 0;
  FUZZ_CHECK(!tables.findTable("FAC", unused, unused) &&
             !tables.findTable("FACPX", unused, unused));
  return 0;
}
