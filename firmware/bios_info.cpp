// Finds the firmware information record in the ROM area and turns it into
// texts and numbers.
#include "firmware/bios_info.h"

#include "cstd.h"
#include "firmware/record_text.h"
#include "hw/hw_access.h"
#include "hw/rom_area.h"

namespace {

const int16_t BlankCapacity = 512;       // the texts start blank, at format size

}  // namespace

BiosInfo::BiosInfo()
    : found(0),
      searchResult(0),
      modelName(BlankCapacity),
      model(BlankCapacity),
      biosVersion(BlankCapacity),
      biosDate(BlankCapacity),
      minMajor(0),
      minMinor(0) {
  memset(&record, 0, sizeof record);
  searchResult = searchRecord() ? 1 : 0;
  found = searchResult;
  if (!found) {
    memset(&record, 0, sizeof record);  // no half-read candidate is left behind
    return;
  }
  modelName = recordModelName(record);
  model = modelWithoutFullStops(modelName);
  biosVersion = recordVersionText(record);
  biosDate = recordDateText(record);
  minMajor = record.MinMajor;
  minMinor = record.MinMinor;
}

// The members go in reverse order of declaration: biosDate, biosVersion,
// model, modelName.
BiosInfo::~BiosInfo() {}

// Every occurrence of the signature is a candidate, in ascending address
// order; one whose sum is not 0 is passed over. Each lookup of the next
// occurrence searches the area again from its start. A record must lie
// whole in the area: the firmware looks for it there, and the bytes past
// FFFFFh are extended memory (or, with A20 off, the first bytes of memory),
// so a signature later than FFFC0h opens no record.
bool BiosInfo::searchRecord() {
  const uint32_t SignatureArea = RomAreaLength - sizeof(BiosInfoRecord) + sizeof BiosInfoSignature;
  for (uint16_t nth = 0;; ++nth) {
    uint32_t address = hwAccessSlot->searchMemNth(RomAreaStart, SignatureArea, nth,
                                                  BiosInfoSignature, sizeof BiosInfoSignature);
    if (address == HwAccess::NotFound) return false;
    hwAccessSlot->readMemBlock(address, &record, sizeof record);
    if (byteSum(&record, sizeof record) == 0) return true;
  }
}
