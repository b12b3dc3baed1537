// pennaro-pack's shipped-file reader (behind verify and list) over an
// arbitrary file, held against the program's own searches.
//
// Input: u8 minimum major, u8 minimum minor, a piece (u8 length, bytes) that
// is the board record's model field, then the file. The reader must find
// the Place_Offset record and the image record exactly where the program's
// searches do (the record's bytes and the read position the search leaves
// agree), the model check it predicts must be the program's, and verify's
// JSON must parse.
#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/image_checks.h"
#include "app/messages.h"
#include "firmware/record_text.h"
#include "fuzz_bench.h"
#include "fuzz_input.h"
#include "platform/host/host.h"
#include "record_list.h"
#include "verify.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  pack::BoardRecord board;
  BiosInfoRecord record;
  std::memset(&record, 0, sizeof record);
  std::memcpy(record.Signature, BiosInfoSignature, sizeof record.Signature);
  record.MinMajor = in.u8();
  record.MinMinor = in.u8();
  std::vector<uint8_t> model = in.piece();
  if (!model.empty()) std::memcpy(record.ModelName, model.data(), std::min(model.size(), sizeof record.ModelName));
  sealBiosInfoRecord(&record);
  board.record = record;
  std::vector<uint8_t> file = in.rest();

  pack::ShippedFacts facts = pack::readShippedFile(file);
  pack::Verdict verdict = pack::judgeShippedFile(facts, "B.toml", board);

  static fuzz::DriveFolder drive;  // one folder for the run; each input replaces the file
  drive.write("P.EXE", file);
  plat::File* f = plat::openRead("\\P.EXE");
  FUZZ_CHECK(f != nullptr);

  // The Place_Offset search.
  PlaceOffset found;
  std::memset(&found, 0xA5, sizeof found);
  bool placeOffset = findPlaceOffsetInFile(f, &found) == PlaceOffsetSearch::Found;
  FUZZ_CHECK(placeOffset == facts.placeOffset.has_value());
  if (placeOffset) {
    FUZZ_CHECK(std::memcmp(&found, &facts.placeOffsetRecord, sizeof found) == 0);
    FUZZ_CHECK(plat::position(f) == facts.placeOffset->at + std::min<uint64_t>(23, file.size() - facts.placeOffset->at));
  }

  // The model check, with the current model as the driver derives it from
  // the board's record.
  plat::host::resetOutput();
  String current = modelWithoutFullStops(recordModelName(record));
  ModelCheckResult result = checkModelInFile(f, record.MinMajor, record.MinMinor, current);
  bool scanned = plat::host::output().stdoutText.find("ROMModelName = ") != std::string::npos;
  FUZZ_CHECK(scanned == facts.imageRecord.has_value());
  if (scanned)
    FUZZ_CHECK(plat::position(f) == facts.imageRecord->at + std::min<uint64_t>(64, file.size() - facts.imageRecord->at));
  plat::close(f);
  plat::host::resetOutput();
  const char* expected = result == Supported ? "" : result == VersionTooOld ? MsgVersionTooOld : MsgOtherModel;
  bool modelOk = false;
  for (const pack::Check& c : verdict.checks)
    if (std::string(c.id) == "modelCheck") modelOk = c.ok;
  FUZZ_CHECK(modelOk == (result == Supported));
  if (result != Supported) FUZZ_CHECK(verdict.outcome && *verdict.outcome == expected);

  // verify's JSON and list over the file as it lies on the drive.
  std::ostringstream out, err;
  pack::verifyShippedFile({drive.root() + "/P.EXE", "", true}, out, err);
  if (!file.empty()) FUZZ_CHECK(!nlohmann::json::parse(out.str(), nullptr, false).is_discarded());
  std::ostringstream listed;
  pack::listRecords(drive.root() + "/P.EXE", 0, listed, err);
  return 0;
}
