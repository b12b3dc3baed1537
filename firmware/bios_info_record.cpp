// Signature and sum of the firmware information record.
#include "firmware/bios_info_record.h"

#include "cstd.h"

const char BiosInfoSignature[8] = {'$', 'C', 'N', '1', '3', '6', '8', '$'};

uint8_t byteSum(const void* bytes, uint16_t count) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  uint8_t sum = 0;
  for (uint16_t i = 0; i < count; ++i) sum = static_cast<uint8_t>(sum + p[i]);
  return sum;
}

bool hasBiosInfoSignature(const void* bytes) {
  return memcmp(bytes, BiosInfoSignature, sizeof BiosInfoSignature) == 0;
}

bool isValidBiosInfoRecord(const void* bytes) {
  return hasBiosInfoSignature(bytes) && byteSum(bytes, sizeof(BiosInfoRecord)) == 0;
}

void sealBiosInfoRecord(BiosInfoRecord* record) {
  record->CheckSum = 0;
  record->CheckSum = static_cast<uint8_t>(0x100 - byteSum(record, sizeof *record));  // mod 256
}
