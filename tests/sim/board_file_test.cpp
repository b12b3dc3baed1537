// Board descriptions in TOML: every key reaches the board, mistakes are
// named, a board built from raw files works like a generated one, and the
// sample boards load.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "sim/board.h"
#include "sim/board_toml.h"
#include "support/files.h"

namespace {

struct TempDir : testsupport::TempFolder {
  TempDir() : TempFolder("pennaro-board") {}
  void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    testsupport::writeBytes(path() + "/" + name, bytes);
  }
  void write(const std::string& name, const std::string& text) const { testsupport::writeText(path() + "/" + name, text); }
};

TEST(BoardFile, EveryKeyReachesTheSpec) {
  TempDir dir;
  dir.write("cfg.bin", std::vector<uint8_t>{0x86, 0x80, 0x34, 0x12});
  const char* text = R"(
name = "full"
[firmware]
model = "X-1"
version = "P3.07C"
date = "2020/12/31"
min_version = "3.01"
record_address = 0xF0000
[acpi]
smi_cmd = 0x52E
rsdp_address = 0xE0100
tables_address = 0x200000
rsdp_revision = 2
[ram]
extended = 0x300000
[pci]
ecam_base = 0xF8000000
[[pci.device]]
bus = 1
device = 2
function = 3
vendor = 0x10EC
device_id = 0x8168
class = 0x020000
header_type = 0x80
[[pci.device]]
device = 4
config = "cfg.bin"
[cpu]
vendor = "AuthenticAMD"
family = 0x10
model = 4
stepping = 2
[[cpu.msr]]
index = 0xC001001F
value = 0x0008000000000010
[kbc]
present = false
a20 = true
[smi]
handler = "status"
status = 0x03
[nvram]
file = "nv.json"
[disk]
free_bytes = 5000
read_error_at = 77
read_only = ["\\A.EXE"]
)";
  sim::BoardSpec s;
  std::string error;
  ASSERT_TRUE(sim::parseBoardText(text, dir.path(), s, error)) << error;
  EXPECT_EQ(s.name, "full");
  ASSERT_TRUE(s.firmware);
  EXPECT_EQ(s.firmware->model, "X-1");
  EXPECT_EQ(s.firmware->version, "P3.07C");
  EXPECT_EQ(s.firmware->date, "2020/12/31");
  EXPECT_EQ(s.firmware->minVersion, "3.01");
  EXPECT_EQ(s.firmware->recordAddress, 0xF0000u);
  ASSERT_TRUE(s.acpi);
  EXPECT_EQ(s.acpi->smiCmd, 0x52E);
  EXPECT_EQ(s.acpi->rsdpAddress, 0xE0100u);
  EXPECT_EQ(s.acpi->tablesAddress, 0x200000u);
  EXPECT_EQ(s.acpi->rsdpRevision, 2);
  EXPECT_EQ(s.extendedMemory, 0x300000u);
  EXPECT_EQ(s.ecamBase, 0xF8000000u);
  ASSERT_EQ(s.pciDevices.size(), 2u);
  EXPECT_EQ(s.pciDevices[0].bus, 1);
  EXPECT_EQ(s.pciDevices[0].device, 2);
  EXPECT_EQ(s.pciDevices[0].function, 3);
  EXPECT_EQ(s.pciDevices[0].vendor, 0x10EC);
  EXPECT_EQ(s.pciDevices[0].deviceId, 0x8168);
  EXPECT_EQ(s.pciDevices[0].classCode, 0x020000u);
  EXPECT_EQ(s.pciDevices[0].headerType, 0x80);
  EXPECT_EQ(s.pciDevices[1].config, (std::vector<uint8_t>{0x86, 0x80, 0x34, 0x12}));
  EXPECT_EQ(s.cpu.vendor, "AuthenticAMD");
  EXPECT_EQ(s.cpu.family, 0x10u);
  EXPECT_EQ(s.cpu.model, 4u);
  EXPECT_EQ(s.cpu.stepping, 2u);
  EXPECT_EQ(s.cpu.msrs.at(0xC001001F), 0x0008000000000010u);
  EXPECT_FALSE(s.kbcPresent);
  EXPECT_TRUE(s.a20On);
  EXPECT_EQ(s.smiBehaviour, sim::SmiBehaviour::Status);
  EXPECT_EQ(s.smiStatus, 3);
  EXPECT_EQ(s.nvramFile, dir.path() + "/nv.json");
  EXPECT_EQ(s.disk.freeBytes, 5000u);
  EXPECT_EQ(s.disk.readErrorAt, 77u);
  EXPECT_EQ(s.disk.readOnly, std::vector<std::string>{"\\A.EXE"});

  sim::Board board(s);  // and it builds
  EXPECT_EQ(board.smiCmdPort(), 0x52E);
  ASSERT_TRUE(board.firmwareRecord().has_value());
  EXPECT_EQ(sim::recordVersion(*board.firmwareRecord()), "P3.07C");
}

TEST(BoardFile, MistakesAreNamed) {
  struct Case {
    const char* text;
    const char* part;
  } cases[] = {
      {"[firmware]\nmodle = \"X\"\n", "unknown key firmware.modle"},
      {"[smi]\nhandler = \"sometimes\"\n", "smi.handler"},
      {"[acpi]\nsmi_cmd = 0x10000\n", "acpi.smi_cmd"},
      {"[pci]\n[[pci.device]]\ndevice = 32\n", "pci.device.device"},
      {"[[memory]]\naddress = 0xE0000\nfile = \"missing.bin\"\n", "/nonexistent/missing.bin: No such file or directory"},
      {"[cpu]\nvendor = \"AMD\"\n", "12 characters"},
      {"[kbc]\npresent = 1\n", "true or false"},
      {"[firmware\n", "line 1"},
  };
  for (const Case& c : cases) {
    sim::BoardSpec s;
    std::string error;
    EXPECT_FALSE(sim::parseBoardText(c.text, "/nonexistent", s, error)) << c.text;
    EXPECT_NE(error.find(c.part), std::string::npos) << c.text << " gave: " << error;
  }
  sim::BoardSpec s;
  s.firmware = sim::FirmwareSpec{"X", "2.05", "2016/03/09", "2.00", 0xF8000};  // no phase letter
  EXPECT_THROW(sim::Board{s}, std::invalid_argument);
}

// Values out of the range a machine has them, things the board generates or
// is given that would lie on top of each other, a PCI function twice, and
// files that are not board files: one line naming the key or the file.
TEST(BoardFile, ValuesAndPlacesAreChecked) {
  TempDir dir;
  dir.write("r64.bin", std::vector<uint8_t>(64, 0x11));
  dir.write("rom.bin", std::vector<uint8_t>(0x20000, 0xFF));
  dir.write("empty.toml", std::string());
  std::filesystem::create_directory(dir.path() + "/sub");
  struct Case {
    std::string text;
    std::string error;  // the whole line
  } cases[] = {
      {"[firmware]\nversion = \"P2.05\"\n", "firmware.model is missing: a firmware record names its model"},
      {"[firmware]\nmodel = \"X\"\nrecord_address = 0xD0000\n",
       "firmware.record_address D0000h must lie in E0000h..FFFC0h"},
      {"[acpi]\nrsdp_address = 0xF6008\n",
       "acpi.rsdp_address F6008h must lie on a 16-byte boundary in E0000h..FFFDCh, where the program searches"},
      {"[acpi]\nrsdp_revision = 1\n", "acpi.rsdp_revision 1 must be 0 (ACPI 1.0) or 2"},
      {"[acpi]\ntables_address = 0xFE0010\n",
       "acpi.tables_address FE0010h must be a multiple of 64 (the FACS behind the tables needs 64-byte alignment)"},
      {"[acpi]\ntables_address = 0xFFFFFF00\n", "acpi.tables_address FFFFFF00h: the tables pass 4 GB"},
      {"[[memory]]\naddress = 0xFFFFFFF0\nfile = \"r64.bin\"\n",  // refused before it is read
       dir.path() + "/r64.bin: is 64 bytes; a [[memory]] region at FFFFFFF0h holds at most 16 bytes: memory ends at 4 GB"},
      {"[[memory]]\naddress = 0x100000\nfile = \"r64.bin\"\n[[memory]]\naddress = 0x100020\nfile = \"rom.bin\"\n",
       "[[memory]] 2 (100020h..12001Fh) overlaps [[memory]] 1 (100000h..10003Fh) with other bytes"},
      {"[acpi]\n[[memory]]\naddress = 0xE0000\nfile = \"rom.bin\"\n",
       "[[memory]] 1 (E0000h..FFFFFh) overlaps the ACPI root pointer (acpi.rsdp_address) (F6000h..F6013h)"},
      {"[acpi]\n[[memory]]\naddress = 0xFE0100\nfile = \"r64.bin\"\n",
       "[[memory]] 1 (FE0100h..FE013Fh) overlaps the ACPI tables (acpi.tables_address) (FE0000h..FE0163h)"},
      {"[pci]\necam_base = 0xE0080000\n",
       "pci.ecam_base E0080000h is not a base a chipset gives the configuration window: a multiple of 1 MB above "
       "the RAM (which ends at 1000000h), at most FE000000h"},
      {"[pci]\necam_base = 0xFEC00000\n",
       "pci.ecam_base FEC00000h is not a base a chipset gives the configuration window: a multiple of 1 MB above "
       "the RAM (which ends at 1000000h), at most FE000000h"},
      {"[ram]\nextended = 0x10000000\n[pci]\necam_base = 0x8000000\n",
       "pci.ecam_base 8000000h is not a base a chipset gives the configuration window: a multiple of 1 MB above "
       "the RAM (which ends at 10100000h), at most FE000000h"},
      {"[pci]\necam_base = 0xE0000000\n[[memory]]\naddress = 0xE0008000\nfile = \"r64.bin\"\n",
       "the configuration window (pci.ecam_base) (E0000000h..EFFFFFFFh) overlaps [[memory]] 1 (E0008000h..E000803Fh)"},
      {"[[pci.device]]\ndevice = 0x1F\n[[pci.device]]\nbus = 0\ndevice = 31\nfunction = 0\n",
       "pci.device: bus 0 device 1Fh function 0 is given twice"},
      {"[[pci.device]]\nfunction = 2\n", "pci.device.device is missing: every [[pci.device]] names its device"},
  };
  for (const Case& c : cases) {
    sim::BoardSpec s;
    std::string error;
    EXPECT_FALSE(sim::parseBoardText(c.text, dir.path(), s, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  // The nvram store a board names must be one; a board file must be a file
  // with something in it (a folder is a capture, with its board file in it).
  dir.write("nvram.toml", std::string("[nvram]\nfile = \"sub\"\n"));
  for (const auto& [file, start] : {std::pair<std::string, std::string>{"nvram.toml", "/nvram.toml: nvram.file: "},
                                    {"sub", "/sub/BOARD.TOM: No such file or directory"},
                                    {"empty.toml", "/empty.toml: is empty"},
                                    {"none.toml", "/none.toml: No such file or directory"}}) {
    sim::BoardSpec s;
    std::string error;
    EXPECT_FALSE(sim::loadBoardFile(dir.path() + "/" + file, s, error)) << file;
    EXPECT_EQ(error.rfind(dir.path() + start, 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

// A machine described only by dumps: ROM area, ACPI tables above 1 MB and a
// configuration space, laid out here the way a dump tool would save them.
TEST(BoardFile, BoardFromRawFilesBehavesLikeTheMachineDumped) {
  TempDir dir;
  std::vector<uint8_t> rom(0x20000, 0xFF);
  sim::FirmwareRecord rec;
  std::string error;
  ASSERT_TRUE(sim::buildFirmwareRecord({"DUMPED", "P1.02", "2015/05/05", "1.00", 0}, rec, error));
  std::memcpy(&rom[0x1A350], &rec, sizeof rec);
  const uint32_t tables = 0x7FE0000;
  std::vector<uint8_t> rsdp = sim::makeRsdp(tables, 0);
  std::memcpy(&rom[0x15A20], rsdp.data(), rsdp.size());
  std::vector<uint8_t> acpi = sim::makeRsdt({tables + 0x100});
  acpi.resize(0x100, 0);
  std::vector<uint8_t> fadt = sim::makeFadt(0, 0, 0x52E);
  acpi.insert(acpi.end(), fadt.begin(), fadt.end());
  std::vector<uint8_t> cfg(0x1000, 0);
  cfg[0] = 0x22;
  cfg[1] = 0x11;
  cfg[2] = 0x44;
  cfg[3] = 0x33;
  dir.write("rom.bin", rom);
  dir.write("acpi.bin", acpi);
  dir.write("cfg.bin", cfg);
  dir.write("board.toml",
            std::string("[[memory]]\naddress = 0xE0000\nfile = \"rom.bin\"\n"
                        "[[memory]]\naddress = 0x7FE0000\nfile = \"acpi.bin\"\n"
                        "[pci]\necam_base = 0xE0000000\n[[pci.device]]\ndevice = 0x1F\nconfig = \"cfg.bin\"\n"));
  sim::BoardSpec desc;
  ASSERT_TRUE(sim::loadBoardFile(dir.path() + "/board.toml", desc, error)) << error;
  sim::Board board(desc);
  ASSERT_TRUE(board.firmwareRecord().has_value());
  EXPECT_EQ(sim::recordModel(*board.firmwareRecord()), "DUMPED");
  EXPECT_EQ(board.firmwareRecordAddress(), 0xFA350u);
  EXPECT_EQ(board.smiCmdPort(), 0x52E);  // learnt from the dumped FADT
  board.kbc().setA20(true);              // the tables lie in an odd megabyte
  EXPECT_EQ(board.read32(tables), 0x54445352u);           // "RSDT", in memory that only the dump created
  EXPECT_EQ(board.read32(tables + 0x1000), 0xFFFFFFFFu);  // nothing behind it
  EXPECT_EQ(board.read32(0xE0000000 + (0x1F << 15)), 0x33441122u);
  EXPECT_EQ(board.read8(0xE0000), 0xFF);
}

// A capture is a folder: its board file BOARD.TOM names raw files beside
// it, found whatever case the disk shows their names in.
TEST(BoardFile, AFolderIsTheBoardItsBoardFileDescribes) {
  TempDir dir;
  std::vector<uint8_t> rom(0x20000, 0xFF);
  sim::FirmwareRecord rec;
  std::string error;
  ASSERT_TRUE(sim::buildFirmwareRecord({"FOLDER-1", "P1.02", "2015/05/05", "1.00", 0}, rec, error));
  std::memcpy(&rom[0x100], &rec, sizeof rec);
  dir.write("rom.bin", rom);
  sim::BoardSpec desc;
  EXPECT_FALSE(sim::loadBoardFile(dir.path(), desc, error));
  EXPECT_NE(error.find("BOARD.TOM"), std::string::npos) << error;
  dir.write("board.tom", std::string("[[memory]]\naddress = 0xE0000\nfile = \"ROM.BIN\"\n"));
  ASSERT_TRUE(sim::loadBoardFile(dir.path(), desc, error)) << error;
  sim::Board board(desc);
  ASSERT_TRUE(board.firmwareRecord().has_value());
  EXPECT_EQ(sim::recordModel(*board.firmwareRecord()), "FOLDER-1");
}

// A file a board names is a path relative to the board file's folder, with
// / between names, that stays in the folder: what a backslash, an absolute
// path, ".." or a link out of the folder would reach is refused, by key.
TEST(BoardFile, NamedFilesStayInTheBoardsFolder) {
  TempDir outside, dir;
  outside.write("secret.bin", std::vector<uint8_t>(64, 0x5A));
  std::filesystem::create_directory(dir.path() + "/sub");
  dir.write("sub/r64.bin", std::vector<uint8_t>(64, 0x11));
  dir.write("ROM.BIN", std::vector<uint8_t>(64, 0x22));
  std::filesystem::create_symlink(outside.path() + "/secret.bin", dir.path() + "/out.bin");
  std::filesystem::create_symlink(outside.path(), dir.path() + "/outdir");
  std::filesystem::create_symlink("sub/r64.bin", dir.path() + "/in.bin");
  std::filesystem::create_symlink("gone.bin", dir.path() + "/dangling.json");
  const std::string memory = "[[memory]]\naddress = 0x100000\nfile = ";
  struct Case {
    std::string text;
    std::string error;  // empty: taken
  } cases[] = {
      {memory + "\"sub/r64.bin\"\n", ""},
      {memory + "\"./sub/r64.bin\"\n", ""},
      {memory + "\"rom.bin\"\n", ""},  // another case of ROM.BIN
      {memory + "\"in.bin\"\n", ""},   // a link that stays inside
      // The fuzz target's finding: one backslash, a dot, one, ROM.BIN.
      {memory + "\"\\\\.\\\\rom.bin\"\n",
       "memory.file \"\\.\\rom.bin\": a path in a board file separates its names with /, not \\"},
      {memory + "\"sub\\\\r64.bin\"\n",
       "memory.file \"sub\\r64.bin\": a path in a board file separates its names with /, not \\"},
      {memory + "\"" + outside.path() + "/secret.bin\"\n",
       "memory.file \"" + outside.path() + "/secret.bin\": a path in a board file is relative to the board file's folder"},
      {memory + "\"../x/secret.bin\"\n", "memory.file \"../x/secret.bin\": leaves the board file's folder"},
      {memory + "\"sub/../../secret.bin\"\n", "memory.file \"sub/../../secret.bin\": leaves the board file's folder"},
      {memory + "\"out.bin\"\n", "memory.file \"out.bin\": a link that leads out of the board file's folder"},
      {memory + "\"outdir/secret.bin\"\n",
       "memory.file \"outdir/secret.bin\": a link that leads out of the board file's folder"},
      {memory + "\"\"\n", "memory.file is empty"},
      {"[[pci.device]]\ndevice = 1\nconfig = \"../cfg.bin\"\n",
       "pci.device.config \"../cfg.bin\": leaves the board file's folder"},
      {"[nvram]\nfile = \"/tmp/nv.json\"\n",
       "nvram.file \"/tmp/nv.json\": a path in a board file is relative to the board file's folder"},
      {"[nvram]\nfile = \"outdir/nv.json\"\n",
       "nvram.file \"outdir/nv.json\": a link that leads out of the board file's folder"},
      {"[nvram]\nfile = \"dangling.json\"\n", "nvram.file \"dangling.json\": a link that leads nowhere"},
      {"[nvram]\nfile = \"sub/new.json\"\n", ""},  // not there yet: pcsim makes it
  };
  for (const Case& c : cases) {
    sim::BoardSpec s;
    std::string error;
    EXPECT_EQ(sim::parseBoardText(c.text, dir.path(), s, error), c.error.empty()) << c.text << error;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(BoardFile, HandlerBehavioursByName) {
  struct Case {
    const char* text;
    bool ok;
    sim::SmiBehaviour behaviour;
    uint8_t status;
  } cases[] = {
      {"store", true, sim::SmiBehaviour::Store, 1},       {"ignore", true, sim::SmiBehaviour::Ignore, 1},
      {"busy-once", true, sim::SmiBehaviour::BusyOnce, 1}, {"busy", true, sim::SmiBehaviour::Busy, 1},
      {"status", true, sim::SmiBehaviour::Status, 1},     {"status=0x8E", true, sim::SmiBehaviour::Status, 0x8E},
      {"status=3", true, sim::SmiBehaviour::Status, 3},   {"sometimes", false, {}, 1},
      {"store=1", false, {}, 1},                          {"status=", false, {}, 1},
      {"status=256", false, {}, 1},                       {"status=0x8Eh", false, {}, 1},
  };
  for (const Case& c : cases) {
    sim::SmiBehaviour behaviour = sim::SmiBehaviour::Store;
    uint8_t status = 1;
    std::string error;
    EXPECT_EQ(sim::parseSmiHandler(c.text, behaviour, status, error), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(behaviour, c.behaviour) << c.text;
    EXPECT_EQ(status, c.status) << c.text;
  }
}

TEST(BoardFile, RawRegionsGoOverGeneratedOnes) {
  // A board file may not lay a region over what the board generates...
  TempDir dir;
  dir.write("zeros.bin", std::vector<uint8_t>(64, 0));
  sim::BoardSpec desc;
  std::string error;
  EXPECT_FALSE(sim::parseBoardText("[firmware]\nmodel = \"GEN\"\nrecord_address = 0xF8000\n"
                                   "[[memory]]\naddress = 0xF8000\nfile = \"zeros.bin\"\n",
                                   dir.path(), desc, error));
  EXPECT_EQ(error, "[[memory]] 1 (F8000h..F803Fh) overlaps the firmware record (firmware.record_address) "
                   "(F8000h..F803Fh)");
  // ... but the board model, given one in C++, places it last.
  desc = sim::BoardSpec();
  desc.firmware = sim::FirmwareSpec{"GEN", "P2.05", "2016/03/09", "2.00", 0xF8000};
  desc.memory.push_back({0xF8000, std::vector<uint8_t>(64, 0)});  // wipes the record
  sim::Board board(desc);
  EXPECT_FALSE(board.firmwareRecord().has_value());
}

TEST(BoardFile, SampleBoardsLoad) {
  struct Case {
    const char* file;
    bool record;
    bool acpi;
    bool kbc;
    bool amd10h;
  } cases[] = {
      {"demo.toml", true, true, true, false},
      {"no-record.toml", false, true, true, false},
      {"no-kbc.toml", true, true, false, false},
      {"amd-family10h.toml", true, true, true, true},
      {"dump/dump.toml", true, true, true, false},
  };
  for (const Case& c : cases) {
    std::string path = std::string(PENNARO_SOURCE_DIR) + "/boards/" + c.file;
    sim::BoardSpec desc;
    std::string error;
    ASSERT_TRUE(sim::loadBoardFile(path, desc, error)) << error;
    desc.nvramFile.clear();  // leave the sample's state file alone
    sim::Board board(desc);
    EXPECT_EQ(board.firmwareRecord().has_value(), c.record) << c.file;
    EXPECT_EQ(board.smiCmdPort().has_value(), c.acpi) << c.file;
    EXPECT_EQ(board.kbc().present(), c.kbc) << c.file;
    EXPECT_EQ(board.cpu().isAmdFamily10h(), c.amd10h) << c.file;
  }
}

}  // namespace
