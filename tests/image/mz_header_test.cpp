// The end of the load image from the MZ header, and where appended data begins.
#include <gtest/gtest.h>

#include "app/mz_header.h"
#include "image_files.h"

namespace {

using imagetest::Bytes;

TEST(MzHeader, LoadImageEndFromPagesAndLastPageBytes) {
  struct Case { uint16_t lastPageBytes, pages; uint32_t end; };
  const Case cases[] = {
      {0, 1, 512},     // a whole last page
      {100, 1, 100},   // one partial page
      {1, 3, 1025},    // two whole pages and one byte
      {511, 2, 1023},  //
      {0, 0, 0},       // no pages at all
      {0, 0xFFFF, 0xFFFFu * 512},
  };
  for (const Case& c : cases) {
    MzHeader h{};
    h.Signature[0] = 'M';
    h.Signature[1] = 'Z';
    h.LastPageBytes = c.lastPageBytes;
    h.Pages = c.pages;
    EXPECT_EQ(mzLoadImageEnd(h), c.end) << c.lastPageBytes << " " << c.pages;
  }
}

TEST(MzHeader, AppendedDataStartsBehindTheDeclaredLoadImage) {
  imagetest::Drive drive;
  struct Case { Bytes file; uint32_t start; };
  Bytes notMz = imagetest::loadImage(700);
  notMz[0] = 'Z';
  notMz[1] = 'M';
  const Case cases[] = {
      {imagetest::concat({imagetest::loadImage(700), imagetest::filler(50)}), 700},
      {imagetest::loadImage(1024), 1024},
      {notMz, 0},                  // not an MZ file: all of it is data
      {imagetest::text("MZ\x10"), 0},  // too short for a header
      {Bytes(), 0},
  };
  for (const Case& c : cases) {
    plat::File* f = drive.open(c.file);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(appendedDataStart(f), c.start) << c.file.size();
  }
}

}  // namespace
