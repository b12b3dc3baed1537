// QEMUHW.EXE pc|q35: builds the HwAccess object as the update program does
// at its start and checks it against what QEMU and SeaBIOS give that
// machine: flat memory above 1 MB and at the top of the 4 GB space, the A20
// gate (also after DOS file reads, which MOVEREAD.EXE routes through the
// BIOS block move), PCI configuration through CF8h with QEMU's host and ISA
// bridges, the memory-mapped window's discovery, the refresh wait, the ACPI
// root pointer SeaBIOS wrote and the FADT's SMI command port, and the
// firmware record that ROMPLANT.EXE placed. One line per check on the
// standard output; exit code 0 only when all held, 2 for a bad argument.
#include "acpi/acpi_tables.h"
#include "cstd.h"
#include "firmware/bios_info.h"
#include "hw/hw_access.h"
#include "nvvar/smi_variables.h"
#include "platform/platform.h"
#include "tests/support/dos/check_group.h"
#include "text/say.h"

namespace {

struct Machine {
  const char* name;
  uint32_t hostBridge;      // device ID << 16 | vendor ID at 0:0.0
  uint32_t isaBridge;       // the same for the ISA (LPC) bridge
  uint16_t isaPacked;       // where it sits: bus << 8 | device << 3 | function
  uint16_t windowRegister;  // the host bridge's window base register, 0: none
};
const Machine Machines[] = {
    {"pc", 0x12378086, 0x70008086, 0x0008, 0},     // i440FX; PIIX3 at 0:1.0; no window
    {"q35", 0x29C08086, 0x29188086, 0x00F8, 0x60},  // Q35 MCH, PCIEXBAR at 60h; ICH9 LPC at 0:1Fh.0
};

const uint32_t HostBridgeClass = 0x060000;   // class code: bridge, host
const uint8_t MultiFunction = 0x80;          // header type bit 7
const uint32_t WindowEnable = 0x00000001;    // PCIEXBAR bit 0
const uint32_t WindowBaseMask = 0xF0000000;  // PCIEXBAR base, for a 256-bus window
const uint16_t FastGate = 0x92;              // system control port A: bit 1 A20, bit 0 reset
const uint8_t FastGateA20 = 0x02;
const uint8_t FastGateReset = 0x01;
const uint32_t A20Low = 0x0005F0;            // free bytes of the DOS data area below 1 MB
const uint32_t A20High = A20Low + 0x100000;  // the same address with A20 (bit 20) set
const uint32_t Scratch = 0x180000;           // extended memory no DOS without a memory manager uses
const uint32_t Top = 0xFFFFFFF0;             // the reset vector at the top of 4 GB
const uint32_t ResetCopy = 0xFFFF0;          // and its copy in the F-segment's shadow RAM
const uint16_t SmiCommandPort = 0x00B2;      // QEMU's FADT: SMI_CMD
const uint8_t FarJump = 0xEA;                // the reset vector's JMP FAR


unsigned long ul(uint32_t v) { return v; }

// A20 on: a write above 1 MB does not reach the same address below it.
bool a20On(HwAccess& hw) {
  uint8_t low = hw.readMem8(A20Low);
  hw.writeMem8(A20High, static_cast<uint8_t>(~low));
  bool on = hw.readMem8(A20Low) == low;
  hw.writeMem8(A20High, low);
  return on;
}

// Reads the program's own file through DOS: what a run does between the
// start and the ACPI walk.
uint32_t readOwnFile(const char* path) {
  plat::File* f = plat::openRead(path);
  if (f == nullptr) return 0;
  static uint8_t buffer[4096];
  uint32_t total = 0, n;
  while ((n = plat::read(f, buffer, sizeof buffer)) > 0) total += n;
  plat::close(f);
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  selftest::Group g("qemuhw");
  const Machine* m = nullptr;
  for (const Machine& candidate : Machines)
    if (argc == 2 && strcmp(argv[1], candidate.name) == 0) m = &candidate;
  if (m == nullptr) {
    plat::stdoutLine("Usage: QEMUHW pc|q35");
    return 2;
  }
  uint8_t fastGate = plat::inb(FastGate);  // as SeaBIOS left it
  HwAccess* hw = new (std::nothrow) HwAccess;
  if (!hw) return 1;
  hwAccessSlot = hw;

  // The gate both ways: off through the fast gate, on again the program's
  // way, through the keyboard controller.
  g.checkLine(a20On(*hw), "A20 on (port 92h at the start in the value)", fastGate);
  hw->outPort8(FastGate, static_cast<uint8_t>(fastGate & ~(FastGateA20 | FastGateReset)));
  g.checkLine(!a20On(*hw), "A20 off through port 92h", hw->inPort8(FastGate));
  g.checkLine(hw->enableA20() && a20On(*hw), "A20 on again through the keyboard controller", hw->inPort8(FastGate));
  // The fast gate back as SeaBIOS left it. SeaBIOS's calls that switch to
  // protected mode (the block move; on q35 each AHCI disk call) save and
  // restore only this gate, and QEMU's A20 line follows the gate written
  // last where a chipset ORs the two: with it clear, the next DOS file call
  // would close the A20 just opened through the controller.
  hw->outPort8(FastGate, static_cast<uint8_t>(fastGate & ~FastGateReset));
  for (uint32_t i = 0; i < 256; i += 4) hw->writeMem32(Scratch + i, 0x01010101u * i + 0x00030201u);
  hw->writeMem16(Scratch + 0x81, 0xBEEF);
  hw->writeMem8(Scratch + 0xFF, 0x5A);
  uint8_t block[256];
  hw->readMemBlock(Scratch, block, sizeof block);
  g.checkLine(hw->readMem32(Scratch + 4) == 0x04040404u + 0x00030201u && hw->readMem16(Scratch + 0x81) == 0xBEEF &&
                  block[0x80] == 0x81 && block[0x81] == 0xEF && block[0x82] == 0xBE && block[0xFF] == 0x5A,
              "write and read above 1 MB", hw->readMem32(Scratch + 0x80));
  uint8_t top[16], copy[16];
  hw->readMemBlock(Top, top, sizeof top);
  hw->readMemBlock(ResetCopy, copy, sizeof copy);
  // The shadow copy's last byte is SeaBIOS's checksum of the F-segment, set
  // after its start; the 15 before it are the reset vector, date and model.
  g.checkLine(top[0] == FarJump && memcmp(top, copy, sizeof top - 1) == 0, "read at FFFFFFF0h: the reset vector",
              hw->readMem32(Top));

  uint32_t id = hw->readConfig32(0, 0, 0, 0);
  g.checkLine(id == m->hostBridge && hw->readConfig32(0, 0, 0, 8) >> 8 == HostBridgeClass,
              "host bridge through CF8h", id);
  uint16_t found = hw->findDeviceById(m->isaBridge);
  g.checkLine(found == m->isaPacked && (hw->readConfig8(found, 0x0E) & MultiFunction) != 0,
              "ISA bridge found, multi-function (header type at CFEh)", found);
  if (m->windowRegister != 0) {
    uint32_t bar = hw->readConfig32(0, 0, 0, m->windowRegister);
    uint32_t base = bar & WindowBaseMask;
    g.checkLine((bar & WindowEnable) != 0 && hw->readMem32(base) == id, "window at the base the chipset names", bar);
    // The discovery tries B2000000h and up; SeaBIOS puts the window at
    // B0000000h, so the program does not find it and stays with CF8h.
    g.checkLine(hw->mmConfigFound == (base > 0xB0000000u ? 1 : 0), "window discovery as the candidates allow",
                hw->mmConfigBase);
  } else {
    g.checkLine(hw->mmConfigFound == 0 && hw->mmConfigBase == HwAccess::NoMmConfigBase, "no window discovered",
                hw->mmConfigBase);
  }
  g.checkLine(hw->waitRefreshToggles(4), "refresh wait", 4);

  AcpiTables* acpi = new AcpiTables();
  uint32_t rsdt = 0, rsdtLength = 0;
  bool rsdtFound = acpi->findTable("RSDT", rsdt, rsdtLength);
  AcpiTableEntry* root = acpi->found ? static_cast<AcpiTableEntry*>(acpi->entries->at(0)) : nullptr;
  g.checkLine(root != nullptr && root->address >= 0xE0000 && root->address < 0x100000 && root->address % 16 == 0,
              "root pointer in the ROM area", root != nullptr ? root->address : 0);
  g.checkLine(rsdtFound && rsdt >= 0x100000 && hw->readMem32(rsdt) == 0x54445352,  // "RSDT"
              "RSDT above 1 MB, read flat", rsdt);
  uint32_t fadt = 0, fadtLength = 0;
  if (root != nullptr && acpi->findTable("FACP", fadt, fadtLength)) {
    say("ACPI as SeaBIOS placed it: root pointer revision %u, FADT at %08lXh, revision %u, %lu bytes, "
        "ACPI_ENABLE %02Xh", hw->readMem8(root->address + 15), ul(fadt), hw->readMem8(fadt + 8), ul(fadtLength),
        hw->readMem8(fadt + 52));
  }
  delete acpi;

  uint32_t bytes = readOwnFile(argv[0] + 2);  // without the drive
  g.checkLine(bytes > 0 && a20On(*hw), "A20 still on after DOS file reads", bytes);

  SmiVariables* smi = new SmiVariables();
  g.checkLine(smi->smiCmdPort == SmiCommandPort, "FADT SMI_CMD", smi->smiCmdPort);
  delete smi;
  BiosInfo* info = new BiosInfo();
  g.checkLine(info->found == 1, "firmware record found", info->found);
  delete info;

  return g.conclude() ? 0 : 1;
}
