// Texts made from the fields of a firmware information record.
#include "firmware/record_text.h"

String recordModelName(const BiosInfoRecord& record) {
  return String(record.ModelName, static_cast<int16_t>(sizeof record.ModelName)).trimmed();
}

String modelWithoutFullStops(const String& modelName) {
  String model(modelName);
  while (!model.isEmpty() && model.at(model.length()) == '.') model.erase(model.length(), 1);
  return model;
}

String recordVersionText(const BiosInfoRecord& record) {
  // A revision of '0' or NUL stands for a version without a suffix.
  if (record.Revison == '0' || record.Revison == '\0')
    return String::format("%c%d.%02d", record.PhaseCode, record.MajorVersion, record.MinorVersion);
  return String::format("%c%d.%02d%c", record.PhaseCode, record.MajorVersion, record.MinorVersion,
                        record.Revison);
}

String recordDateText(const BiosInfoRecord& record) {
  return String::format("%d/%02d/%02d", record.Year, record.Month, record.Day);
}
