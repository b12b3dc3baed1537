// The file scans of the image checks over an arbitrary program file.
//
// Input: u8 minimum major, u8 minimum minor, a piece (u8 length, bytes) that
// is the current model name, then the file. The block-read scans are held
// against the scans done one byte at a time over the same bytes, as the
// algorithm is written: the result, the record copied, the lines written and
// the read position each scan leaves must agree.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/image_checks.h"
#include "fuzz_bench.h"
#include "fuzz_input.h"
#include "platform/host/host.h"

namespace {

using Bytes = std::vector<uint8_t>;

const size_t RecordSize = 64;       // a firmware information record
const size_t PlaceOffsetSize = 23;  // a Place_Offset record

// The file read byte by byte: a read at the end delivers nothing and leaves
// the position where it is.
struct Reader {
  const Bytes& file;
  uint32_t pos;
  int get() { return pos < file.size() ? file[pos++] : -1; }
  // Reads up to n bytes into dst; the rest of dst keeps what it held.
  void take(uint8_t* dst, size_t n) {
    size_t got = pos < file.size() ? std::min(n, file.size() - pos) : 0;
    std::copy(file.begin() + pos, file.begin() + pos + got, dst);
    pos += uint32_t(got);
  }
};

// The end of the load image that an MZ header declares: pages of 512 bytes,
// the last one used up to its byte count (0: whole).
uint32_t appendedStart(const Bytes& f) {
  if (f.size() < 28 || f[0] != 'M' || f[1] != 'Z') return 0;  // 28: the MZ header
  uint32_t lastPage = f[2] | f[3] << 8, pages = f[4] | f[5] << 8;
  const uint32_t Page = 512;
  if (pages == 0) return 0;
  return lastPage == 0 ? pages * Page : pages * Page - Page + lastPage;
}

bool startsWith(const uint8_t* p, const char* sig) { return std::equal(sig, sig + 8, p); }

std::string upperTrimmed(std::string s) {
  for (char& c : s) c = (c >= 'a' && c <= 'z') ? char(c - 32) : c;
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

std::string line(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string line(const char* fmt, ...) {
  char text[600];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  return std::string(text) + "\n";
}

ModelCheckResult checkModel(const Bytes& f, int minMajor, int minMinor, const std::string& model,
                            std::string& lines, uint32_t& endPos) {
  Reader r{f, appendedStart(f)};
  uint8_t buf[RecordSize] = {};
  lines = line("Program is finding ModelName...");
  bool found = false;
  while (!found) {
    int c = r.get();
    if (c < 0) break;
    if (c != '$') continue;
    c = r.get();
    if (c < 0) break;
    if (c != 'C') {
      --r.pos;
      continue;
    }
    r.pos -= 2;
    r.take(buf, RecordSize);
    found = startsWith(buf, "$CN1368$");
  }
  endPos = r.pos;
  if (!found) return OtherModel;
  std::string image(reinterpret_cast<const char*>(buf + 10), 32);
  image = image.substr(0, image.find('\0'));
  lines += line("ROMModelName = %s", image.c_str());
  lines += line("CurrentModelName = %s", model.c_str());
  lines += line("ROMModelName = %s", image.c_str());
  if (upperTrimmed(model) != upperTrimmed(image)) return OtherModel;
  int major = buf[43], minor = buf[44];
  lines += line("ProjectMajorVersion = %d, ProjectMinorVersion = %d", major, minor);
  lines += line("CurBIOSMinMajor = %d, CurBIOSMinMinor = %d", minMajor, minMinor);
  bool notOlder = major > minMajor || (major == minMajor && minor >= minMinor);
  return notOlder ? Supported : VersionTooOld;
}

bool findPlaceOffset(const Bytes& f, uint8_t* record, uint32_t& endPos) {
  Reader r{f, appendedStart(f)};
  uint8_t buf[PlaceOffsetSize] = {};
  for (;;) {
    int c = r.get();
    if (c < 0) break;
    if (c != '$') continue;
    --r.pos;
    r.take(buf, PlaceOffsetSize);
    if (startsWith(buf, "$OFFSET$")) {
      std::copy(buf, buf + PlaceOffsetSize, record);
      endPos = r.pos;
      return true;
    }
  }
  endPos = r.pos;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  int16_t minMajor = in.u8(), minMinor = in.u8();
  std::vector<uint8_t> name = in.piece();
  std::string model(name.begin(), std::find(name.begin(), name.end(), 0));
  Bytes file = in.rest();

  fuzz::DriveFolder drive;
  drive.write("P.EXE", file);
  plat::File* f = plat::openRead("\\P.EXE");
  FUZZ_CHECK(f != nullptr);
  plat::host::resetOutput();

  std::string lines;
  uint32_t endPos = 0;
  ModelCheckResult expected = checkModel(file, minMajor, minMinor, model, lines, endPos);
  FUZZ_CHECK(checkModelInFile(f, minMajor, minMinor, String(model.c_str())) == expected);
  FUZZ_CHECK(plat::host::output().stdoutText == lines);
  FUZZ_CHECK(plat::position(f) == endPos);

  uint8_t want[PlaceOffsetSize];
  std::memset(want, 0xA5, sizeof want);  // a caller's buffer that a miss leaves alone
  PlaceOffset got;
  std::memcpy(&got, want, sizeof got);
  bool found = findPlaceOffset(file, want, endPos);
  FUZZ_CHECK(findPlaceOffsetInFile(f, &got) == found);
  FUZZ_CHECK(std::memcmp(&got, want, sizeof want) == 0);
  FUZZ_CHECK(plat::position(f) == endPos);
  plat::close(f);
  return 0;
}
