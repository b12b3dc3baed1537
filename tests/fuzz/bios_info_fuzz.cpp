// The firmware information record search over arbitrary ROM contents.
//
// Input: u16 placement (the bytes go to E0000h + 2 * placement, cut at
// FFFFFh), u8 seal (0: none; k: the k-th signature in the bytes gets the
// check sum that makes its 64 bytes sum to 0, so valid records are cheap to
// reach), then the bytes. BiosInfo is checked against a plain search of the
// same memory and the texts against the C library's formatting.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "firmware/bios_info.h"
#include "fuzz_bench.h"
#include "fuzz_input.h"

namespace {

const uint32_t RomStart = 0xE0000;   // the area the record is searched in
const uint32_t RomLength = 0x20000;  // up to and including FFFFFh
const size_t RecordSize = 64;
const char Signature[] = "$CN1368$";

void sealNth(std::vector<uint8_t>& bytes, uint8_t k) {
  for (size_t p = 0; k != 0 && p + RecordSize <= bytes.size(); ++p) {
    if (std::memcmp(&bytes[p], Signature, 8) != 0 || --k != 0) continue;
    uint8_t sum = 0;
    for (size_t i = 0; i + 1 < RecordSize; ++i) sum = uint8_t(sum + bytes[p + i]);
    bytes[p + RecordSize - 1] = uint8_t(0 - sum);
  }
}

std::string textOf(const String& s) { return s.text() ? s.text() : ""; }

std::string trimmed(std::string s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

void checkTexts(const BiosInfo& info, const uint8_t* r) {
  std::string field(reinterpret_cast<const char*>(r + 10), 32);
  std::string name = trimmed(field.substr(0, field.find('\0')));
  FUZZ_CHECK(textOf(info.modelName) == name);
  FUZZ_CHECK(info.modelName.length() == int16_t(name.size()));  // trimmed: exact
  std::string model = name;
  while (!model.empty() && model.back() == '.') model.pop_back();
  FUZZ_CHECK(textOf(info.model) == model);

  char expected[600];
  char phase = char(r[42]), revision = char(r[45]);
  if (revision == '0' || revision == '\0') {
    std::snprintf(expected, sizeof expected, "%c%d.%02d", phase, r[43], r[44]);
  } else {
    std::snprintf(expected, sizeof expected, "%c%d.%02d%c", phase, r[43], r[44], revision);
  }
  FUZZ_CHECK(textOf(info.biosVersion) == expected);
  FUZZ_CHECK(info.biosVersion.length() == String::FormatCapacity);
  std::snprintf(expected, sizeof expected, "%d/%02d/%02d", r[46] | r[47] << 8, r[48], r[49]);
  FUZZ_CHECK(textOf(info.biosDate) == expected);
  FUZZ_CHECK(info.minMajor == r[55] && info.minMinor == r[56]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  uint32_t at = RomStart + 2u * in.u16();
  uint8_t seal = in.u8();
  std::vector<uint8_t> bytes = in.rest();
  if (bytes.size() > RomStart + RomLength - at) bytes.resize(RomStart + RomLength - at);
  sealNth(bytes, seal);

  static fuzz::SharedBoard bench(fuzz::leanSpec(), true);
  bench.reset();
  if (!bytes.empty()) bench.board().placeBytes(at, bytes);

  // The plain search over the same memory: erased flash (FFh) around the
  // bytes, and FFh past FFFFFh, where the record read may run on. The first
  // signature at the lowest address whose 64 bytes sum to 0 wins.
  std::vector<uint8_t> memory(RomLength + RecordSize, 0xFF);
  std::copy(bytes.begin(), bytes.end(), memory.begin() + (at - RomStart));
  long expected = -1;
  for (uint32_t p = 0; expected < 0 && p + 8 <= RomLength; ++p) {
    if (!std::equal(Signature, Signature + 8, &memory[p])) continue;
    uint8_t sum = 0;
    for (size_t i = 0; i < RecordSize; ++i) sum = uint8_t(sum + memory[p + i]);
    if (sum == 0) expected = long(p);
  }

  BiosInfo info;
  FUZZ_CHECK(info.found == info.searchResult);
  FUZZ_CHECK(info.found == (expected >= 0 ? 1 : 0));
  if (expected >= 0) {
    FUZZ_CHECK(std::memcmp(&info.record, &memory[size_t(expected)], RecordSize) == 0);
    checkTexts(info, &memory[size_t(expected)]);
  } else {
    for (const String* s : {&info.modelName, &info.model, &info.biosVersion, &info.biosDate}) {
      FUZZ_CHECK(s->length() == 512 && s->textLength() == 0);
    }
  }
  return 0;
}
