// The software-SMI variable service: each handler behaviour, the checks of
// the registers against the block, get and set, and the variable file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sim/board.h"
#include "support/files.h"

namespace {

constexpr uint32_t kBlock = 0x7000, kName = 0x7100, kData = 0x7200;
const sim::Guid kGuid = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// Lays a request out in conventional memory as a program does, raises the
// SMI with matching registers, and returns the status byte.
struct Request {
  uint8_t function = sim::kSmiSet;
  std::string name = "KovLumUtility";
  std::vector<uint8_t> data = {2, 0x0B, 0, 0x15};
  uint32_t attributes = 7;
  uint32_t capacity = 0;  // get: size of the buffer
  int32_t esiSkew = 0;    // ESI off its place in the block

  uint8_t send(sim::Board& board) const {
    sim::SmiBlock b{};
    std::memcpy(b.guid, kGuid.data(), 16);
    b.nameAddress = kName;
    b.attributes = attributes;
    b.dataSize = function == sim::kSmiSet ? uint32_t(data.size()) : capacity;
    b.dataAddress = kData;
    b.commandStatus = uint32_t(function) << 8 | sim::kSmiCommand;
    b.guidAddress = kBlock;
    board.placeBytes(kBlock, &b, sizeof b);
    std::vector<uint8_t> wide;
    for (char c : name) wide.insert(wide.end(), {uint8_t(c), 0});
    wide.insert(wide.end(), {0, 0});
    board.placeBytes(kName, wide);
    if (function == sim::kSmiSet) board.placeBytes(kData, data);
    sim::CpuRegisters r;
    r.eax = uint32_t(function) << 8 | sim::kSmiCommand;
    r.ebx = kBlock;
    r.esi = kBlock + 32 + esiSkew;
    r.edx = *board.smiCmdPort();
    board.out(*board.smiCmdPort(), 1, sim::kSmiCommand, &r);
    return board.read8(kBlock + 33);
  }
};

sim::BoardSpec acpiBoard() {
  sim::BoardSpec desc;
  desc.acpi = sim::AcpiSpec{};
  desc.acpi->smiCmd = 0xB2;
  return desc;
}

TEST(SmiHandler, EachBehaviourAnswersTwoSetRequests) {
  struct Case {
    const char* name;
    sim::SmiBehaviour behaviour;
    uint8_t status;  // for SmiBehaviour::Status
    uint8_t first, second;
    bool stored;
  } cases[] = {
      {"store", sim::SmiBehaviour::Store, 0, 0x00, 0x00, true},
      {"ignore leaves the function byte", sim::SmiBehaviour::Ignore, 0, sim::kSmiSet, sim::kSmiSet, false},
      {"busy once, then stores", sim::SmiBehaviour::BusyOnce, 0, 0x87, 0x00, true},
      {"busy always", sim::SmiBehaviour::Busy, 0, 0x87, 0x87, false},
      {"another status", sim::SmiBehaviour::Status, 0x01, 0x01, 0x01, false},
  };
  for (const Case& c : cases) {
    sim::BoardSpec desc = acpiBoard();
    desc.smiBehaviour = c.behaviour;
    desc.smiStatus = c.status;
    sim::Board board(desc);
    Request req;
    EXPECT_EQ(req.send(board), c.first) << c.name;
    EXPECT_EQ(req.send(board), c.second) << c.name;
    EXPECT_EQ(board.variables().find(u"KovLumUtility", kGuid) != nullptr, c.stored) << c.name;
    ASSERT_EQ(board.smis().size(), 2u) << c.name;
    const sim::SmiRecord& r = board.smis().back();
    EXPECT_EQ(r.status, c.second) << c.name;
    EXPECT_EQ(r.name, u"KovLumUtility") << c.name;  // read as the handler saw it, whatever it answered
    EXPECT_EQ(r.guid, kGuid) << c.name;
    EXPECT_EQ(r.data, req.data) << c.name;
  }
}

TEST(SmiHandler, StoredVariableCarriesWhatTheBlockGave) {
  sim::Board board(acpiBoard());
  Request req;
  ASSERT_EQ(req.send(board), 0x00);
  const sim::Variable* v = board.variables().find(u"KovLumUtility", kGuid);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->attributes, 7u);
  EXPECT_EQ(v->data, req.data);
  const sim::SmiRecord& r = board.smis().back();
  EXPECT_EQ(r.port, 0xB2);
  EXPECT_EQ(r.eax & 0xFFFF, 0x03EFu);
  EXPECT_EQ(r.ebx, kBlock);
  EXPECT_EQ(r.esi, kBlock + 32);
  EXPECT_EQ(r.size, 4u);
  EXPECT_EQ(board.read8(kBlock + 32), sim::kSmiCommand);  // only the status byte is written
}

TEST(SmiHandler, RequestsThatDoNotAgreeWithTheirRegistersAreRefused) {
  Request skewed;
  skewed.esiSkew = 4;
  Request unnamed;
  unnamed.name = "";
  struct Case {
    const char* name;
    Request req;
  } cases[] = {{"ESI not at the command field", skewed}, {"empty name", unnamed}};
  for (const Case& c : cases) {
    sim::Board board(acpiBoard());
    EXPECT_EQ(c.req.send(board), sim::kSmiInvalidParameter) << c.name;
    EXPECT_TRUE(board.variables().all().empty()) << c.name;
  }
  sim::Board board(acpiBoard());
  board.out(0xB2, 1, 0xA0);  // another SMI function: not the variable service
  ASSERT_EQ(board.smis().size(), 1u);
  EXPECT_FALSE(board.smis()[0].handled);
}

TEST(SmiHandler, GetAnswersDataSizeAndAttributes) {
  sim::Board board(acpiBoard());
  Request set;
  set.data = {9, 8, 7, 6, 5};
  set.attributes = 3;
  ASSERT_EQ(set.send(board), 0);
  struct Case {
    const char* name;
    std::string var;
    uint32_t capacity;
    uint8_t status;
    bool dataWritten;
  } cases[] = {
      {"fits", "KovLumUtility", 16, 0x00, true},
      {"exact fit", "KovLumUtility", 5, 0x00, true},
      {"buffer too small", "KovLumUtility", 4, sim::kSmiBufferTooSmall, false},
      {"no such variable", "Other", 16, sim::kSmiNotFound, false},
  };
  for (const Case& c : cases) {
    board.placeBytes(kData, std::vector<uint8_t>(16, 0xEE));
    Request get;
    get.function = sim::kSmiGet;
    get.name = c.var;
    get.capacity = c.capacity;
    get.attributes = 0;
    EXPECT_EQ(get.send(board), c.status) << c.name;
    std::vector<uint8_t> buf(5);
    board.readBlock(kData, buf.data(), buf.size());
    EXPECT_EQ(buf == set.data, c.dataWritten) << c.name;
    if (c.status != sim::kSmiNotFound) {
      EXPECT_EQ(board.read32(kBlock + 24), 5u) << c.name;
    }
    if (c.dataWritten) {
      EXPECT_EQ(board.read32(kBlock + 20), 3u) << c.name;
    }
  }
}

TEST(SmiHandler, SetWithoutDataRemovesTheVariable) {
  sim::Board board(acpiBoard());
  Request req;
  ASSERT_EQ(req.send(board), 0);
  req.data.clear();
  EXPECT_EQ(req.send(board), 0);
  EXPECT_TRUE(board.variables().all().empty());
  EXPECT_EQ(req.send(board), sim::kSmiNotFound);
}

TEST(SmiHandler, VariablesPersistInTheNvramFile) {
  testsupport::TempFolder folder("pennaro-nvram");
  sim::BoardSpec desc = acpiBoard();
  desc.nvramFile = folder.path() + "/nvram";  // not there yet: the first board starts empty
  Request req;
  req.data = {0xDE, 0xAD, 0xBE, 0xEF};
  {
    sim::Board first(desc);
    ASSERT_EQ(req.send(first), 0);
  }
  sim::Board second(desc);
  const sim::Variable* v = second.variables().find(u"KovLumUtility", kGuid);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->data, req.data);
  EXPECT_EQ(v->attributes, 7u);
}

TEST(SmiHandler, BoardWithoutAcpiHasNoSmiPort) {
  sim::Board board;
  EXPECT_FALSE(board.smiCmdPort().has_value());
  board.out(0xB2, 1, sim::kSmiCommand);
  EXPECT_TRUE(board.smis().empty());
}

}  // namespace
