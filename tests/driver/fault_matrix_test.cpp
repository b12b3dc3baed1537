// Whole runs for the faults of the board itself: damaged firmware data, no
// SMI port, looping ACPI tables, a handler that is busy once, no keyboard
// controller, a memory manager. What the program writes, its exit code,
// and what stays on disk and in the variable store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver_fixture.h"
#include "sim/platform/machine.h"
#include "sim/fw/acpi_tables.h"

namespace drivertest {
namespace {

struct Fault {
  const char* name;
  void (*apply)(sim::BoardSpec&);
  int exitCode;             // -1: the run ends in the restart
  std::string consoleTail;  // what the console ends with
  size_t smis;
};

void badRecordSum(sim::BoardSpec& d) {
  d.memory.push_back({0xF8000 + 63, {0x00}});  // the sum byte of the only record
}
void smiCmdZero(sim::BoardSpec& d) { d.acpi->smiCmd = 0; }
void noAcpi(sim::BoardSpec& d) { d.acpi.reset(); }
void rsdtListsItself(sim::BoardSpec& d) {
  uint32_t rsdt = d.acpi->tablesAddress;
  d.memory.push_back({rsdt, sim::makeRsdt({rsdt, rsdt + 0x40, rsdt})});
}
void busyOnce(sim::BoardSpec& d) { d.smiBehaviour = sim::SmiBehaviour::BusyOnce; }
// Such a board has no A20 gate either: address bit 20 always passes.
void noKeyboardController(sim::BoardSpec& d) {
  d.kbcPresent = false;
  d.a20On = true;
}

TEST(FaultMatrix, BoardFaultsInAWholeRun) {
  const Fault faults[] = {
      {"bad record sum", badRecordSum, 1, NotThisPlatform, 0},
      {"SMI_CMD 0", smiCmdZero, 1, SetFail, 0},
      {"no ACPI", noAcpi, 1, SetFail, 0},
      {"RSDT that lists itself", rsdtListsItself, -1, SetOk, 1},
      {"handler busy once", busyOnce, -1, SetOk, 2},
      {"no keyboard controller", noKeyboardController, -1, SetOk, 1},
  };
  for (const Fault& f : faults) {
    DriverRun run;
    f.apply(run.desc);
    std::vector<uint8_t> bytes = ShippedFile().bytes();
    run.putFile("\\UPDATE.EXE", bytes);
    RunResult r = run.run("C:\\UPDATE.EXE", {"/C"});
    if (f.exitCode < 0) {
      EXPECT_TRUE(r.restarted) << f.name << ": " << r.out;
      ASSERT_TRUE(run.board().update().has_value()) << f.name;
      EXPECT_TRUE(run.board().update()->applied) << f.name << ": " << run.board().update()->reason;
    } else {
      EXPECT_EQ(r.exitCode, f.exitCode) << f.name;
      EXPECT_FALSE(r.restarted) << f.name;
      EXPECT_TRUE(run.board().variables().all().empty()) << f.name;
    }
    ASSERT_GE(r.console.size(), f.consoleTail.size()) << f.name;
    EXPECT_EQ(r.console.substr(r.console.size() - f.consoleTail.size()), f.consoleTail) << f.name;
    EXPECT_EQ(run.board().smis().size(), f.smis) << f.name;
    EXPECT_EQ(run.fileBytes("\\UPDATE.EXE"), bytes) << f.name;
  }
}

TEST(FaultMatrix, MemoryManagerStopsTheRunBeforeAnyHardware) {
  DriverRun run;
  run.putFile("\\UPDATE.EXE", ShippedFile().bytes());
  plat::host::setProtectedMode(true);
  RunResult r = run.run("C:\\UPDATE.EXE", {"/C"});
  plat::host::setProtectedMode(false);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.console, Banner);
  EXPECT_NE(r.out.find("protected mode"), std::string::npos) << r.out;
  EXPECT_TRUE(run.board().portLog().empty());
  EXPECT_FALSE(run.board().a20());
  EXPECT_TRUE(run.board().smis().empty());
}

}  // namespace
}  // namespace drivertest
