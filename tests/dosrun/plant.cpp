// PLANT.EXE MODEL VERSION DATE MINIMUM, e.g. PLANT.EXE KOV-H110M P2.03 2015/11/20 2.05
// Makes DOSBox look like a board to the update program: writes the ACPI
// tables and a firmware information record (plant_block.h) at E0000h,
// reads them back, and then lets the update program's own record search
// and ACPI walk find them. Exit code 0 when the bytes hold and both find
// what was planted; 1 when not; 2 for a bad command line.
#include "cstd.h"
#include "firmware/bios_info.h"
#include "hw/hw_access.h"
#include "nvvar/smi_variables.h"
#include "plant_block.h"
#include "platform/platform.h"
#include "text/say.h"

namespace {

const char Usage[] =
    "Usage: PLANT MODEL VERSION DATE MINIMUM   (PLANT KOV-H110M P2.03 2015/11/20 2.05)";

unsigned long at(size_t offset) { return PlantBase + offset; }

}  // namespace

int main(int argc, char** argv) {
  static PlantFields fields;
  if (argc != 5 || !parsePlantFields(argv + 1, fields)) {  // the program path and four fields
    plat::stdoutLine(Usage);
    return 2;
  }
  static PlantBlock block;
  static PlantBlock back;
  buildPlantBlock(fields, &block);

  hwAccessSlot = new HwAccess();  // A20 on and FS flat, as the update program has them
  if (hwAccessSlot->state != FlatMemoryState::Open) {
    say("the processor runs in protected mode: nothing planted");
    return 2;
  }
  hwAccessSlot->writeMemBlock(PlantBase, &block, sizeof block);
  hwAccessSlot->readMemBlock(PlantBase, &back, sizeof back);
  bool held = memcmp(&back, &block, sizeof block) == 0;

  say("RSDP %05lXh -> RSDT %05lXh -> FACP %05lXh (SMI_CMD %04Xh) -> FACS %05lXh, DSDT %05lXh",
      at(0), at(__builtin_offsetof(PlantBlock, Rsdt)), at(__builtin_offsetof(PlantBlock, Fadt)),
      PlantSmiCommandPort, at(__builtin_offsetof(PlantBlock, Facs)),
      at(__builtin_offsetof(PlantBlock, Dsdt)));
  const char revision[2] = {fields.revision, 0};
  say("$CN1368$ %05lXh: %s %c%u.%02u%s %u/%02u/%02u, minimum %u.%02u", at(__builtin_offsetof(PlantBlock, Record)),
      fields.model, fields.phase, fields.major, fields.minor, revision,
      fields.year, fields.month, fields.day, fields.minMajor, fields.minMinor);
  say("%u bytes at %05lXh-%05lXh %s", static_cast<unsigned>(sizeof block), at(0), at(sizeof block - 1),
      held ? "read back unchanged" : "NOT KEPT: the memory there drops or changes writes");

  // What the update program will see: its record search and its ACPI walk.
  BiosInfo* info = new BiosInfo();
  bool recordFound = info->found == 1 && memcmp(&info->record, &block.Record, sizeof block.Record) == 0;
  say("record search: %s (model %s, version %s, date %s, minimum %u.%02u)",
      recordFound ? "the planted record" : "NOT the planted record", info->model.text(),
      info->biosVersion.text(), info->biosDate.text(), info->minMajor, info->minMinor);
  SmiVariables* smi = new SmiVariables();
  bool portLearnt = smi->smiCmdPort == PlantSmiCommandPort;
  say("ACPI walk: SMI command port %04Xh%s", smi->smiCmdPort, portLearnt ? "" : ", NOT the planted one");
  delete smi;
  delete info;
  return held && recordFound && portLearnt ? 0 : 1;
}
