// Ports on the simulated board, observed through its port log: blocks with
// and without skip lists, index/data pairs, and the refresh wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hw_board.h"

using hwtest::HwBoard;

namespace {

const uint16_t IndexPort = 0x80;  // nothing answers here: writes are only logged
const uint16_t DataPort = 0x61;   // flips bit 4 on every read: consecutive reads differ

// The log is cleared at construction, so each test sees only the accesses it makes.
struct PortBoard : HwBoard {
  PortBoard() { board.clearPortLog(); }
  std::vector<sim::PortAccess> log() const { return board.portLog(); }
};

// The ports of the read or the write accesses, kept in log order.
std::vector<uint16_t> ports(const std::vector<sim::PortAccess>& log, bool write) {
  std::vector<uint16_t> p;
  for (const sim::PortAccess& a : log)
    if (a.write == write) p.push_back(a.port);
  return p;
}

struct BlockCase {
  const char* name;
  uint16_t port;
  uint32_t count;
  // Offsets within the block, in any order.
  std::vector<uint16_t> skip;
  std::vector<uint16_t> touched;  // ports in order
};

class PortBlocks : public ::testing::TestWithParam<BlockCase> {};

// The buffer starts at 5Ah, so a skipped byte that is zeroed shows up, while every byte read comes
// back FFh because nothing answers at these ports.
TEST_P(PortBlocks, ReadTouchesThePortsAndZeroesSkippedBytes) {
  const BlockCase& c = GetParam();
  PortBoard b;
  std::vector<uint8_t> buf(c.count, 0x5A);
  b.hw->readPortBlock(c.port, buf.data(), c.count, uint16_t(c.skip.size()), c.skip.data());
  EXPECT_EQ(ports(b.log(), false), c.touched);
  for (uint16_t s : c.skip) EXPECT_EQ(buf[s], 0) << "skipped byte " << s;
  for (uint32_t i = 0; i < c.count; ++i) {
    bool skipped = std::find(c.skip.begin(), c.skip.end(), i) != c.skip.end();
    if (!skipped) {
      EXPECT_EQ(buf[i], 0xFF) << "byte " << i;  // nothing answers: all bits set
    }
  }
}

// Each write must carry the source byte at its own offset; port − base is taken in 16 bits, so in
// the wrapping case 0000h − FFFEh gives offset 2.
TEST_P(PortBlocks, WriteTouchesThePortsAndPassesOverSkippedSourceBytes) {
  const BlockCase& c = GetParam();
  PortBoard b;
  std::vector<uint8_t> src(c.count);
  for (uint32_t i = 0; i < c.count; ++i) src[i] = uint8_t(0xA0 + i);
  b.hw->writePortBlock(c.port, src.data(), c.count, uint16_t(c.skip.size()), c.skip.data());
  std::vector<sim::PortAccess> log = b.log();
  EXPECT_EQ(ports(log, true), c.touched);
  for (const sim::PortAccess& a : log) EXPECT_EQ(a.value, 0xA0u + uint16_t(a.port - c.port)) << "port " << a.port;
}

// The {3, 0} list shows that skip order does not matter; the block at FFFEh wraps to 0000h after
// FFFFh.
INSTANTIATE_TEST_SUITE_P(
    HwPorts, PortBlocks,
    ::testing::Values(BlockCase{"plain", 0x300, 4, {}, {0x300, 0x301, 0x302, 0x303}},
                      BlockCase{"skip_2", 0x300, 4, {2}, {0x300, 0x301, 0x303}},
                      BlockCase{"skip_first_and_last", 0x300, 4, {3, 0}, {0x301, 0x302}},
                      BlockCase{"port_wraps_in_16_bits", 0xFFFE, 4, {}, {0xFFFE, 0xFFFF, 0x0000, 0x0001}},
                      BlockCase{"count_zero", 0x300, 0, {}, {}}),
    [](const ::testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.name); });

// Without a count the block covers 256 ports, 400h to 4FFh: port 500h is never touched, and 407h
// is missed once by each skipping form.
TEST(HwPorts, FormsWithoutCountMove256Bytes) {
  PortBoard b;
  uint8_t buf[256];
  const uint16_t skip[] = {7};
  b.hw->readPortBlock(0x400, buf);
  b.hw->readPortBlock(0x400, buf, 1, skip);
  b.hw->writePortBlock(0x400, buf);
  b.hw->writePortBlock(0x400, buf, 1, skip);
  EXPECT_EQ(b.board.portReads(0x400), 2u);
  EXPECT_EQ(b.board.portReads(0x4FF), 2u);
  EXPECT_EQ(b.board.portReads(0x407), 1u);
  EXPECT_EQ(b.board.portWrites(0x4FF), 2u);
  EXPECT_EQ(b.board.portWrites(0x407), 1u);
  EXPECT_EQ(b.board.portReads(0x500) + b.board.portWrites(0x500), 0u);
}

// Each data byte belongs to the index written just before it.
struct IndexedRead {
  std::vector<uint8_t> indexes;
  uint32_t composed;  // the data bytes placed by index, lowest index least significant
};

// Tracks the last index written and places each data read at byte (index − first) in 8 bits, for
// offsets 0..3 only; with first FEh, index 01h gives offset 3, the top byte.
IndexedRead indexedRead(const std::vector<sim::PortAccess>& log, uint8_t first) {
  IndexedRead r{{}, 0};
  uint8_t index = 0;
  for (const sim::PortAccess& a : log) {
    if (a.write && a.port == IndexPort) {
      index = uint8_t(a.value);
      r.indexes.push_back(index);
    } else if (!a.write && a.port == DataPort && uint8_t(index - first) < 4) {
      r.composed |= a.value << (8 * uint8_t(index - first));
    }
  }
  return r;
}

// The data port changes on every read, so composed matches the result only if each data byte
// landed at the position of its own index.
TEST(HwIndexed, ReadsTheHighestIndexFirst) {
  struct Case {
    int width;
    uint8_t index;
    std::vector<uint8_t> order;
  };
  const Case cases[] = {
      {8, 0x10, {0x10}},
      {16, 0x10, {0x11, 0x10}},
      {32, 0x10, {0x13, 0x12, 0x11, 0x10}},
      {32, 0xFE, {0x01, 0x00, 0xFF, 0xFE}},  // index arithmetic in 8 bits
  };
  for (const Case& c : cases) {
    PortBoard b;
    uint32_t got = c.width == 8    ? b.hw->readIndexed8(IndexPort, DataPort, c.index)
                   : c.width == 16 ? b.hw->readIndexed16(IndexPort, DataPort, c.index)
                                   : b.hw->readIndexed32(IndexPort, DataPort, c.index);
    IndexedRead r = indexedRead(b.log(), c.index);
    EXPECT_EQ(r.indexes, c.order) << "width " << c.width << " index " << int(c.index);
    EXPECT_EQ(got, r.composed) << "width " << c.width << " index " << int(c.index);
  }
}

// The low byte goes out first, on the lowest index; at FFh the following indexes wrap in 8 bits to
// 00h, 01h, 02h.
TEST(HwIndexed, WritesTheLowestIndexFirst) {
  struct Case {
    int width;
    uint8_t index;
    uint32_t value;
    std::vector<uint32_t> pairs;  // index, data, index, data ...
  };
  const Case cases[] = {
      {8, 0x10, 0x5A, {0x10, 0x5A}},
      {16, 0x10, 0x1234, {0x10, 0x34, 0x11, 0x12}},
      {32, 0x10, 0x12345678, {0x10, 0x78, 0x11, 0x56, 0x12, 0x34, 0x13, 0x12}},
      {32, 0xFF, 0x12345678, {0xFF, 0x78, 0x00, 0x56, 0x01, 0x34, 0x02, 0x12}},
  };
  for (const Case& c : cases) {
    PortBoard b;
    if (c.width == 8) b.hw->writeIndexed8(IndexPort, DataPort, c.index, uint8_t(c.value));
    if (c.width == 16) b.hw->writeIndexed16(IndexPort, DataPort, c.index, uint16_t(c.value));
    if (c.width == 32) b.hw->writeIndexed32(IndexPort, DataPort, c.index, c.value);
    std::vector<uint32_t> pairs;
    for (const sim::PortAccess& a : b.log()) {
      // The accesses must strictly alternate, index then data.
      EXPECT_EQ(a.port, pairs.size() % 2 ? DataPort : IndexPort);
      pairs.push_back(a.value);
    }
    EXPECT_EQ(pairs, c.pairs) << "width " << c.width << " index " << int(c.index);
  }
}

TEST(HwIndexed, BlocksWalkFirstToEndAndSkipListedIndexes) {
  PortBoard b;
  uint8_t buf[4] = {0x5A, 0x5A, 0x5A, 0x5A};
  const uint16_t skip[] = {0xFF};
  // The range FEh up to 102h (exclusive) gives buf[0..3] for indexes FEh, FFh, 100h and 101h; FFh
  // is skipped, so no index is sent for it and buf[1] is zeroed.
  b.hw->readIndexedBlock(IndexPort, DataPort, 0xFE, buf, 0x102, 1, skip);
  IndexedRead r = indexedRead(b.log(), 0);
  EXPECT_EQ(r.indexes, (std::vector<uint8_t>{0xFE, 0x00, 0x01}));  // 100h and 101h go out as 00h, 01h
  EXPECT_EQ(buf[1], 0);
  EXPECT_NE(buf[0], buf[2]);  // consecutive data reads differ on this port

  b.board.clearPortLog();
  const uint8_t src[3] = {0x11, 0x22, 0x33};
  const uint16_t skipMiddle[] = {0x41};
  // The source is indexed by index − first, so src[1] (22h) is passed over along with index 41h.
  b.hw->writeIndexedBlock(IndexPort, DataPort, 0x40, src, 0x43, 1, skipMiddle);
  std::vector<uint32_t> values;
  for (const sim::PortAccess& a : b.log()) values.push_back(a.value);
  EXPECT_EQ(values, (std::vector<uint32_t>{0x40, 0x11, 0x42, 0x33}));
}

TEST(HwIndexed, BlockFormsWithoutRangeCoverAll256Indexes) {
  PortBoard b;
  uint8_t buf[256];
  const uint16_t skip[] = {0x80};
  b.hw->readIndexedBlock(IndexPort, DataPort, buf);
  b.hw->writeIndexedBlock(IndexPort, DataPort, buf, 1, skip);
  EXPECT_EQ(b.board.portReads(DataPort), 256u);
  EXPECT_EQ(b.board.portWrites(DataPort), 255u);
  // The index port sees 256 index writes from the read and 255 from the write, 511 in all.
  EXPECT_EQ(b.board.portWrites(IndexPort), 511u);
}

TEST(HwRefreshWait, ReadsOnceMoreThanTheToggles) {
  for (uint16_t count : {0, 1, 5}) {
    PortBoard b;
    EXPECT_TRUE(b.hw->waitRefreshToggles(count));
    // The first read takes the reference bit, and each later read that sees it changed counts one
    // toggle; port 61h flips on every read, so count toggles take count + 1 reads and a count of
    // zero reads nothing.
    EXPECT_EQ(b.board.portReads(0x61), count == 0 ? 0u : count + 1u) << "count " << count;
  }
}

TEST(HwRefreshWait, GivesUpWhenTheBitNeverMoves) {
  HwBoard b;
  // With no board attached the bit never moves, so the wait must give up and report false; the
  // board is attached again before b goes out of scope.
  plat::host::attachBoard(nullptr);  // nothing answers: port 61h reads FFh for ever
  EXPECT_FALSE(b.hw->waitRefreshToggles(3));
  plat::host::attachBoard(&b.board);
}

}  // namespace
