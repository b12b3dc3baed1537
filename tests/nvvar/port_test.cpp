// The SMI command port learnt from the FADT, and no SMI at all without one.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "nvvar/smi_variables.h"
#include "sim/fw/acpi_tables.h"
#include "support/board_bench.h"

namespace {

using testsupport::BoardBench;
using sim::Bytes;

const uint32_t RsdtAt = 0x100000;
const uint32_t FadtAt = 0x101000;

// Raw tables: a root pointer at E0000h, an RSDT listing what is given.
std::vector<sim::RawRegion> rawTables(const std::vector<uint32_t>& listed, const Bytes& fadt) {
  return {{0xE0000, sim::makeRsdp(RsdtAt, 0)}, {RsdtAt, sim::makeRsdt(listed)}, {FadtAt, fadt}};
}

struct PortCase {
  std::string name;
  std::optional<sim::AcpiSpec> acpi;
  std::vector<sim::RawRegion> memory;
  uint16_t port;
};

TEST(SmiPort, LowHalfOfTheFadtsSmiCmdOrNone) {
  sim::AcpiSpec atB2;  // the board's own tables, SMI_CMD B2h
  sim::AcpiSpec at1234;
  at1234.smiCmd = 0x1234;
  sim::AcpiSpec atZero;
  atZero.smiCmd = 0;
  const PortCase cases[] = {
      {"FADT names B2h", atB2, {}, 0xB2},
      {"FADT names 1234h", at1234, {}, 0x1234},
      {"high half of SMI_CMD left out", std::nullopt, rawTables({FadtAt}, sim::makeFadt(0, 0, 0xABCD00B2)), 0xB2},
      {"SMI_CMD 0", atZero, {}, 0},
      {"no ACPI tables", std::nullopt, {}, 0},
      {"RSDT without a FADT", std::nullopt, rawTables({}, sim::makeFadt(0, 0, 0xB2)), 0},
      {"FADT of 49 bytes ends inside SMI_CMD", std::nullopt,
       rawTables({FadtAt}, sim::makeTable("FACP", Bytes(13, 0xB2))), 0},
  };
  for (const PortCase& c : cases) {
    sim::BoardSpec desc;
    desc.acpi = c.acpi;
    desc.memory = c.memory;
    BoardBench bench(desc);
    SmiVariables variables;
    EXPECT_EQ(variables.smiCmdPort, c.port) << c.name;

    // Without a port nothing is raised and both requests fail.
    if (c.port != 0) continue;
    const uint8_t guid[16] = {};
    uint32_t attributes = 7, size = 4;
    uint8_t data[4] = {1, 2, 3, 4};
    EXPECT_FALSE(variables.setVariable("Name", guid, &attributes, &size, data)) << c.name;
    EXPECT_FALSE(variables.getVariable("Name", guid, &attributes, &size, data)) << c.name;
    EXPECT_TRUE(bench.board.smis().empty()) << c.name;
    EXPECT_EQ(bench.board.portWrites(0), 0u) << c.name;
  }
}

}  // namespace
