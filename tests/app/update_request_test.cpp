// The UpdateRequest record byte for byte, whatever the file it points into.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/update_request.h"

namespace {

// "/ALL" and "/C", the request path \A.EXE and Place_Offset.Value bytes
// 78 56 34 12: the header, then the path as UTF-16LE without a terminator.
TEST(UpdateRequestRecord, TheTwentyOneByteExample) {
  PlaceOffset record;
  std::memset(&record, 0, sizeof record);
  const uint8_t value[4] = {0x78, 0x56, 0x34, 0x12};
  std::memcpy(record.Value, value, sizeof value);
  uint32_t size = 0;
  uint8_t* block = buildUpdateRequest(FlagALL | FlagX | FlagC, record, String("\\a.exe"), &size);
  ASSERT_NE(block, nullptr);
  const std::vector<uint8_t> expected = {0x02, 0x0B, 0x00, 0x15, 0x78, 0x56, 0x34, 0x12, 0x00, 0x5C, 0x00,
                                         0x41, 0x00, 0x2E, 0x00, 0x45, 0x00, 0x58, 0x00, 0x45, 0x00};
  EXPECT_EQ(std::vector<uint8_t>(block, block + size), expected);
  delete[] block;
}

}  // namespace
