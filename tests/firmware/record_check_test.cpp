// The record's validity test, shared by BiosInfo and the host tools, against
// the board model's own builder.
#include <gtest/gtest.h>

#include <cstring>

#include "firmware/bios_info_record.h"
#include "rom_board.h"

namespace {

TEST(RecordCheck, ValidOnlyWithSignatureAndZeroSum) {
  fwtest::Bytes good = fwtest::bytesOf(fwtest::record("CHECK", "P2.05B", "2016/03/09", "1.50"));
  EXPECT_TRUE(isValidBiosInfoRecord(good.data()));
  for (size_t i = 0; i < good.size(); ++i) {  // any one byte changed breaks it
    fwtest::Bytes bad = good;
    bad[i] ^= 0x40;
    EXPECT_FALSE(isValidBiosInfoRecord(bad.data())) << i;
  }
}

TEST(RecordCheck, SealMakesTheSumZero) {
  fwtest::Bytes good = fwtest::bytesOf(fwtest::record("SEAL"));
  for (uint8_t sum : {0x00, 0x01, 0x80, 0xFF}) {
    BiosInfoRecord r;
    std::memcpy(&r, good.data(), sizeof r);
    r.Reserved[0] = sum;
    sealBiosInfoRecord(&r);
    EXPECT_EQ(byteSum(&r, sizeof r), 0);
    EXPECT_EQ(std::memcmp(&r, good.data(), 57), 0);  // the fields before Reserved are kept
  }
}

}  // namespace
