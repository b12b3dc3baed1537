// The file scans of the image checks over an arbitrary program file.
//
// Input: u8 minimum major, u8 minimum minor, a piece (u8 length, bytes) that
// is the current model name, then the file. The block-read scans are held
// against the scans done one byte at a time over the same file, as the
// algorithm is written (the image tests' reference scans): the result, the
// record copied, the lines written and the read position each scan leaves
// must agree.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/image_checks.h"
#include "fuzz_bench.h"
#include "fuzz_input.h"
#include "image/reference_scan.h"
#include "platform/host/host.h"

namespace {

using Bytes = std::vector<uint8_t>;

const size_t PlaceOffsetSize = 23;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  int16_t minMajor = in.u8(), minMinor = in.u8();
  std::vector<uint8_t> name = in.piece();
  std::string model(name.begin(), std::find(name.begin(), name.end(), 0));
  Bytes file = in.rest();

  static fuzz::DriveFolder drive;  // one folder for the run; each input replaces the file
  drive.write("P.EXE", file);
  plat::File* f = plat::openRead("\\P.EXE");
  FUZZ_CHECK(f != nullptr);
  plat::host::resetOutput();

  plat::File* reference = plat::openRead("\\P.EXE");  // the yardstick reads its own handle
  FUZZ_CHECK(reference != nullptr);

  std::string lines;
  ModelCheckResult expected = imagetest::referenceCheckModel(reference, minMajor, minMinor, model, lines);
  FUZZ_CHECK(checkModelInFile(f, minMajor, minMinor, String(model.c_str())) == expected);
  FUZZ_CHECK(plat::host::output().stdoutText == lines);
  FUZZ_CHECK(plat::position(f) == plat::position(reference));

  uint8_t want[PlaceOffsetSize];
  std::memset(want, 0xA5, sizeof want);  // a caller's buffer that a miss leaves alone
  PlaceOffset got;
  std::memcpy(&got, want, sizeof got);
  PlaceOffsetSearch expectedSearch = imagetest::referenceFindPlaceOffset(reference, want);
  FUZZ_CHECK(findPlaceOffsetInFile(f, &got) == expectedSearch);
  FUZZ_CHECK(std::memcmp(&got, want, sizeof want) == 0);
  FUZZ_CHECK(plat::position(f) == plat::position(reference));
  plat::close(reference);
  plat::close(f);
  return 0;
}
