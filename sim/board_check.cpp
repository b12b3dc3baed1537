/*
 * Checks a board description before any board is built from it, stopping at the first problem and
 * writing one line that names the key. Each generated or raw stretch of memory becomes a Span once
 * its own values pass their range checks. All spans are then compared pairwise for overlap,
 * letting two raw regions share bytes they agree on. Afterwards each PCI bus, device and function
 * triple must be unique, and the nvram file must load. The range checks mirror the ones
 * Board::build throws on, so a description that passes constructs without an exception.
 */
#include "sim/board_check.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <tuple>
#include <vector>

#include "sim/fw/acpi_tables.h"
#include "sim/hw/memory.h"
#include "sim/hw/pci_function.h"
#include "sim/fw/variables.h"

namespace sim {
namespace {

// Ends are kept in 64 bits so that an address plus a length past FFFFFFFFh can be compared against
// this instead of wrapping.
const uint64_t FourGigabytes = 0x100000000ull;
// The configuration window starts on a bus boundary (1 MB of configuration
// space per bus; chipsets align it to its size, 1 to 256 buses), above the
// RAM and at most at FE000000h: the APICs and the firmware's flash lie
// above.
const uint32_t WindowAlign = 0x100000;
const uint32_t HighestWindow = 0xFE000000;
const uint32_t RsdpV1Bytes = 20, RsdpV2Bytes = 36;
const uint32_t FacsAlign = 64;  // the FACS, 100h behind the tables' start

// A stretch of physical memory the board fills: [begin, end), and for a raw
// region its bytes.
struct Span {
  // The name used in the overlap message, as a key of the board file.
  std::string what;
  uint64_t begin, end;
  // Set only for raw regions, whose bytes agree() compares; generated spans leave it null.
  const std::vector<uint8_t>* bytes = nullptr;
};

// Two raw regions may overlap where they hold the same bytes: a capture
// keeps the ROM area and the ACPI root pointer in it each by itself.
bool agree(const Span& a, const Span& b) {
  // A generated span never agrees with anything, so any overlap involving one is reported.
  if (!a.bytes || !b.bytes) return false;
  // Walks the intersection, indexing each region from its own start: a region at E0000h of 20000h
  // bytes and one at F0000h of 16 bytes compare a's bytes 10000h..1000Fh with b's bytes 0..15.
  for (uint64_t at = std::max(a.begin, b.begin); at < std::min(a.end, b.end); ++at)
    if ((*a.bytes)[at - a.begin] != (*b.bytes)[at - b.begin]) return false;
  return true;
}

std::string hex(uint64_t v) {
  char s[24];
  // Uppercase hex with an h suffix, as the messages use: E0000 prints as "E0000h".
  std::snprintf(s, sizeof s, "%llXh", static_cast<unsigned long long>(v));
  return s;
}

// The range is shown inclusive, so end is printed minus one.
std::string where(const Span& s) { return s.what + " (" + hex(s.begin) + ".." + hex(s.end - 1) + ")"; }

// Lets each check end in a single return that sets the message.
bool fail(std::string& error, const std::string& message) {
  error = message;
  return false;
}

}  // namespace

bool checkBoardSpec(const BoardSpec& d, std::string& error) {
  std::vector<Span> spans;
  if (d.firmware) {
    const FirmwareSpec& f = *d.firmware;
    // The whole record must fit before the end of the ROM area, the same bound Board::build
    // enforces.
    if (f.recordAddress < RomBase || f.recordAddress > RomBase + RomSize - sizeof(FirmwareRecord))
      return fail(error, "firmware.record_address " + hex(f.recordAddress) + " must lie in E0000h..FFFC0h");
    FirmwareRecord record;
    std::string why;
    // The record is built only so that a text that does not parse fails here; the result is
    // discarded.
    if (!buildFirmwareRecord(f, record, why)) return fail(error, "firmware: " + why);
    spans.push_back({"the firmware record (firmware.record_address)", f.recordAddress,
                     uint64_t(f.recordAddress) + sizeof record});
  }
  if (d.acpi) {
    const AcpiSpec& a = *d.acpi;
    if (a.rsdpRevision != 0 && a.rsdpRevision != 2)
      return fail(error, "acpi.rsdp_revision " + std::to_string(a.rsdpRevision) + " must be 0 (ACPI 1.0) or 2");
    // The span covers 20 bytes for revision 0 and 36 for revision 2.
    uint32_t rsdpBytes = a.rsdpRevision ? RsdpV2Bytes : RsdpV1Bytes;
    // The upper bound allows 36 bytes whatever the revision, as Board::build does.
    if (a.rsdpAddress % 16 || a.rsdpAddress < RomBase || a.rsdpAddress > RomBase + RomSize - RsdpV2Bytes)
      return fail(error, "acpi.rsdp_address " + hex(a.rsdpAddress) +
                             " must lie on a 16-byte boundary in E0000h..FFFDCh, where the program searches");
    if (a.tablesAddress % FacsAlign)
      return fail(error, "acpi.tables_address " + hex(a.tablesAddress) +
                             " must be a multiple of 64 (the FACS behind the tables needs 64-byte alignment)");
    AcpiLayout l = acpiLayout(a);
    // The tables run from tablesAddress to the end of the DSDT, measured as the DSDT's offset from
    // the RSDT plus the DSDT's size.
    uint64_t end = uint64_t(a.tablesAddress) + uint32_t(l.dsdt - l.rsdt) + makeDsdt().size();  // the DSDT is last
    if (end > FourGigabytes) return fail(error, "acpi.tables_address " + hex(a.tablesAddress) + ": the tables pass 4 GB");
    spans.push_back({"the ACPI root pointer (acpi.rsdp_address)", a.rsdpAddress, uint64_t(a.rsdpAddress) + rsdpBytes});
    spans.push_back({"the ACPI tables (acpi.tables_address)", a.tablesAddress, end});
  }
  for (size_t i = 0; i < d.memory.size(); ++i) {
    const RawRegion& r = d.memory[i];
    std::string name = "[[memory]] " + std::to_string(i + 1);
    // Computed in 64 bits, so a region ending past 4 GB is caught instead of wrapping to a low
    // address.
    uint64_t end = uint64_t(r.address) + r.bytes.size();
    if (end > FourGigabytes)
      return fail(error, name + ": " + std::to_string(r.bytes.size()) + " bytes at " + hex(r.address) + " pass 4 GB");
    spans.push_back({name, r.address, end, &r.bytes});
  }
  if (d.ecamBase) {
    uint32_t base = *d.ecamBase;
    // RAM is taken to end where extended memory ends, counted from ExtendedBase.
    uint64_t ramEnd = uint64_t(ExtendedBase) + d.extendedMemory;
    // E0000000h passes as a multiple of 100000h; E0080000h fails the alignment test.
    if (base % WindowAlign || base < ramEnd || base > HighestWindow)
      return fail(error, "pci.ecam_base " + hex(base) +
                             " is not a base a chipset gives the configuration window: a multiple of 1 MB "
                             "above the RAM (which ends at " + hex(ramEnd) + "), at most FE000000h");
    // The window is clipped at 4 GB so that its span stays inside the 32-bit address space.
    spans.push_back({"the configuration window (pci.ecam_base)", base, std::min<uint64_t>(uint64_t(base) + EcamSize, FourGigabytes)});
  }
  // Every pair is compared once, j before i; half-open ranges that merely touch do not overlap.
  // The later span is named first in the message.
  for (size_t i = 0; i < spans.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (spans[i].begin < spans[j].end && spans[j].begin < spans[i].end && !agree(spans[i], spans[j]))
        return fail(error, where(spans[i]) + " overlaps " + where(spans[j]) +
                               (spans[i].bytes && spans[j].bytes ? " with other bytes" : ""));

  // Duplicate triples are rejected here; Board::build adds the family 10h northbridge functions
  // only where none is given, so those never collide.
  std::set<std::tuple<int, int, int>> functions;
  for (const PciDeviceSpec& p : d.pciDevices) {
    if (!functions.insert({p.bus, p.device, p.function}).second) {
      char name[64];
      std::snprintf(name, sizeof name, "bus %u device %02Xh function %u", p.bus, p.device, p.function);
      return fail(error, std::string("pci.device: ") + name + " is given twice");
    }
  }
  if (!d.nvramFile.empty()) {
    // The nvram file is loaded only to see that it parses; the state is dropped.
    NvramState state;
    std::string why;
    if (!loadNvram(d.nvramFile, state, why)) return fail(error, "nvram.file: " + why);
  }
  return true;
}

}  // namespace sim
