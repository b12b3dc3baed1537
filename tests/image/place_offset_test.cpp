// findPlaceOffsetInFile: the record behind the load image, a "$" that hides
// one, and the caller's buffer when there is none.
#include <gtest/gtest.h>

#include <cstring>

#include "app/image_checks.h"
#include "image_files.h"

namespace {

using imagetest::Bytes;
using imagetest::concat;
using imagetest::filler;
using imagetest::placeOffsetBytes;
using imagetest::text;

const uint32_t LoadSize = 600;

struct Outcome {
  bool found;
  Bytes buffer;
  uint32_t position;
};

class PlaceOffsetSearch : public testing::Test {
 protected:
  Outcome run(const Bytes& appended) {
    plat::File* f = drive_.open(concat({imagetest::loadImage(LoadSize), appended}));
    PlaceOffset buffer;
    std::memset(&buffer, 0xA5, sizeof buffer);
    bool found = findPlaceOffsetInFile(f, &buffer) == ::PlaceOffsetSearch::Found;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&buffer);
    return {found, Bytes(p, p + sizeof buffer), plat::position(f)};
  }
  imagetest::Drive drive_;
};

TEST_F(PlaceOffsetSearch, RecordDirectlyBehindTheLoadImage) {
  Bytes record = placeOffsetBytes(0x00000317, "NEWBIOS");
  Outcome r = run(concat({record, imagetest::bytesOf(imagetest::makeRecord("M", 1, 0))}));
  ASSERT_TRUE(r.found);
  EXPECT_EQ(r.buffer, record);
  EXPECT_EQ(r.position, LoadSize + 23);
}

TEST_F(PlaceOffsetSearch, DollarFewerThan23BytesBeforeHidesTheRecord) {
  Bytes record = placeOffsetBytes(0x12345678, "IMG");
  for (size_t gap = 0; gap <= 30; ++gap) {
    Outcome r = run(concat({text("$"), filler(gap), record, filler(5)}));
    bool hidden = 1 + gap < 23;  // the 23 bytes read at the "$" reach into the record
    EXPECT_EQ(r.found, !hidden) << gap;
    if (hidden) continue;
    EXPECT_EQ(r.buffer, record) << gap;
    EXPECT_EQ(r.position, LoadSize + 1 + gap + 23) << gap;
  }
}

TEST_F(PlaceOffsetSearch, NoRecordLeavesTheCallersBufferAsItWas) {
  const Bytes untouched(23, 0xA5);
  const Bytes cases[] = {
      Bytes(),                                   // nothing appended: the load image's own marker is not taken
      filler(100),                               //
      text("$OFFSE"),                            // cut short
      concat({text("$OFFSET#"), filler(40)}),    //
      concat({text("$$"), placeOffsetBytes(1, "X")}),  // the first "$" hides it
  };
  for (const Bytes& appended : cases) {
    Outcome r = run(appended);
    EXPECT_FALSE(r.found) << appended.size();
    EXPECT_EQ(r.buffer, untouched) << appended.size();
    EXPECT_EQ(r.position, LoadSize + appended.size()) << appended.size();
  }
}

TEST_F(PlaceOffsetSearch, SignatureCutShortByTheEndStillCounts) {
  // The read at the "$" delivers the signature and four more bytes; the rest
  // of the read buffer keeps its zeros.
  Outcome r = run(text("$OFFSET$\x01\x02\x03\x04"));
  ASSERT_TRUE(r.found);
  Bytes expected = concat({text("$OFFSET$\x01\x02\x03\x04"), Bytes(11, 0)});
  EXPECT_EQ(r.buffer, expected);
  EXPECT_EQ(r.position, LoadSize + 12);
}

}  // namespace
