#include "verify.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "app/image_checks.h"
#include "app/messages.h"
#include "board_record.h"
#include "firmware/record_text.h"
#include "record_fields.h"
#include "sha256.h"
#include "shipped_file.h"
#include "shipped_reader.h"
#include "tools/common/input_file.h"

namespace pack {
namespace {

std::string hex8(uint32_t v) {
  char s[16];
  std::snprintf(s, sizeof s, "%08Xh", v);
  return s;
}

std::string text(const String& s) { return s.text() ? s.text() : ""; }

// JSON string: bytes from 80h up are taken as Latin-1 characters.
std::string json(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      out += esc;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string passedText(const std::optional<Found>& passed, const char* opener) {
  if (!passed) return "";
  std::string s = "; the one at offset " + std::to_string(passed->at);
  if (passed->hiddenBy) return s + " is hidden by the " + opener + " at offset " + std::to_string(*passed->hiddenBy);
  if (passed->cutOff) return s + " is cut off by the end of the file";
  return s + " lies behind another";
}

// An image behind a whole Place_Offset record (perhaps an empty one); a
// record cut off by the end of the file has none.
bool hasImage(const ShippedFacts& f) {
  return f.placeOffset && !f.placeOffset->cutOff && f.placeOffset->at + sizeof(PlaceOffset) <= f.size;
}

// The image name as the program takes it: up to the first NUL, cut to 8
// characters.
std::string imageNameOf(const PlaceOffset& record) {
  size_t n = 0;
  while (n < 8 && record.ImageName[n] != '\0') ++n;
  return std::string(record.ImageName, n);
}

// The model field up to its first NUL, as the firmware compares it.
std::string modelField(const BiosInfoRecord& r) {
  return std::string(r.ModelName, strnlen(r.ModelName, sizeof r.ModelName));
}

}  // namespace

Verdict judgeShippedFile(const ShippedFacts& f, const std::string& boardFile, const BoardRecord& board) {
  Verdict v;
  auto add = [&v](const char* id, const char* label, bool ok, const std::string& detail) {
    v.checks.push_back({id, label, ok, detail});
  };
  const MzFacts& mz = f.mz;
  add("mzHeader", "MZ header", mz.problem.empty(),
      mz.problem.empty() ? std::to_string(mz.loadEnd) + " bytes declared (header " + std::to_string(mz.headerBytes) +
                               ", load image " + std::to_string(mz.loadEnd - mz.headerBytes) + ", " +
                               std::to_string(mz.relocations) + " relocations), within the file"
                         : mz.problem);

  // Place_Offset, as the program's search finds it.
  const uint32_t imageAt = f.placeOffset ? f.placeOffset->at + static_cast<uint32_t>(sizeof(PlaceOffset)) : 0;
  const uint32_t value = placeOffsetValue(f.placeOffsetRecord);
  if (!f.placeOffset) {
    add("placeOffset", "Place_Offset", false,
        "the program's search finds none behind the load image" + passedText(f.placeOffsetPassed, "\"$\""));
  } else if (f.placeOffset->cutOff) {
    add("placeOffset", "Place_Offset", false,
        "at offset " + std::to_string(f.placeOffset->at) + ", cut off by the end of the file");
  } else {
    bool behind = f.placeOffset->at == mz.loadEnd;
    add("placeOffset", "Place_Offset", behind,
        "at offset " + std::to_string(f.placeOffset->at) +
            (behind ? ", directly behind the load image"
                    : ", not directly behind the load image (which ends at offset " + std::to_string(mz.loadEnd) + ")"));
    bool inside = value < f.size;
    add("value", "Value", inside && value == imageAt,
        std::to_string(value) + " (" + hex8(value) + ")" +
            (!inside ? ": at or beyond the end of the file (" + std::to_string(f.size) + " bytes)"
             : value == imageAt ? ": where the image begins, inside the file"
                                : ": the image begins at " + std::to_string(imageAt)));
    std::string name = imageNameOf(f.placeOffsetRecord), why;
    bool named = validImageName(name, why);
    add("imageName", "image name", named, named ? name : why);
  }

  // The image's record, as the program's model check finds it.
  if (!f.imageRecord) {
    add("imageRecord", "image record", false,
        "the program's scan finds none behind the load image" + passedText(f.imageRecordPassed, "\"$C\""));
  } else {
    const Found& r = *f.imageRecord;
    std::string where = "at offset " + std::to_string(r.at);
    if (f.placeOffset && r.at >= imageAt) where += " (image offset " + std::to_string(r.at - imageAt) + ")";
    if (r.cutOff) {
      add("imageRecord", "image record", false, where + ", cut off by the end of the file");
    } else {
      bool sum = isValidBiosInfoRecord(&f.imageRecordBytes);
      bool inImage = !f.placeOffset || r.at >= imageAt;
      add("imageRecord", "image record", sum && inImage,
          where + (sum ? ", sum valid" : ", sum INVALID (the firmware refuses it)") +
              (inImage ? "" : ", in front of the image") + ": " +
              describeRecord(f.imageRecordBytes));
    }
  }

  // What the firmware reads at Value: the first record signature there.
  if (f.placeOffset && !f.placeOffset->cutOff) {
    const std::optional<Found>& w = f.firmwareRecord;
    std::string detail;
    bool ok = false;
    if (value >= f.size) detail = "Value points past the end of the file: no image";
    else if (!w) detail = "no record at or behind Value";
    else if (w->cutOff) detail = "the record at offset " + std::to_string(w->at) + " is cut off by the end of the file";
    else if (!isValidBiosInfoRecord(&f.firmwareRecordBytes))
      detail = "the record at offset " + std::to_string(w->at) + " has an INVALID sum";
    else if (f.imageRecord && f.imageRecord->at != w->at)
      detail = "reads the record at offset " + std::to_string(w->at) + ", the program checked the one at offset " +
               std::to_string(f.imageRecord->at);
    else {
      ok = true;
      detail = "reads the record at offset " + std::to_string(w->at) +
               (f.imageRecord ? ", the one the program checked" : "");
    }
    // A model that the program's check takes (other letter case, blanks
    // around it) the firmware may still refuse.
    if (ok && board.record && modelField(f.firmwareRecordBytes) != modelField(*board.record) &&
        sameModel(modelWithoutFullStops(recordModelName(*board.record)),
                  String(f.firmwareRecordBytes.ModelName, static_cast<int16_t>(sizeof f.firmwareRecordBytes.ModelName)))) {
      ok = false;
      detail += "; its model differs from the board's, letter for letter, so the firmware refuses it";
    }
    add("firmwareRecord", "firmware view", ok, detail);
  }

  if (boardFile.empty()) return v;
  if (!board.record) {
    add("board", "board", false, boardFile + ": no valid firmware information record in E0000h..FFFFFh");
    v.outcome = MsgNotThisPlatform;
    return v;
  }
  const BiosInfoRecord& b = *board.record;
  add("board", "board", true, boardFile + ": record at " + hex8(board.address) + ": " + describeRecord(b));

  // The model check as the program makes it: the board's model without
  // its full stops against the image record's model field, then the
  // version against the board's minimum.
  String boardModel = modelWithoutFullStops(recordModelName(b));
  std::string minimum = std::to_string(b.MinMajor) + "." + (b.MinMinor < 10 ? "0" : "") + std::to_string(b.MinMinor);
  const char* refusal = nullptr;
  std::string detail;
  if (!f.imageRecord) {
    refusal = MsgOtherModel;
    detail = "no image record: the program takes that as another model";
  } else {
    const BiosInfoRecord& r = f.imageRecordBytes;
    String imageModel(r.ModelName, static_cast<int16_t>(sizeof r.ModelName));
    if (!sameModel(boardModel, imageModel)) {
      refusal = MsgOtherModel;
      detail = "the image is for model " + quoted(r.ModelName, sizeof r.ModelName) + ", the board is " +
               quoted(boardModel.text() ? boardModel.text() : "", static_cast<size_t>(boardModel.textLength()));
    } else if (r.MajorVersion < b.MinMajor || (r.MajorVersion == b.MinMajor && r.MinorVersion < b.MinMinor)) {
      refusal = MsgVersionTooOld;
      detail = "the image's version " + std::to_string(r.MajorVersion) + "." + (r.MinorVersion < 10 ? "0" : "") +
               std::to_string(r.MinorVersion) + " is below the board's minimum " + minimum;
    } else {
      detail = "the image is for this board's model and not older than its minimum " + minimum;
    }
  }
  add("modelCheck", "model check", refusal == nullptr, detail);

  // The program's outcome, in the order of its steps.
  if (refusal) v.outcome = refusal;
  else if (!f.placeOffset) v.outcome = MsgNoPlaceOffset;
  else if (placeOffsetValue(f.placeOffsetRecord) >= f.size) v.outcome = MsgValueOutsideFile;
  else if (placeOffsetValue(f.placeOffsetRecord) != imageAt) v.outcome = MsgValueNotBehindRecord;
  else if (std::string why; !validImageName(imageNameOf(f.placeOffsetRecord), why))
    v.outcome = std::string(MsgBadImageName) + " (when started outside the root directory)";
  if (v.outcome) return v;

  // The program gets as far as the request: the SMI command port it learns
  // from the ACPI tables, and the variable service behind it.
  const BoardForecast& forecast = board.forecast;
  if (forecast.stores) add("variableStore", "variable store", *forecast.stores, forecast.serviceDetail);
  v.notChecked = forecast.notChecked;
  v.outcome = forecast.outcome;
  return v;
}

namespace {

void printText(const VerifyOptions& o, const ShippedFacts& f, const Verdict& v, const std::string& imageSum,
               const std::string& fileSum, std::ostream& out) {
  out << printable(o.file) << ": " << f.size << " bytes\n";
  int failed = 0;
  for (const Check& c : v.checks) {
    char label[24];
    std::snprintf(label, sizeof label, "%-15s", c.label);
    out << (c.ok ? "ok    " : "FAIL  ") << label << printable(c.detail) << "\n";
    failed += !c.ok;
  }
  if (v.outcome) out << "outcome              " << printable(*v.outcome) << "\n";
  for (const std::string& open : v.notChecked) out << "not checked          " << printable(open) << "\n";
  if (hasImage(f))
    out << "sha256 image         " << imageSum << "  (" << f.size - f.placeOffset->at - sizeof(PlaceOffset)
        << " bytes behind Place_Offset)\n";
  out << "sha256 file          " << fileSum << "\n";
  if (failed) out << failed << (failed == 1 ? " check fails\n" : " checks fail\n");
  else out << "every check holds\n";
}

void printJson(const VerifyOptions& o, const ShippedFacts& f, const Verdict& v, const BoardRecord& board,
               const std::string& imageSum, const std::string& fileSum, std::ostream& out) {
  bool ok = true;
  for (const Check& c : v.checks) ok = ok && c.ok;
  auto record = [](const BiosInfoRecord& r) {
    return "\"model\": " + json(text(recordModelName(r))) + ", \"version\": " + json(text(recordVersionText(r))) +
           ", \"date\": " + json(text(recordDateText(r))) + ", \"minVersion\": " +
           json(std::to_string(r.MinMajor) + "." + (r.MinMinor < 10 ? "0" : "") + std::to_string(r.MinMinor));
  };
  out << "{\n  \"file\": " << json(o.file) << ",\n  \"size\": " << f.size << ",\n  \"ok\": " << (ok ? "true" : "false")
      << ",\n  \"checks\": [\n";
  for (size_t i = 0; i < v.checks.size(); ++i) {
    const Check& c = v.checks[i];
    out << "    {\"check\": " << json(c.id) << ", \"ok\": " << (c.ok ? "true" : "false") << ", \"detail\": "
        << json(c.detail) << "}" << (i + 1 < v.checks.size() ? "," : "") << "\n";
  }
  out << "  ],\n  \"appendedDataAt\": " << (f.mz.isMz ? f.mz.loadEnd : 0) << ",\n  \"placeOffset\": ";
  if (f.placeOffset)
    out << "{\"at\": " << f.placeOffset->at << ", \"value\": " << placeOffsetValue(f.placeOffsetRecord)
        << ", \"imageName\": " << json(imageNameOf(f.placeOffsetRecord)) << "}";
  else
    out << "null";
  out << ",\n  \"imageRecord\": ";
  if (f.imageRecord)
    out << "{\"at\": " << f.imageRecord->at << ", \"cutOff\": " << (f.imageRecord->cutOff ? "true" : "false")
        << ", \"sumValid\": " << (isValidBiosInfoRecord(&f.imageRecordBytes) ? "true" : "false") << ", "
        << record(f.imageRecordBytes) << "}";
  else
    out << "null";
  out << ",\n  \"board\": ";
  if (o.board.empty()) out << "null";
  else if (!board.record) out << "{\"file\": " << json(o.board) << ", \"record\": null}";
  else
    out << "{\"file\": " << json(o.board) << ", \"address\": " << board.address << ", " << record(*board.record)
        << "}";
  out << ",\n  \"outcome\": " << (v.outcome ? json(*v.outcome) : "null") << ",\n  \"notChecked\": [";
  for (size_t i = 0; i < v.notChecked.size(); ++i) out << (i ? ", " : "") << json(v.notChecked[i]);
  out << "],\n  \"sha256\": {\"image\": " << (hasImage(f) ? json(imageSum) : "null") << ", \"file\": " << json(fileSum)
      << "}\n}\n";
}

}  // namespace

int verifyShippedFile(const VerifyOptions& o, std::ostream& out, std::ostream& err) {
  tool::Bytes bytes;
  std::string error;
  BoardRecord board;
  if (!tool::readInput(o.file, bytes, error) || (!o.board.empty() && !readBoardRecord(o.board, board, error))) {
    err << "pennaro-pack verify: " << error << "\n";
    return 1;
  }
  ShippedFacts facts = readShippedFile(bytes);
  Verdict verdict = judgeShippedFile(facts, o.board, board);
  std::string imageSum, fileSum = sha256Hex(bytes.data(), bytes.size());
  if (hasImage(facts)) {
    size_t at = facts.placeOffset->at + sizeof(PlaceOffset);
    imageSum = sha256Hex(bytes.data() + at, bytes.size() - at);
  }
  if (o.json) printJson(o, facts, verdict, board, imageSum, fileSum, out);
  else printText(o, facts, verdict, imageSum, fileSum, out);
  for (const Check& c : verdict.checks)
    if (!c.ok) return 1;
  return 0;
}

}  // namespace pack
