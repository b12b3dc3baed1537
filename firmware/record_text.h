// The texts that a firmware information record stands for: model name,
// version and date, as the running firmware's record and the tools show them.
#pragma once

#include "firmware/bios_info_record.h"
#include "text/string.h"

// ModelName up to its first NUL (all 32 bytes without one), blanks and tabs
// around it removed.
String recordModelName(const BiosInfoRecord& record);
// modelName without the full stops at its end.
String modelWithoutFullStops(const String& modelName);
// PhaseCode, major, full stop, minor in two digits at least, and Revison
// unless it is '0' or NUL: P2.05, P2.05B. Length 512 (a format result).
String recordVersionText(const BiosInfoRecord& record);
// Year/month/day, month and day in two digits: 2016/03/09. Length 512.
String recordDateText(const BiosInfoRecord& record);
