// BOARDCAP's capture on the host, over the board model: a capture replays
// as the board it was taken from, it changes nothing on the machine, and a
// capture that cannot be finished leaves nothing that looks like one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>

#include "../driver/driver_fixture.h"
#include "host_capture.h"
#include "platform/host/host.h"
#include "sim/platform/machine.h"
#include "sim/fw/acpi_tables.h"
#include "sim/board_toml.h"
#include "sim/fw/layout.h"

namespace fs = std::filesystem;
using capturetest::HostCapture;
using capturetest::sampleBoard;

namespace {

const std::string Folder = "\\CAP";
const std::string V86Refusal =
    "The processor runs in protected mode (a memory manager or another V86 monitor is active). Start the "
    "computer in real mode without a memory manager and try again.\n";

// What BOARDCAP saves of a board, loaded back as a board of its own.
sim::BoardSpec captured(const sim::BoardSpec& board) {
  HostCapture machine(board);
  capturetest::CaptureResult r = machine.run({Folder});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  sim::BoardSpec back;
  std::string error;
  EXPECT_TRUE(sim::loadBoardFile(machine.hostPath(Folder), back, error)) << error;
  return back;
}

// ACPI tables that test the walk's edges: an RSDT that lists the FADT twice,
// a table in conventional memory and one of 128 KB, of which only the
// header is there.
sim::BoardSpec edgeTables() {
  sim::BoardSpec board;
  board.firmware = sim::FirmwareSpec{"DEMO-BOARD", "P2.05", "2016/03/09", "2.00", 0xF8000};
  const uint32_t rsdt = 0x7FE0000, fadt = rsdt + 0x100, facs = rsdt + 0x200, dsdt = rsdt + 0x240,
                 big = rsdt + 0x400, low = 0x500;
  board.memory.push_back({0xF6000, sim::makeRsdp(rsdt, 0)});
  board.memory.push_back({rsdt, sim::makeRsdt({fadt, fadt, low, big})});
  board.memory.push_back({fadt, sim::makeFadt(facs, dsdt, 0xB2)});
  board.memory.push_back({facs, sim::makeFacs()});
  board.memory.push_back({dsdt, sim::makeDsdt()});
  std::vector<uint8_t> header(sizeof(sim::AcpiHeader), 0);
  std::memcpy(header.data(), "SSDT\x00\x00\x02\x00", 8);  // length 20000h
  board.memory.push_back({big, header});
  return board;
}

struct DriverOutcome {
  drivertest::RunResult run;
  std::vector<sim::SmiRecord> smis;
  std::vector<sim::Variable> variables;
  std::optional<sim::UpdateResult> update;
};

DriverOutcome runProgram(const sim::BoardSpec& board, sim::SmiBehaviour handler) {
  drivertest::DriverRun d;
  d.desc = board;
  d.desc.smiBehaviour = handler;
  d.putFile("\\TOOLS\\UPDATE.EXE", drivertest::ShippedFile().bytes());
  DriverOutcome o;
  o.run = d.run("C:\\TOOLS\\UPDATE.EXE", {"/C"});
  o.smis = d.board().smis();
  o.variables = d.board().variablesLeft();
  o.update = d.board().update();
  return o;
}

TEST(HostCapture, ReplaysAsTheBoardItWasTakenFrom) {
  struct Case {
    const char* name;
    sim::BoardSpec board;
    sim::SmiBehaviour handler;
  } cases[] = {
      {"demo", sampleBoard("demo.toml"), sim::SmiBehaviour::Store},
      {"demo, handler ignores", sampleBoard("demo.toml"), sim::SmiBehaviour::Ignore},
      {"demo, handler busy once", sampleBoard("demo.toml"), sim::SmiBehaviour::BusyOnce},
      {"no-record", sampleBoard("no-record.toml"), sim::SmiBehaviour::Store},
      {"no-kbc", sampleBoard("no-kbc.toml"), sim::SmiBehaviour::Store},
      {"slow-kbc", sampleBoard("slow-kbc.toml"), sim::SmiBehaviour::Store},
      {"block-move", sampleBoard("block-move.toml"), sim::SmiBehaviour::Store},
      {"amd-family10h", sampleBoard("amd-family10h.toml"), sim::SmiBehaviour::Busy},
      {"dump", sampleBoard("dump/dump.toml"), sim::SmiBehaviour::Store},
      {"walk's edges", edgeTables(), sim::SmiBehaviour::Store},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DriverOutcome original = runProgram(c.board, c.handler);
    DriverOutcome replay = runProgram(captured(c.board), c.handler);
    EXPECT_EQ(replay.run.exitCode, original.run.exitCode);
    EXPECT_EQ(replay.run.restarted, original.run.restarted);
    EXPECT_EQ(replay.run.console, original.run.console);
    EXPECT_EQ(replay.run.out, original.run.out);
    ASSERT_EQ(replay.smis.size(), original.smis.size());
    for (size_t i = 0; i < original.smis.size(); ++i) {
      EXPECT_EQ(replay.smis[i].port, original.smis[i].port);
      EXPECT_EQ(replay.smis[i].status, original.smis[i].status);
      EXPECT_EQ(replay.smis[i].name, original.smis[i].name);
      EXPECT_EQ(replay.smis[i].data, original.smis[i].data);
    }
    ASSERT_EQ(replay.variables.size(), original.variables.size());
    for (size_t i = 0; i < original.variables.size(); ++i) EXPECT_EQ(replay.variables[i].data, original.variables[i].data);
    ASSERT_EQ(replay.update.has_value(), original.update.has_value());
    if (original.update) {
      EXPECT_EQ(replay.update->applied, original.update->applied);
    }
  }
}

TEST(HostCapture, KeepsEachStructureOfTheWalkOnceAndPlacesNoneInConventionalMemory) {
  HostCapture machine(edgeTables());
  ASSERT_EQ(machine.run({Folder}).exitCode, 0);
  // RSDP, RSDT, FACP (listed twice, kept once), the low table, the 128 KB
  // one (its header only), FACS, DSDT.
  std::map<std::string, uintmax_t> sizes;
  for (const std::string& f : machine.files(Folder)) sizes[f] = fs::file_size(machine.hostPath(Folder) + "/" + f);
  EXPECT_EQ(sizes["ACPI00.BIN"], 36u);
  EXPECT_EQ(sizes["ACPI01.BIN"], 36u + 4 * 4);
  EXPECT_EQ(sizes["ACPI02.BIN"], sim::FadtLength);
  EXPECT_EQ(sizes["ACPI03.BIN"], 36u);  // the low one: its header
  EXPECT_EQ(sizes["ACPI04.BIN"], 36u);  // the long one: its header
  EXPECT_EQ(sizes["ACPI05.BIN"], 64u);  // FACS
  EXPECT_EQ(sizes.count("ACPI07.BIN"), 0u);
  sim::BoardSpec back = captured(edgeTables());
  for (const sim::RawRegion& r : back.memory) EXPECT_GE(r.address, sim::ConventionalSize);
  EXPECT_EQ(back.memory.size(), 1u + 6);  // the ROM area and six tables
}

// What a capture must leave as it found it: all memory, every
// configuration space, the processor's registers; the only port writes are
// mechanism #1's address and the A20 sequence, and no SMI is raised.
TEST(HostCapture, OnlyReadsTheMachine) {
  for (const char* file : {"demo.toml", "no-kbc.toml", "amd-family10h.toml", "dump/dump.toml"}) {
    SCOPED_TRACE(file);
    HostCapture machine(sampleBoard(file));
    sim::Board& b = machine.board();
    std::vector<sim::MemoryChunk> memory = b.memory().chunks();
    std::map<uint32_t, std::vector<uint8_t>> config;
    for (uint32_t at = 0; at < 3 * 256; ++at) {
      if (auto* f = b.pci().function(uint8_t(at >> 8), uint8_t(at >> 3 & 0x1F), uint8_t(at & 7))) config[at] = *f;
    }
    ASSERT_EQ(machine.run({Folder}).exitCode, 0);
    EXPECT_TRUE(b.smis().empty());
    for (const sim::MsrAccess& m : b.cpu().msrLog()) EXPECT_FALSE(m.write) << std::hex << m.msr;
    for (const sim::PortAccess& p : b.portLog()) {
      bool allowed = (p.port == 0xCF8 && p.size == 4) || p.port == 0x60 || p.port == 0x64;
      EXPECT_TRUE(!p.write || allowed) << std::hex << p.port;
    }
    ASSERT_EQ(b.memory().chunks().size(), memory.size());
    for (size_t i = 0; i < memory.size(); ++i)
      EXPECT_TRUE(b.memory().chunks()[i].bytes == memory[i].bytes) << std::hex << memory[i].base;
    for (const auto& [at, bytes] : config)
      EXPECT_TRUE(*b.pci().function(uint8_t(at >> 8), uint8_t(at >> 3 & 0x1F), uint8_t(at & 7)) == bytes) << at;
  }
}

TEST(HostCapture, WhatTheBoardFileRecords) {
  sim::BoardSpec amd = sampleBoard("amd-family10h.toml");
  sim::BoardSpec back = captured(amd);
  EXPECT_EQ(back.cpu.vendor, "AuthenticAMD");
  EXPECT_EQ(back.cpu.family, 0x10u);
  EXPECT_EQ(back.cpu.model, 4u);
  EXPECT_EQ(back.cpu.stepping, 2u);
  EXPECT_EQ(back.cpu.msrs.at(sim::MsrNbCfg), 0x0008000000000010u);  // before the program sets bit 46
  EXPECT_EQ(back.ecamBase, amd.ecamBase);
  EXPECT_EQ(back.pciDevices.size(), 2u + 5);  // two functions and the northbridge's five
  EXPECT_EQ(back.smiBehaviour, sim::SmiBehaviour::Store);  // the replay's default

  amd.cpu.msrs[sim::MsrNbCfg] = 0x8000400000000010;  // bit 63: past TOML's positive integers
  amd.cpu.family = 0x15;
  amd.cpu.model = 0x30;
  back = captured(amd);
  EXPECT_EQ(back.cpu.msrs.count(sim::MsrNbCfg), 0u);  // no family 10h node, so not read
  EXPECT_EQ(back.cpu.family, 0x15u);
  EXPECT_EQ(back.cpu.model, 0x30u);
  amd.cpu.family = 0x10;
  back = captured(amd);
  EXPECT_EQ(back.cpu.msrs.at(sim::MsrNbCfg), 0x8000400000000010u);

  back = captured(sampleBoard("no-kbc.toml"));
  EXPECT_FALSE(back.kbcPresent);
  EXPECT_TRUE(back.a20On);
  sim::BoardSpec noWindow = sampleBoard("demo.toml");
  noWindow.ecamBase.reset();
  back = captured(noWindow);
  EXPECT_FALSE(back.ecamBase.has_value());
  ASSERT_EQ(back.pciDevices.size(), 3u);  // bus 0 only, 256 bytes each through CF8h
  EXPECT_EQ(back.pciDevices[0].config.size(), 0x100u);
}

TEST(HostCapture, TheSummaryNamesWhatWasFound) {
  HostCapture machine(sampleBoard("demo.toml"));
  capturetest::CaptureResult r = machine.run({Folder});
  for (const char* line :
       {"Firmware record: DEMO-BOARD P2.05, 2016/03/09, minimum 2.00\n", "ACPI: SMI_CMD 00B2h; 5 structures:\n",
        "  RSDP RSDT FACP FACS DSDT\n", "PCI bus 0: 3 functions; configuration window at E0000000h\n",
        "Processor: GenuineIntel family 06h model 0Fh stepping Bh\n", "Keyboard controller: answers; A20 on\n",
        "Written: 10 files, "})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  HostCapture bare(sampleBoard("no-record.toml"));
  EXPECT_NE(bare.run({}).out.find("Firmware record: none found in E0000h..FFFFFh\n"), std::string::npos);
  EXPECT_GT(bare.files("").size(), 1u);  // the current folder: the drive's root
}

// A disk that fills up at any point of the capture: exit code 1, the
// message names the file, and the folder keeps none of the capture's files;
// the board file of an earlier, complete capture is gone too.
TEST(HostCapture, AFullDiskLeavesNoCapture) {
  HostCapture machine(sampleBoard("demo.toml"));
  ASSERT_EQ(machine.run({Folder}).exitCode, 0);
  uintmax_t total = 0, board = fs::file_size(machine.hostPath(Folder) + "/BOARD.TOM");
  for (const std::string& f : machine.files(Folder)) total += fs::file_size(machine.hostPath(Folder) + "/" + f);
  struct Case {
    std::string folder;
    long long free;
    const char* file;
  } cases[] = {{"\\FULL1", 0, "ROM.BIN"},
               {"\\FULL2", 70000, "ROM.BIN"},
               {"\\FULL3", 0x20000 + 50, "ACPI01.BIN"},
               {"\\FULL4", static_cast<long long>(total - board), "BOARD.TMP"},  // the board file's first line
               {"\\FULL5", static_cast<long long>(total - 1), "BOARD.TMP"},      // its last byte
               {Folder, 70000, "ROM.BIN"}};                                     // over the earlier capture
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder + " " + std::to_string(c.free));
    machine.makeFolder(c.folder);
    plat::host::diskFaults().freeBytes = c.free;
    capturetest::CaptureResult r = machine.run({c.folder});
    plat::host::diskFaults().freeBytes = -1;
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("Could not write " + std::string(c.file) + " (disk full"), std::string::npos) << r.out;
    std::vector<std::string> left = machine.files(c.folder);
    if (c.folder != Folder) {
      EXPECT_TRUE(left.empty());
    }
    for (const std::string& f : left) EXPECT_TRUE(f != "BOARD.TOM" && f != "BOARD.TMP" && f != c.file) << f;
  }
}

TEST(HostCapture, RefusesUnderAV86MonitorBeforeTouchingTheHardware) {
  HostCapture machine(sampleBoard("demo.toml"));
  plat::host::setProtectedMode(true);
  capturetest::CaptureResult r = machine.run({});
  plat::host::setProtectedMode(false);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "BOARDCAP v1.0: saves what the update program reads on this machine\n" + V86Refusal);
  EXPECT_TRUE(machine.board().portLog().empty());
  EXPECT_EQ(machine.files(""), std::vector<std::string>{"CAP"});
}

TEST(HostCapture, CommandLineMistakesWriteNothing) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"/?"}, "Usage: BOARDCAP [FOLDER]"},
      {{"\\A", "\\B"}, "Usage: BOARDCAP [FOLDER]"},
      {{std::string(51, 'D')}, "The folder name is longer than 50 characters"},
      {{"\\NO\\SUCH"}, "Could not write ROM.BIN"},  // MD makes one level, not two
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    HostCapture machine(sampleBoard("demo.toml"));
    capturetest::CaptureResult r = machine.run(c.args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    EXPECT_EQ(machine.files(""), std::vector<std::string>{"CAP"});
    EXPECT_TRUE(machine.files(Folder).empty());
  }
}

// A folder that is not there is made, one level as MD makes it; a capture
// that then fails takes the folder away with its files.
TEST(HostCapture, MakesAMissingFolderOneLevelDeep) {
  HostCapture machine(sampleBoard("demo.toml"));
  for (const char* folder : {"\\NEW", "\\NEW2\\"}) {
    SCOPED_TRACE(folder);
    capturetest::CaptureResult r = machine.run({folder});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    std::vector<std::string> files = machine.files(folder);
    EXPECT_NE(std::find(files.begin(), files.end(), "BOARD.TOM"), files.end()) << r.out;
  }
  plat::host::diskFaults().freeBytes = 70000;
  capturetest::CaptureResult full = machine.run({"\\FULL"});
  plat::host::diskFaults().freeBytes = -1;
  EXPECT_EQ(full.exitCode, 1);
  EXPECT_NE(full.out.find("Could not write ROM.BIN"), std::string::npos) << full.out;
  EXPECT_EQ(machine.files(""), (std::vector<std::string>{"CAP", "NEW", "NEW2"}));
}

}  // namespace
