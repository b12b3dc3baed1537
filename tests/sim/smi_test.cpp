// The software-SMI variable service: each handler behaviour, the checks of
// the registers against the block, get and set, and the variable file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sim/board.h"
#include "support/files.h"

namespace {

const uint32_t Block = 0x7000, Name = 0x7100, Data = 0x7200;
const sim::Guid AnyGuid = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// Lays a request out in conventional memory as a program does, raises the
// SMI with matching registers, and returns the status byte.
struct Request {
  uint8_t function = sim::SmiSet;
  std::string name = "KovLumUtility";
  std::vector<uint8_t> data = {2, 0x0B, 0, 0x15};
  uint32_t attributes = 7;
  uint32_t capacity = 0;  // get: size of the buffer
  int32_t esiSkew = 0;    // ESI off its place in the block

  uint8_t send(sim::Board& board) const {
    sim::SmiBlock b{};
    std::memcpy(b.guid, AnyGuid.data(), 16);
    b.nameAddress = Name;
    b.attributes = attributes;
    b.dataSize = function == sim::SmiSet ? uint32_t(data.size()) : capacity;
    b.dataAddress = Data;
    b.commandStatus = uint32_t(function) << 8 | sim::SmiCommand;
    b.guidAddress = Block;
    board.placeBytes(Block, &b, sizeof b);
    std::vector<uint8_t> wide;
    for (char c : name) wide.insert(wide.end(), {uint8_t(c), 0});
    wide.insert(wide.end(), {0, 0});
    board.placeBytes(Name, wide);
    if (function == sim::SmiSet) board.placeBytes(Data, data);
    sim::SmiRegisters r;
    r.eax = uint32_t(function) << 8 | sim::SmiCommand;
    r.ebx = Block;
    r.esi = Block + 32 + esiSkew;
    r.edx = *board.smiCmdPort();
    board.out(*board.smiCmdPort(), 1, sim::SmiCommand, &r);
    return board.read8(Block + 33);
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
      {"ignore leaves the function byte", sim::SmiBehaviour::Ignore, 0, sim::SmiSet, sim::SmiSet, false},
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
    EXPECT_EQ(board.variables().find(u"KovLumUtility", AnyGuid) != nullptr, c.stored) << c.name;
    ASSERT_EQ(board.smis().size(), 2u) << c.name;
    const sim::SmiRecord& r = board.smis().back();
    EXPECT_EQ(r.status, c.second) << c.name;
    EXPECT_EQ(r.name, u"KovLumUtility") << c.name;  // read as the handler saw it, whatever it answered
    EXPECT_EQ(r.guid, AnyGuid) << c.name;
    EXPECT_EQ(r.data, req.data) << c.name;
  }
}

TEST(SmiHandler, StoredVariableCarriesWhatTheBlockGave) {
  sim::Board board(acpiBoard());
  Request req;
  ASSERT_EQ(req.send(board), 0x00);
  const sim::Variable* v = board.variables().find(u"KovLumUtility", AnyGuid);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->attributes, 7u);
  EXPECT_EQ(v->data, req.data);
  const sim::SmiRecord& r = board.smis().back();
  EXPECT_EQ(r.port, 0xB2);
  EXPECT_EQ(r.eax & 0xFFFF, 0x03EFu);
  EXPECT_EQ(r.ebx, Block);
  EXPECT_EQ(r.esi, Block + 32);
  EXPECT_EQ(r.size, 4u);
  EXPECT_EQ(board.read8(Block + 32), sim::SmiCommand);  // only the status byte is written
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
    EXPECT_EQ(c.req.send(board), sim::SmiInvalidParameter) << c.name;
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
      {"buffer too small", "KovLumUtility", 4, sim::SmiBufferTooSmall, false},
      {"no such variable", "Other", 16, sim::SmiNotFound, false},
  };
  for (const Case& c : cases) {
    board.placeBytes(Data, std::vector<uint8_t>(16, 0xEE));
    Request get;
    get.function = sim::SmiGet;
    get.name = c.var;
    get.capacity = c.capacity;
    get.attributes = 0;
    EXPECT_EQ(get.send(board), c.status) << c.name;
    std::vector<uint8_t> buf(5);
    board.readBlock(Data, buf.data(), buf.size());
    EXPECT_EQ(buf == set.data, c.dataWritten) << c.name;
    if (c.status != sim::SmiNotFound) {
      EXPECT_EQ(board.read32(Block + 24), 5u) << c.name;
    }
    if (c.dataWritten) {
      EXPECT_EQ(board.read32(Block + 20), 3u) << c.name;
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
  EXPECT_EQ(req.send(board), sim::SmiNotFound);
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
  const sim::Variable* v = second.variables().find(u"KovLumUtility", AnyGuid);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->data, req.data);
  EXPECT_EQ(v->attributes, 7u);
}

TEST(SmiHandler, BoardWithoutAcpiHasNoSmiPort) {
  sim::Board board;
  EXPECT_FALSE(board.smiCmdPort().has_value());
  board.out(0xB2, 1, sim::SmiCommand);
  EXPECT_TRUE(board.smis().empty());
}

}  // namespace
