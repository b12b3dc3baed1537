// The running firmware's information record, found in the ROM area, and the
// texts and numbers made from it. Building one is the platform test.
#pragma once

#include <stdint.h>

#include "firmware/bios_info_record.h"
#include "text/string.h"

class BiosInfo {
 public:
  // Searches E0000h-FFFFFh through hwAccessSlot for the first valid record,
  // lowest address first, and builds the fields from it.
  BiosInfo();
  ~BiosInfo();  // the texts go in the order biosDate, biosVersion, model, modelName

  uint8_t found;         // 1 when a valid record was found
  uint8_t searchResult;  // the search's answer, always equal to found
  String modelName;      // ModelName as text, trimmed; blank without a record
  String model;          // modelName without trailing full stops
  String biosVersion;    // P2.05, P2.05B
  String biosDate;       // 2016/03/09
  uint16_t minMajor;     // MinMajor, zero-extended
  uint16_t minMinor;     // MinMinor, zero-extended
  BiosInfoRecord record;  // copy of the record found

  BiosInfo(const BiosInfo&) = delete;
  BiosInfo& operator=(const BiosInfo&) = delete;

 private:
  bool searchRecord();
};
