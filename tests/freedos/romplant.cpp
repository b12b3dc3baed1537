// ROMPLANT.EXE MODEL VERSION DATE MINIMUM, e.g. ROMPLANT.EXE KOV-H110M P2.03 2015/11/20 2.05
// Gives a QEMU machine under SeaBIOS the firmware information record its ROM
// area lacks. After its start SeaBIOS keeps F0000h-FFFFFh as shadow RAM
// that the host bridge's PAM0 register makes read-only. This helper finds
// the chipset, finds room in that segment (SeaBIOS clears the part of it
// that it did not use), shows that a write there is dropped, opens the
// segment for writes through PAM0, writes the record, puts PAM0 back as it
// was and shows that a write is dropped again; then the update program's
// own record search has to find the record. Everything else (ACPI tables,
// SMM, the controllers) stays SeaBIOS's and QEMU's. Exit code 0 when all
// of that held; 1 when not; 2 for a bad command line.
#include "cstd.h"
#include "firmware/bios_info.h"
#include "hw/hw_access.h"
#include "platform/platform.h"
#include "tests/dosrun/plant_block.h"
#include "tests/support/dos/check_group.h"
#include "text/say.h"

namespace {

const char Usage[] =
    "Usage: ROMPLANT MODEL VERSION DATE MINIMUM   (ROMPLANT KOV-H110M P2.03 2015/11/20 2.05)";

struct HostBridge {
  uint32_t id;        // device ID << 16 | vendor ID at 0:0.0
  const char* name;
  uint8_t pam0;       // its PAM0 register: bits 5:4 govern F0000h-FFFFFh
};
const HostBridge Bridges[] = {
    {0x12378086, "i440FX", 0x59},   // QEMU's pc machine
    {0x29C08086, "Q35 MCH", 0x90},  // QEMU's q35 machine
};

const uint8_t PamHighField = 0x30;  // PAM0 bits 5:4
const uint8_t PamReadWrite = 0x30;  // 11b: reads and writes go to the shadow RAM
const uint32_t FSegment = 0xF0000;
const uint32_t FSegmentBytes = 0x10000;
const uint32_t Paragraph = 16;
const uint32_t LeastRoom = 256;     // a run of zeros shorter than this may be a variable
const uint8_t Probe = 0xA5;

// The longest run of zero bytes in the F-segment that starts on a paragraph.
uint32_t findRoom(HwAccess& hw, uint32_t& length) {
  uint32_t best = 0, bestLength = 0, start = 0, run = 0;
  uint8_t chunk[256];
  for (uint32_t at = 0; at < FSegmentBytes; at += sizeof chunk) {
    hw.readMemBlock(FSegment + at, chunk, sizeof chunk);
    for (uint32_t i = 0; i < sizeof chunk; ++i) {
      uint32_t offset = at + i;
      if (chunk[i] != 0) {
        run = 0;
        continue;
      }
      if (run == 0) {
        if (offset % Paragraph != 0) continue;  // a run starts on a paragraph
        start = offset;
      }
      if (++run > bestLength) {
        best = start;
        bestLength = run;
      }
    }
  }
  length = bestLength;
  return FSegment + best;
}

// A byte written at address stays, or is dropped by the write protection.
unsigned long ul(uint32_t v) { return v; }

bool writeSticks(HwAccess& hw, uint32_t address) {
  uint8_t before = hw.readMem8(address);
  hw.writeMem8(address, static_cast<uint8_t>(before ^ Probe));
  bool stuck = hw.readMem8(address) != before;
  if (stuck) hw.writeMem8(address, before);
  return stuck;
}

}  // namespace

int main(int argc, char** argv) {
  static PlantFields fields;
  if (argc != 5 || !parsePlantFields(argv + 1, fields)) {  // the program path and four fields
    plat::stdoutLine(Usage);
    return 2;
  }
  static BiosInfoRecord record;
  buildPlantRecord(fields, "QEMU ", &record);

  selftest::Group g("romplant");
  HwAccess* hw = new HwAccess();  // A20 on and FS flat, as the update program has them
  hwAccessSlot = hw;
  uint32_t id = hw->readConfig32(0, 0, 0, 0);
  const HostBridge* bridge = nullptr;
  for (const HostBridge& b : Bridges)
    if (b.id == id) bridge = &b;
  if (bridge == nullptr) {
    say("host bridge %04lX:%04lX: no PAM registers known for it", ul(id & 0xFFFF), ul(id >> 16));
    return 1;
  }
  uint8_t pam = hw->readConfig8(0, 0, 0, bridge->pam0);
  say("host bridge %04lX:%04lX (%s), PAM0 at %02Xh = %02Xh", ul(id & 0xFFFF), ul(id >> 16), bridge->name,
      bridge->pam0, pam);

  uint32_t room = 0;
  uint32_t start = findRoom(*hw, room);
  uint32_t place = (start + room / 2) & ~(Paragraph - 1);  // clear of both ends of the run
  say("room in the F-segment: %lu zero bytes at %05lXh; the record goes to %05lXh", ul(room), ul(start),
      ul(place));
  if (room < LeastRoom) {
    g.checkLine(false, "room for the record");
    return 1;
  }
  g.checkLine(!writeSticks(*hw, place), "a write before opening is dropped");

  hw->writeConfig8(0, 0, 0, bridge->pam0, static_cast<uint8_t>((pam & ~PamHighField) | PamReadWrite));
  uint8_t opened = hw->readConfig8(0, 0, 0, bridge->pam0);
  hw->writeMemBlock(place, &record, sizeof record);
  static BiosInfoRecord back;
  hw->readMemBlock(place, &back, sizeof back);
  hw->writeConfig8(0, 0, 0, bridge->pam0, pam);
  uint8_t closed = hw->readConfig8(0, 0, 0, bridge->pam0);
  say("PAM0 %02Xh -> %02Xh -> %02Xh", pam, opened, closed);
  g.checkLine(memcmp(&back, &record, sizeof record) == 0, "the record written while open");
  g.checkLine(closed == pam, "PAM0 as it was");
  g.checkLine(!writeSticks(*hw, place), "a write after closing is dropped");

  BiosInfo* info = new BiosInfo();
  bool found = info->found == 1 && memcmp(&info->record, &record, sizeof record) == 0;
  say("$CN1368$ %05lXh: %s %s %s, minimum %u.%02u", ul(place), info->model.text(), info->biosVersion.text(),
      info->biosDate.text(), info->minMajor, info->minMinor);
  g.checkLine(found, "the update program's record search finds it");
  delete info;
  return g.passed() ? 0 : 1;
}
