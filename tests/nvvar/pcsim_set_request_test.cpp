// The real PENNARO.EXE in pcsim: its set request of KovLumUtility as the
// board's SMI handler receives it, under each handler behaviour, without
// ACPI, and on the board made of raw dumps with the root pointer moved
// across the ROM dump. Slow: every run emulates the whole program.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "dump_rom.h"
#include "support/files.h"
#include "support/pack_run.h"
#include "support/pcsim_workspace.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Bytes = std::vector<uint8_t>;

const uint16_t FadtPort = 0x0EB2;  // no default: it can only come from the FADT

// A run of pennaro-pack that must succeed; its output on failure.
void mustRun(const testsupport::ProgramRun& run) {
  ASSERT_EQ(run.exitCode, 0) << PENNARO_PACK << ": " << run.out << run.err;
}

// The board with the demo firmware record; ACPI tables with SMI_CMD at
// FadtPort when acpi is set; the handler behaviour named as in board files.
std::string demoBoard(bool acpi, const std::string& handler) {
  std::string t =
      "name = \"smi\"\n"
      "[firmware]\nmodel = \"DEMO-BOARD\"\nversion = \"P2.05\"\ndate = \"2016/03/09\"\n"
      "min_version = \"2.00\"\nrecord_address = 0xF8000\n"
      "[smi]\nhandler = \"" + handler + "\"\n";
  if (acpi) t += "[acpi]\nsmi_cmd = " + std::to_string(FadtPort) + "\n";
  return t;
}

class SetRequestInPcsim : public testing::Test {
 protected:
  // One shipped file for every run: PENNARO.EXE, Place_Offset, a DEMO-BOARD image.
  static void SetUpTestSuite() {
    folder_ = std::make_unique<testsupport::TempFolder>("pennaro-smi");
    work_ = folder_->path();
    fs::path image = work_ / "image.bin";
    shipped_ = work_ / "PENNARO.EXE";
    mustRun(testsupport::makeImage(PENNARO_PACK, image, {"DEMO-BOARD", "P2.05"}));
    mustRun(testsupport::packShipped(PENNARO_PACK, PENNARO_EXE, image, "NEWBIOS", shipped_));
  }
  static void TearDownTestSuite() { folder_.reset(); }

  // Runs the shipped file from C:\ on the board text in w; the report of the run.
  json run(testsupport::PcsimWorkspace& w, const std::string& name, const std::string& boardText,
           const std::vector<std::string>& options = {}) {
    w.putFile(shipped_, "PENNARO.EXE");
    std::vector<std::string> args = {"/C"};
    args.insert(args.end(), options.begin(), options.end());
    testsupport::PcsimResult pcsim = w.run(w.writeBoard(boardText), {"--quiet"}, "C:\\PENNARO.EXE", args);
    if (!pcsim.report.is_object()) {
      ADD_FAILURE() << name << ": no report; pcsim said: " << pcsim.out << pcsim.err;
    }
    return pcsim.report;
  }
  json run(const std::string& name, const std::string& boardText) {
    testsupport::PcsimWorkspace w(PCSIM);
    return run(w, name, boardText);
  }

  static std::unique_ptr<testsupport::TempFolder> folder_;
  static fs::path work_;
  static fs::path shipped_;
};

std::unique_ptr<testsupport::TempFolder> SetRequestInPcsim::folder_;
fs::path SetRequestInPcsim::work_;
fs::path SetRequestInPcsim::shipped_;

// The request path of the data: UTF-16LE behind the 9-byte header.
std::string requestPath(const std::string& hexData) {
  std::string path;
  for (size_t i = 18; i + 4 <= hexData.size(); i += 4) {
    path += char(std::stoi(hexData.substr(i, 2), nullptr, 16));
    EXPECT_EQ(hexData.substr(i + 2, 2), "00");
  }
  return path;
}

TEST_F(SetRequestInPcsim, RequestAsTheHandlerReceivesIt) {
  json r = run("store", demoBoard(true, "store"));
  ASSERT_TRUE(r.is_object());
  ASSERT_EQ(r["smis"].size(), 1u) << r.dump(1);
  const json& smi = r["smis"][0];
  EXPECT_EQ(smi["port"], FadtPort);  // DX
  EXPECT_EQ(smi["ax"], 0x03EF);
  EXPECT_EQ(smi["esi"], smi["ebx"].get<uint32_t>() + 32);  // the block's command/status
  EXPECT_LT(smi["ebx"].get<uint32_t>(), 0x100000u);
  EXPECT_EQ(smi["guid"], "4E2A7C31-9B08-4D5F-8E63-2A1C9F07D4B2");
  EXPECT_EQ(smi["name"], "KovLumUtility");  // read as UTF-16 at the name address
  EXPECT_EQ(smi["attributes"], 7);
  const std::string data = smi["data"];   // read at the data address
  const std::string path = "\\PENNARO.EXE";
  EXPECT_EQ(smi["size"], 9 + 2 * path.size());
  EXPECT_EQ(data.size(), 2 * smi["size"].get<size_t>());
  EXPECT_EQ(data.substr(0, 2), "02");  // the request's Kind
  EXPECT_EQ(requestPath(data), path);
  EXPECT_EQ(smi["status"], 0);  // the handler found block and registers in agreement
  EXPECT_NE(r["console"].get<std::string>().find("Set Varible Successfully !!"), std::string::npos);
  ASSERT_EQ(r["variables"].size(), 1u);
  EXPECT_EQ(r["variables"][0]["data"], data);
}

TEST_F(SetRequestInPcsim, HandlerBehavioursAndNoAcpi) {
  struct Case {
    const char* handler;
    bool acpi;
    std::vector<int> statuses;  // byte 33 after each SMI
    bool stored;
  };
  const Case cases[] = {
      {"busy-once", true, {0x87, 0x00}, true},
      {"busy", true, {0x87, 0x87}, false},
      {"ignore", true, {0x03}, false},
      {"store", false, {}, false},  // no ACPI tables: no port, no SMI
  };
  for (const Case& c : cases) {
    std::string name = std::string(c.handler) + (c.acpi ? "" : "-noacpi");
    json r = run(name, demoBoard(c.acpi, c.handler));
    ASSERT_TRUE(r.is_object()) << name;
    std::vector<int> statuses;
    for (const json& smi : r["smis"]) {
      statuses.push_back(smi["status"]);
      EXPECT_EQ(smi["ax"], 0x03EF) << name;
      EXPECT_EQ(smi["port"], FadtPort) << name;
    }
    EXPECT_EQ(statuses, c.statuses) << name;
    const std::string console = r["console"];
    const char* message = c.stored ? "Set Varible Successfully !!" : "Set Varible Fail !!";
    EXPECT_NE(console.find(message), std::string::npos) << name << ": " << console;
    if (!c.stored) {
      EXPECT_EQ(r["exitCode"], 1) << name;
    }
  }
}

// The dump board's files, in dir, with the root pointer moved within the ROM dump.
std::string movedDumpBoard(const fs::path& dir, uint32_t rsdpAt) {
  const fs::path dump = fs::path(PENNARO_BOARDS_DIR) / "dump";
  Bytes rom = testsupport::readBytes(dump / "rom.bin");
  EXPECT_EQ(0, std::memcmp(&rom[dumprom::DumpRsdp - dumprom::RomBase], "RSD PTR ", 8));
  dumprom::moveRsdp(rom, rsdpAt);  // every place a case names lies within the ROM dump
  fs::create_directories(dir);
  testsupport::writeBytes(dir / "rom.bin", rom);
  fs::copy_file(dump / "acpi.bin", dir / "acpi.bin", fs::copy_options::overwrite_existing);
  return "name = \"moved dump\"\n"
         "[[memory]]\naddress = 0xE0000\nfile = \"rom.bin\"\n"
         "[[memory]]\naddress = 0x07FE0000\nfile = \"acpi.bin\"\n"
         "[smi]\nhandler = \"store\"\n";
}

TEST_F(SetRequestInPcsim, BoardFromRawDumpsGivesThePortOfItsFadt) {
  // The dumped FADT's SMI_CMD, read from the dump itself.
  Bytes acpi = testsupport::readBytes(fs::path(PENNARO_BOARDS_DIR) / "dump" / "acpi.bin");
  ASSERT_GE(acpi.size(), 0x200u);
  ASSERT_EQ(0, std::memcmp(&acpi[dumprom::fadtOffset(acpi)], "FACP", 4));
  const uint16_t dumpPort = dumprom::smiCmd(acpi);

  struct Case {
    const char* name;
    uint32_t rsdpAt;
  };
  const Case cases[] = {{"where the dump has it", dumprom::DumpRsdp}, {"moved to FFFD0h", 0xFFFD0}};
  for (const Case& c : cases) {
    testsupport::PcsimWorkspace w(PCSIM);
    std::string board = movedDumpBoard(w.dir(), c.rsdpAt);
    json r = run(w, c.name, board, {"/X"});  // the dump's record names another model
    ASSERT_TRUE(r.is_object()) << c.name;
    ASSERT_EQ(r["smis"].size(), 1u) << c.name << ": " << r["console"];
    EXPECT_EQ(r["smis"][0]["port"], dumpPort) << c.name;
    EXPECT_EQ(r["smis"][0]["status"], 0) << c.name;
  }
}

}  // namespace
