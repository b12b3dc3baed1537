// HWCHECK.EXE: builds the HwAccess object as the program does at start and
// exercises it on the machine it runs on: flat memory above 1 MB and at the
// top of the 4 GB space, the search, both configuration mechanisms, the
// device search, the refresh wait and, on AMD family 10h, NB_CFG. The board
// that pcsim runs it on holds the bytes and devices named below. One line
// per check on the standard output; exit code 0 only when all held.
#include "cstd.h"
#include "hw/hw_access.h"
#include "platform/platform.h"
#include "tests/support/dos/check_group.h"

namespace {

const uint32_t High = 0x100000;         // 11 22 33 44 .. , "$PENNARO" at +253
const uint32_t Top = 0xFFFFFFF0;        // F0 F1 .. FF
const uint16_t SataPacked = 0x00FA;     // bus 0, device 1Fh, function 2
const uint32_t SataId = 0x27C18086;     // device 27C1h, vendor 8086h
const uint32_t NbCfg = 0xC001001F;      // AMD northbridge configuration
const uint32_t EnableCf8ExtCfg = 1u << 14;  // its bit 46 in the high half

bool amdFamily10h(HwAccess& hw) {
  CpuRegisters r = {0, 0, 0, 0};
  hw.cpuid(r);
  bool amd = r.ebx == 0x68747541 && r.edx == 0x69746E65 && r.ecx == 0x444D4163;  // "AuthenticAMD"
  r = CpuRegisters{1, 0, 0, 0};
  hw.cpuid(r);
  uint32_t family = ((r.eax >> 8) & 0xF) + ((r.eax >> 20) & 0xFF);  // base + extended family
  return amd && family == 0x10;
}

}  // namespace

int main(int, char**) {
  selftest::Group g("hwcheck");
  HwAccess* hw = new (std::nothrow) HwAccess;
  if (!hw) return 1;
  hwAccessSlot = hw;
  g.checkLine(hw->state == FlatMemoryState::Open, "real mode: big real mode set up", 0);
  if (hw->state != FlatMemoryState::Open) return 1;

  g.checkLine(hw->readMem32(High) == 0x44332211 && hw->readMem16(High + 1) == 0x3322, "read above 1 MB",
            hw->readMem32(High));
  uint8_t top[16];
  hw->readMemBlock(Top, top, sizeof top);
  g.checkLine(hw->readMem32(Top) == 0xF3F2F1F0 && top[15] == 0xFF, "read at FFFFFFF0h", hw->readMem32(Top));
  uint32_t at = hw->searchMemFirst(High, 0x400, "$PENNARO");
  g.checkLine(at == High + 253, "search across a chunk boundary", at);
  at = hw->searchMemNth(0xE0000, 0x20000, 0, "$CN1368$", 8);
  g.checkLine(at != HwAccess::NotFound, "firmware record found", at);

  g.checkLine(hw->mmConfigFound == 1 && hw->readMmConfig32(0, 0, 0, 0) == hw->readConfig32(0, 0, 0, 0),
            "window discovered", hw->mmConfigBase);
  g.checkLine(hw->readConfig8(0, 0x1F, 0, 0x0E) == 0x80, "header type byte at CFEh", hw->readConfig8(0, 0x1F, 0, 0x0E));
  uint16_t found = hw->findDeviceById(SataId);
  g.checkLine(found == SataPacked && hw->findDeviceByClass(0x0106FF) == SataPacked, "device search", found);
  hw->writeConfig32(0, 0, 0, 0x40, 0x44332211);
  hw->writeMmConfig8(0, 0, 0, 0x41, 0x5A);
  g.checkLine(hw->readConfig32(0, 0, 0, 0x40) == 0x44335A11, "window byte write keeps neighbours",
            hw->readConfig32(0, 0, 0, 0x40));
  g.checkLine(hw->waitRefreshToggles(4), "refresh wait", 4);

  if (amdFamily10h(*hw)) {
    CpuRegisters r = {0, 0, NbCfg, 0};
    hw->readMsr(r);
    g.checkLine((r.edx & EnableCf8ExtCfg) != 0 && r.ecx == NbCfg, "NB_CFG bit 46 set", r.edx);
  }
  return g.conclude() ? 0 : 1;
}
