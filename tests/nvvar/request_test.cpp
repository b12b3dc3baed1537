// Get and set requests as the board's SMI handler receives them: the block,
// the registers, the name in UTF-16, the data, the statuses, the one
// repetition after 87h, and what comes back to the caller.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "nvvar/smi_variables.h"
#include "sim/platform/machine.h"
#include "support/board_bench.h"

namespace {

using testsupport::BoardBench;

// 4E2A7C31-9B08-4D5F-8E63-2A1C9F07D4B2 as it lies in memory: as the board
// keeps it, and the 16 bytes the program passes.
const sim::Guid BoardGuid = {0x31, 0x7C, 0x2A, 0x4E, 0x08, 0x9B, 0x5F, 0x4D,
                             0x8E, 0x63, 0x2A, 0x1C, 0x9F, 0x07, 0xD4, 0xB2};
const uint8_t* const Guid = BoardGuid.data();
const uint16_t Port = 0xB2;

sim::BoardSpec boardWith(sim::SmiBehaviour behaviour, uint8_t status = 0x01) {
  sim::BoardSpec desc;
  desc.acpi = sim::AcpiSpec{};
  desc.acpi->smiCmd = Port;
  desc.smiBehaviour = behaviour;
  desc.smiStatus = status;
  return desc;
}

TEST(SmiRequest, NamesBecomeUtf16WithATerminator) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"", {0x00, 0x00}},
      {"\xE9", {0xE9, 0x00, 0x00, 0x00}},
      {"Ab", {'A', 0x00, 'b', 0x00, 0x00, 0x00}},
      {"\x80\xFF", {0x80, 0x00, 0xFF, 0x00, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    uint16_t* wide = SmiVariables::toUtf16(c.name);
    ASSERT_NE(wide, nullptr);
    std::vector<uint8_t> bytes(c.bytes.size());
    std::memcpy(bytes.data(), wide, bytes.size());
    EXPECT_EQ(bytes, c.bytes) << c.name;
    delete[] wide;
  }
}

TEST(SmiRequest, SetRequestAsTheHandlerReceivesIt) {
  BoardBench bench(boardWith(sim::SmiBehaviour::Store));
  SmiVariables variables;
  const uint32_t attributes = 7, size = 9;
  const uint8_t data[9] = {2, 0x10, 0x00, 9, 0x78, 0x56, 0x34, 0x12, 0};
  ASSERT_TRUE(variables.setVariable("KovLumUtility", Guid, &attributes, &size, data));

  ASSERT_EQ(bench.board.smis().size(), 1u);
  const sim::SmiRecord& smi = bench.board.smis()[0];
  EXPECT_EQ(smi.port, Port);
  EXPECT_EQ(smi.command, 0xEF);
  EXPECT_EQ(smi.eax & 0xFFFF, 0x03EFu);
  EXPECT_EQ(uint32_t(smi.block.attributes), 7u);         // offset 20
  EXPECT_EQ(uint32_t(smi.block.dataSize), 9u);           // offset 24
  EXPECT_EQ(uint32_t(smi.block.commandStatus), 0x3EFu);  // offset 32, as sent
  EXPECT_EQ(uint32_t(smi.block.guidAddress), smi.ebx);   // EBX: the block's offset 0
  EXPECT_EQ(smi.esi, smi.ebx + 32);            // ESI: command/status
  EXPECT_EQ(0, std::memcmp(smi.block.guid, Guid, 16));
  EXPECT_EQ(smi.guid, BoardGuid);
  EXPECT_EQ(smi.name, u"KovLumUtility");
  EXPECT_EQ(smi.data, std::vector<uint8_t>(data, data + 9));
  // The data address is the caller's own buffer, below 1 MB.
  EXPECT_EQ(plat::host::hostWindowByte(smi.block.dataAddress), data);
  for (uint32_t address : {smi.ebx, smi.block.nameAddress, smi.block.dataAddress})
    EXPECT_LT(address, 0x100000u);
  EXPECT_EQ(smi.status, 0);

  const sim::Variable* stored = bench.board.variables().find(u"KovLumUtility", BoardGuid);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->attributes, 7u);
  EXPECT_EQ(stored->data, std::vector<uint8_t>(data, data + 9));
}

TEST(SmiRequest, NamesAsTheHandlerReadsThem) {
  const std::pair<const char*, std::u16string> cases[] = {
      {"", u""},
      {"\xE9t\xE9", u"\u00E9t\u00E9"},
      {"KovLumUtility", u"KovLumUtility"},
  };
  for (const auto& [name, wide] : cases) {
    BoardBench bench(boardWith(sim::SmiBehaviour::Ignore));
    SmiVariables variables;
    const uint32_t size = 1;
    const uint8_t data[1] = {0};
    variables.setVariable(name, Guid, nullptr, &size, data);
    ASSERT_EQ(bench.board.smis().size(), 1u) << name;
    EXPECT_EQ(bench.board.smis()[0].name, wide) << name;
  }
}

TEST(SmiRequest, SetIsRepeatedOnceAfter87h) {
  struct Case {
    const char* name;
    sim::SmiBehaviour behaviour;
    uint8_t status;
    bool result;
    std::vector<uint8_t> statuses;  // byte 33 after each SMI
  };
  const Case cases[] = {
      {"stored", sim::SmiBehaviour::Store, 0, true, {0x00}},
      {"87h then 0", sim::SmiBehaviour::BusyOnce, 0, true, {0x87, 0x00}},
      {"87h twice", sim::SmiBehaviour::Busy, 0, false, {0x87, 0x87}},
      {"status 01h", sim::SmiBehaviour::Status, 0x01, false, {0x01}},
      {"status 8Eh", sim::SmiBehaviour::Status, 0x8E, false, {0x8E}},
      {"handler ignores the request", sim::SmiBehaviour::Ignore, 0, false, {0x03}},
  };
  for (const Case& c : cases) {
    BoardBench bench(boardWith(c.behaviour, c.status));
    SmiVariables variables;
    const uint32_t attributes = 7, size = 2;
    const uint8_t data[2] = {0xAB, 0xCD};
    EXPECT_EQ(variables.setVariable("KovLumUtility", Guid, &attributes, &size, data), c.result) << c.name;
    std::vector<uint8_t> statuses;
    for (const sim::SmiRecord& smi : bench.board.smis()) {
      statuses.push_back(smi.status);
      EXPECT_EQ(uint32_t(smi.block.commandStatus), 0x3EFu) << c.name;  // each SMI sends the set code afresh
    }
    EXPECT_EQ(statuses, c.statuses) << c.name;
  }
}

TEST(SmiRequest, CallSmiGivesTheStatusInTheHighByteOnFailure) {
  struct Case {
    sim::SmiBehaviour behaviour;
    uint8_t status;
    bool result;
    uint16_t word;  // the status word afterwards
  };
  const Case cases[] = {
      {sim::SmiBehaviour::Store, 0, true, 0x03EF},  // untouched on success
      {sim::SmiBehaviour::Busy, 0, false, 0x8700},
      {sim::SmiBehaviour::Status, 0x01, false, 0x0100},
      {sim::SmiBehaviour::Ignore, 0, false, 0x0300},
  };
  for (const Case& c : cases) {
    BoardBench bench(boardWith(c.behaviour, c.status));
    SmiVariables variables;
    uint32_t size = 1;
    uint8_t data[1] = {5};
    uint16_t word = SmiVariables::SetCode;
    EXPECT_EQ(variables.callSmi("Name", Guid, nullptr, &size, data, word), c.result) << c.word;
    EXPECT_EQ(word, c.word);
    EXPECT_EQ(bench.board.smis().size(), 1u) << c.word;  // callSmi never repeats
  }
}

TEST(SmiRequest, FailedGetLeavesTheCallersValues) {
  struct Case {
    const char* name;
    sim::SmiBehaviour behaviour;
    uint8_t status;
    uint32_t capacity;
  };
  const Case cases[] = {
      {"status 01h", sim::SmiBehaviour::Status, 0x01, 16},
      {"87h is not repeated for a get", sim::SmiBehaviour::BusyOnce, 0, 16},
      {"unknown variable", sim::SmiBehaviour::Store, 0, 16},
      {"buffer too small: the handler writes the size it needs", sim::SmiBehaviour::Store, 0, 2},
  };
  for (const Case& c : cases) {
    BoardBench bench(boardWith(c.behaviour, c.status));
    if (c.capacity == 2) bench.board.variables().set({u"Known", BoardGuid, 3, {1, 2, 3, 4}});
    SmiVariables variables;
    uint32_t attributes = 0xAAAAAAAA, size = c.capacity;
    uint8_t data[16];
    std::memset(data, 0xEE, sizeof data);
    EXPECT_FALSE(variables.getVariable(c.capacity == 2 ? "Known" : "Unknown", Guid, &attributes, &size, data))
        << c.name;
    EXPECT_EQ(attributes, 0xAAAAAAAAu) << c.name;
    EXPECT_EQ(size, c.capacity) << c.name;
    EXPECT_EQ(bench.board.smis().size(), 1u) << c.name;
    EXPECT_EQ(bench.board.smis()[0].eax & 0xFFFF, 0x01EFu) << c.name;
  }
}

TEST(SmiRequest, SuccessfulGetReturnsSizeAndAttributesWhenAsked) {
  for (bool withAttributes : {false, true}) {
    BoardBench bench(boardWith(sim::SmiBehaviour::Store));
    bench.board.variables().set({u"Setup\u00E9", BoardGuid, 6, {9, 8, 7}});
    SmiVariables variables;
    uint32_t attributes = 0x55, size = 16;
    uint8_t data[16] = {};
    ASSERT_TRUE(variables.getVariable("Setup\xE9", Guid, withAttributes ? &attributes : nullptr, &size, data));
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(attributes, withAttributes ? 6u : 0x55u);
    EXPECT_EQ(std::vector<uint8_t>(data, data + 4), (std::vector<uint8_t>{9, 8, 7, 0}));
    const sim::SmiRecord& smi = bench.board.smis().at(0);
    EXPECT_EQ(uint32_t(smi.block.dataSize), 16u);  // the capacity went to the handler
    EXPECT_EQ(uint32_t(smi.block.commandStatus), 0x1EFu);
    EXPECT_EQ(plat::host::hostWindowByte(smi.block.dataAddress), data);
  }
}

TEST(SmiRequest, WideNameGoesUnchangedAndIsRepeatedAfter87h) {
  BoardBench bench(boardWith(sim::SmiBehaviour::BusyOnce));
  SmiVariables variables;
  const uint16_t name[] = {'W', 0x20AC, 'x', 0};  // a unit above FFh passes as it is
  const uint32_t attributes = 1, size = 1;
  const uint8_t data[1] = {0x42};
  EXPECT_TRUE(variables.setVariableWide(name, Guid, &attributes, &size, data));
  ASSERT_EQ(bench.board.smis().size(), 2u);
  for (const sim::SmiRecord& smi : bench.board.smis()) {
    EXPECT_EQ(smi.name, u"W\u20ACx");
    EXPECT_EQ(plat::host::hostWindowByte(smi.block.nameAddress), reinterpret_cast<const uint8_t*>(name));
  }
}

}  // namespace
