// The driver's whole pass on the host: the platform test, the options, every
// exit of the failure table, the paths, the copy and the stored request.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "platform/host/host.h"

namespace drivertest {
namespace {

const std::string Usage =
    "\nUsage: <Application Name>\nUsage: <Application Name> </C>\nOption :  /C    - For BIOS QT Aging\n";

// The request the handler read at the data address of the last SMI.
std::vector<uint8_t> lastRequest(DriverRun& run) {
  if (run.board().smis().empty()) return {};
  return run.board().smis().back().data;
}

uint16_t flagsOf(const std::vector<uint8_t>& request) {
  return request.size() < 3 ? 0xFFFF : static_cast<uint16_t>(request[1] | request[2] << 8);
}

std::vector<uint8_t> widePath(const std::string& path) {
  std::vector<uint8_t> out;
  for (char c : path) {
    out.push_back(static_cast<uint8_t>(c));
    out.push_back(0);
  }
  return out;
}

TEST(DriverPlatform, NoRecordEndsBeforeTheOptionsAreRead) {
  for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"/?"}}) {
    DriverRun run;
    run.desc.firmware.reset();
    RunResult r = run.run("C:\\UPDATE.EXE", options);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.console, Banner + NotThisPlatform);
    EXPECT_EQ(r.out, "");
  }
}

TEST(DriverOptions, UsageWinsOverEveryOtherOptionAndOpensNoFile) {
  DriverRun run;  // no program file on the drive: an attempt to open it would show
  RunResult r = run.run("C:\\UPDATE.EXE", {"/C", "/?", "/ALL"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, Usage);
  EXPECT_EQ(r.console, Banner);
}

TEST(DriverOptions, MoreThanSixteenArgumentsAreRefused) {
  DriverRun run;
  run.putFile("\\UPDATE.EXE", ShippedFile().bytes());
  std::vector<std::string> options(17, "/ME");
  RunResult r = run.run("C:\\UPDATE.EXE", options);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "Too many arguments: at most 16 options are accepted!!\n");
  EXPECT_TRUE(run.board().smis().empty());
}

TEST(DriverOptions, FlagsReachTheRequest) {
  struct Case { std::vector<std::string> options; uint16_t flags; };
  const Case cases[] = {
      {{"/C"}, 0x0001},           {{"/c", "/c"}, 0x0001},  {{"/X", "/C"}, 0x0003},
      {{"/ALL", "/C"}, 0x000B},   {{"/me", "/C"}, 0x0005}, {{"/GBE", "/HOLE", "/C"}, 0x0031},
      {{"/KOV", "/C"}, 0x8001},   {{"/CX", "C", "/C"}, 0x0001},
  };
  for (const Case& c : cases) {
    DriverRun run;
    run.putFile("\\UPDATE.EXE", ShippedFile().bytes());
    RunResult r = run.run("C:\\UPDATE.EXE", c.options);
    EXPECT_TRUE(r.restarted) << r.out;
    EXPECT_EQ(flagsOf(lastRequest(run)), c.flags) << c.options.front();
  }
}

TEST(DriverChecks, ModelCheckLinesComeBeforeTheOffsetSearch) {
  DriverRun run;
  run.putFile("\\UPDATE.EXE", ShippedFile().bytes());
  RunResult r = run.run("C:\\UPDATE.EXE", {"/C"});
  EXPECT_EQ(r.out,
            "Program is finding ModelName...\n"
            "ROMModelName = DEMO-BOARD\n"
            "CurrentModelName = DEMO-BOARD\n"
            "ROMModelName = DEMO-BOARD\n"
            "ProjectMajorVersion = 2, ProjectMinorVersion = 10\n"
            "CurBIOSMinMajor = 2, CurBIOSMinMinor = 0\n"
            "Program is finding Offset...\n"
            "Program is copying file, please wait...\n");
  EXPECT_EQ(r.console, Banner + SetOk);
  EXPECT_TRUE(r.restarted);
  EXPECT_EQ(r.pauses, 0);
}

TEST(DriverChecks, EveryExitOfTheFailureTable) {
  struct Case {
    const char* name;
    ShippedFile file;
    std::vector<std::string> options;
    bool placeFile;
    sim::SmiBehaviour smi;
    std::string lastLine;  // on the standard output stream
    std::string console;
  };
  ShippedFile other;
  other.imageModel = "OTHER-BOARD";
  ShippedFile old;
  old.imageVersion = "P1.99";
  ShippedFile noOffset;
  noOffset.withPlaceOffset = false;
  const std::string copying = "Program is copying file, please wait...\n";
  const Case cases[] = {
      {"missing file", ShippedFile(), {}, false, sim::SmiBehaviour::Store, "Could't get correct path!!\n", Banner},
      {"other model", other, {}, true, sim::SmiBehaviour::Store, "The BIOS file does not support this model!!\n", Banner},
      {"older image", old, {}, true, sim::SmiBehaviour::Store, "The version of BIOS does not support this function!!\n", Banner},
      {"no Place_Offset", noOffset, {"/X"}, true, sim::SmiBehaviour::Store, "Could not find Place_Offset sturct !!\n", Banner},
      {"handler ignores", ShippedFile(), {"/C"}, true, sim::SmiBehaviour::Ignore, copying, Banner + SetFail},
      {"busy always", ShippedFile(), {"/C"}, true, sim::SmiBehaviour::Busy, copying, Banner + SetFail},
  };
  for (const Case& c : cases) {
    DriverRun run;
    run.desc.smiBehaviour = c.smi;
    std::vector<uint8_t> bytes = c.file.bytes();
    if (c.placeFile) run.putFile("\\UPDATE.EXE", bytes);
    RunResult r = run.run("C:\\UPDATE.EXE", c.options);
    EXPECT_EQ(r.exitCode, 1) << c.name;
    EXPECT_FALSE(r.restarted) << c.name;
    ASSERT_GE(r.out.size(), c.lastLine.size()) << c.name;
    EXPECT_EQ(r.out.substr(r.out.size() - c.lastLine.size()), c.lastLine) << c.name;
    EXPECT_EQ(r.console, c.console) << c.name;
    if (c.placeFile) { EXPECT_EQ(run.fileBytes("\\UPDATE.EXE"), bytes) << c.name; }
    EXPECT_TRUE(run.board().variables().all().empty()) << c.name;
  }
}

// Every spelling of a request for help, in any case, and any argument that
// holds a "?", ends with the usage text and touches nothing; other unknown
// options stay ignored.
TEST(DriverOptions, HelpInAnySpellingNeverSchedulesAnUpdate) {
  struct Case { const char* option; bool help; };
  const Case cases[] = {
      {"/?", true},     {"/h", true},      {"/H", true},      {"/help", true},  {"/Help", true},
      {"/HELP", true},  {"-?", true},      {"-h", true},      {"-H", true},     {"-help", true},
      {"-HELP", true},  {"--help", true},  {"--Help", true},  {"--HELP", true}, {"/HELPME", false},
      {"--H", false},   {"help", false},   {"-X", false},     {"---HELP", false},
      // A "?" anywhere in an argument, options run together included.
      {"?", true},      {"/C/?", true},    {"/?/C", true},    {"/X?", true},    {"??", true},
  };
  for (const Case& c : cases) {
    DriverRun run;
    run.putFile("\\TOOLS\\UPDATE.EXE", ShippedFile().bytes());
    RunResult r = run.run("C:\\TOOLS\\UPDATE.EXE", {"/C", c.option});
    if (c.help) {
      EXPECT_EQ(r.exitCode, 1) << c.option;
      EXPECT_EQ(r.out, Usage) << c.option;
      EXPECT_EQ(r.console, Banner) << c.option;
      EXPECT_TRUE(run.board().smis().empty()) << c.option;
      EXPECT_FALSE(run.exists("\\ABCDEFGH.exe")) << c.option;
    } else {
      EXPECT_TRUE(r.restarted) << c.option << ": " << r.out;
    }
  }
}

// A read that fails (a bad sector, not the end of the file) is reported as
// such, wherever it happens: never as another model or a missing record.
TEST(DriverChecks, AFailingReadIsAReadError) {
  struct Case { const char* name; std::vector<std::string> options; long long faultAt; };
  const Case cases[] = {
      {"inside the model check's scan", {"/C"}, 2000},
      {"inside the Place_Offset record", {"/X", "/C"}, ShippedFile::LoadImageSize + 10},
      {"in the MZ header", {"/X", "/C"}, 4},
  };
  for (const Case& c : cases) {
    DriverRun run;
    std::vector<uint8_t> bytes = ShippedFile().bytes();
    run.putFile("\\TOOLS\\UPDATE.EXE", bytes);
    plat::host::diskFaults().readErrorAt = c.faultAt;
    RunResult r = run.run("C:\\TOOLS\\UPDATE.EXE", c.options);
    plat::host::diskFaults() = {};
    EXPECT_EQ(r.exitCode, 1) << c.name;
    const std::string readError = "Could not read the program file: the disk reported a read error!!\n";
    ASSERT_GE(r.out.size(), readError.size()) << c.name;
    EXPECT_EQ(r.out.substr(r.out.size() - readError.size()), readError) << c.name << ": " << r.out;
    EXPECT_EQ(r.out.find("ROMModelName"), std::string::npos) << c.name;
    EXPECT_FALSE(run.exists("\\ABCDEFGH.exe")) << c.name;
    EXPECT_EQ(run.fileBytes("\\TOOLS\\UPDATE.EXE"), bytes) << c.name;
    EXPECT_TRUE(run.board().smis().empty()) << c.name;
  }
}

// Place_Offset.Value is where the firmware reads the image: at or past the
// end of the file it names none, and anywhere but directly behind the record
// (its offset + 23) it names bytes the model check never saw. Either way the
// run stops before anything is written.
TEST(DriverChecks, PlaceOffsetValueMustBeTheImageBehindTheRecord) {
  const uint32_t size = static_cast<uint32_t>(ShippedFile().bytes().size());
  const uint32_t image = ShippedFile::LoadImageSize + 23;
  const std::string Outside = "The image offset in the Place_Offset struct lies outside the program file!!\n";
  const std::string NotBehind =
      "The image offset in the Place_Offset struct does not point behind the struct: the program file is damaged!!\n";
  struct Case { uint32_t value; std::string refusal; };
  const Case cases[] = {
      {image, ""},           {image - 1, NotBehind}, {image + 1, NotBehind},      {0, NotBehind},
      {ShippedFile::LoadImageSize, NotBehind},       {size - 1, NotBehind},       {size, Outside},
      {size + 1, Outside},   {0xFFFFFFFF, Outside},
  };
  for (const Case& c : cases) {
    DriverRun run;
    ShippedFile file;
    file.valueIsImageOffset = false;
    file.placeValue = c.value;
    run.putFile("\\TOOLS\\UPDATE.EXE", file.bytes());
    RunResult r = run.run("C:\\TOOLS\\UPDATE.EXE", {"/X", "/C"});
    if (!c.refusal.empty()) {
      EXPECT_EQ(r.exitCode, 1) << c.value;
      EXPECT_EQ(r.out, "Program is finding Offset...\n" + c.refusal) << c.value;
      EXPECT_FALSE(run.exists("\\ABCDEFGH.exe")) << c.value;
      EXPECT_TRUE(run.board().smis().empty()) << c.value;
    } else {
      EXPECT_TRUE(r.restarted) << c.value << ": " << r.out;
    }
  }
}

TEST(DriverRequest, TheRequestRecordByteForByte) {
  DriverRun run;
  ShippedFile file;
  ASSERT_EQ(ShippedFile::LoadImageSize + 23, 0x417u);  // Place_Offset.Value bytes 17 04 00 00
  run.putFile("\\A.EXE", file.bytes());
  RunResult r = run.run("c:\\a.exe", {"/ALL", "/C"});
  const std::vector<uint8_t> expected = {0x02, 0x0B, 0x00, 0x15, 0x17, 0x04, 0x00, 0x00, 0x00, 0x5C, 0x00,
                                         0x41, 0x00, 0x2E, 0x00, 0x45, 0x00, 0x58, 0x00, 0x45, 0x00};
  EXPECT_EQ(lastRequest(run), expected);
  ASSERT_EQ(run.board().smis().size(), 1u);
  EXPECT_EQ(run.board().smis().back().size, 21u);
  EXPECT_EQ(run.board().smis().back().attributes, 7u);
  EXPECT_TRUE(r.restarted);
}

TEST(DriverRequest, PauseUnlessCThenRestartAndUpdate) {
  DriverRun run;
  run.putFile("\\UPDATE.EXE", ShippedFile().bytes());
  RunResult r = run.run("C:\\UPDATE.EXE");
  EXPECT_EQ(r.pauses, 1);
  EXPECT_TRUE(r.restarted);
  ASSERT_TRUE(run.board().restart().has_value());
  EXPECT_EQ(run.board().restart()->resetFlag, 0x1234);
  ASSERT_TRUE(run.board().update().has_value());
  EXPECT_TRUE(run.board().update()->applied) << run.board().update()->reason;
}

TEST(DriverPaths, CopyOrNotByWhereTheProgramLies) {
  struct Case { const char* program; const char* imageName; const char* copy; std::string request; };
  const Case cases[] = {
      {"C:\\UPDATE.EXE", "ABCDEFGHI", nullptr, "\\UPDATE.EXE"},
      {"C:\\TOOLS\\UPDATE.EXE", "ABCDEFGHI", "\\ABCDEFGH.exe", "\\ABCDEFGH.EXE"},
      {"C:\\UPDATE~1.EXE", "IMG", "\\IMG.exe", "\\IMG.EXE"},
      {"c:\\tools\\update.exe", "fw", "\\fw.exe", "\\FW.EXE"},
      // The copy would be the program's own file: none is made.
      {"C:\\UPDATE~1.EXE", "UPDATE~1", nullptr, "\\UPDATE~1.EXE"},
  };
  for (const Case& c : cases) {
    DriverRun run;
    ShippedFile file;
    file.imageName = c.imageName;
    std::vector<uint8_t> bytes = file.bytes();
    std::string open = std::string(c.program).substr(2);
    run.putFile(open, bytes);
    RunResult r = run.run(c.program, {"/C"});
    EXPECT_TRUE(r.restarted) << c.program << ": " << r.out;
    if (c.copy) { EXPECT_EQ(run.fileBytes(c.copy), bytes) << c.program; }
    EXPECT_EQ(run.fileBytes(open), bytes) << c.program;
    std::vector<uint8_t> request = lastRequest(run);
    ASSERT_GE(request.size(), 9u) << c.program;
    EXPECT_EQ(std::vector<uint8_t>(request.begin() + 9, request.end()), widePath(c.request)) << c.program;
    EXPECT_EQ(request[3], 9 + 2 * c.request.size()) << c.program;
  }
}

// The request names a file on the current drive only: a program started
// from another drive is refused before its file is opened.
TEST(DriverPaths, ProgramOnAnotherDriveIsRefused) {
  struct Case { const char* program; char current; bool refused; };
  const Case cases[] = {
      {"C:\\TOOLS\\UPDATE.EXE", 'C', false},
      {"C:\\TOOLS\\UPDATE.EXE", 'D', true},
      {"d:\\tools\\update.exe", 'D', false},
      {"D:\\TOOLS\\UPDATE.EXE", 'C', true},
  };
  for (const Case& c : cases) {
    DriverRun run;
    std::vector<uint8_t> bytes = ShippedFile().bytes();
    run.putFile("\\TOOLS\\UPDATE.EXE", bytes);  // the same path on the current drive
    plat::host::setCurrentDrive(c.current);
    plat::host::setBootDrive(c.current);  // the boot drive's own check apart
    RunResult r = run.run(c.program, {"/C"});
    plat::host::setCurrentDrive('C');
    plat::host::setBootDrive('C');
    if (c.refused) {
      char drive = static_cast<char>(std::toupper(c.program[0]));
      std::string message = std::string("The program lies on drive ") + drive + ": but the current drive is " +
                            c.current + ":. Change to drive " + drive + ": and start the program again!!\n";
      EXPECT_EQ(r.exitCode, 1) << c.program << " from " << c.current;
      EXPECT_EQ(r.out, message);
      EXPECT_FALSE(run.exists("\\ABCDEFGH.exe")) << c.program;
      EXPECT_TRUE(run.board().smis().empty()) << c.program;
    } else {
      EXPECT_TRUE(r.restarted) << c.program << " from " << c.current << ": " << r.out;
    }
    EXPECT_EQ(run.fileBytes("\\TOOLS\\UPDATE.EXE"), bytes) << c.program;
  }
}

// The firmware reads the request's path on the boot drive: a run whose
// current drive is another one is refused before its file is opened.
TEST(DriverPaths, CurrentDriveOtherThanTheBootDriveIsRefused) {
  struct Case { char current, boot; bool refused; };
  const Case cases[] = {{'D', 'C', true}, {'D', 'D', false}, {'C', 'C', false}, {'C', 'A', true}};
  for (const Case& c : cases) {
    DriverRun run;
    std::vector<uint8_t> bytes = ShippedFile().bytes();
    run.putFile("\\UPDATE.EXE", bytes);
    plat::host::setCurrentDrive(c.current);
    plat::host::setBootDrive(c.boot);
    RunResult r = run.run(std::string(1, c.current) + ":\\UPDATE.EXE", {"/C"});
    plat::host::setCurrentDrive('C');
    plat::host::setBootDrive('C');
    if (c.refused) {
      std::string message = std::string("The current drive is ") + c.current + ": but the computer started from drive " +
                            c.boot + ":, where the firmware looks for the update file. Copy the program to drive " +
                            c.boot + ": and start it there!!\n";
      EXPECT_EQ(r.exitCode, 1) << c.current << " " << c.boot;
      EXPECT_EQ(r.out, message);
      EXPECT_TRUE(run.board().smis().empty());
    } else {
      EXPECT_TRUE(r.restarted) << c.current << " " << c.boot << ": " << r.out;
    }
    EXPECT_EQ(run.fileBytes("\\UPDATE.EXE"), bytes);
  }
}

TEST(DriverPaths, ProgramPathLengths) {
  for (size_t length : {49u, 50u, 80u}) {
    DriverRun run;
    // "C:\" + a directory + "\U.EXE": 9 characters besides the directory.
    std::string program = "C:\\" + std::string(length - 9, 'D') + "\\U.EXE";
    ASSERT_EQ(program.size(), length);
    run.putFile(program.substr(2), ShippedFile().bytes());
    RunResult r = run.run(program, {"/C", "/X"});
    if (length <= 49) {
      EXPECT_TRUE(r.restarted) << program << ": " << r.out;
    } else {
      EXPECT_EQ(r.exitCode, 1) << program;
      EXPECT_NE(r.out.find("longer than 49 characters"), std::string::npos) << r.out;
      EXPECT_TRUE(run.board().smis().empty());
    }
  }
}

TEST(DriverPaths, BadImageNamesAreRefusedBeforeAnythingIsWritten) {
  for (const char* name : {"", "A\\B", "A/B", "C:X", "A*", "A?", "A.B", "A B", "A\x01", "\x7F", "A<B", "A>B",
                           "A\"B", "A|B", "A+B", "A;B", "A=B", "A[B", "A]B", "A,B", "NEU\xC9", "NUL", "con", "COM1",
                           "lpt9", "AUX", "PRN", "clock$"}) {
    DriverRun run;
    ShippedFile file;
    file.imageName = name;
    run.putFile("\\TOOLS\\UPDATE.EXE", file.bytes());
    RunResult r = run.run("C:\\TOOLS\\UPDATE.EXE", {"/C"});
    EXPECT_EQ(r.exitCode, 1) << name;
    EXPECT_NE(r.out.find("not a valid file name"), std::string::npos) << name;
    EXPECT_EQ(r.out.find("copying"), std::string::npos) << name;
    EXPECT_TRUE(run.board().smis().empty()) << name;
    for (const auto& e : std::filesystem::directory_iterator(run.drive())) {
      EXPECT_EQ(e.path().filename(), "TOOLS") << name;  // no copy, no file of the device's name
    }
  }
}

TEST(DriverCopy, FaultsRemoveTheCopyAndStoreNothing) {
  struct Case { const char* name; long long freeBytes; long long readErrorAt; bool blockTarget; const char* message; };
  const Case cases[] = {
      {"disk full", 2000, -1, false, "Could not write the copy"},
      // Behind the bytes the Place_Offset search reads (4 KB from the end of the load image).
      {"read error", -1, 5130, false, "Could not read the program file while copying it"},
      {"target cannot be created", -1, -1, true, "Could not create the copy"},
  };
  for (const Case& c : cases) {
    DriverRun run;
    std::vector<uint8_t> bytes = ShippedFile().bytes();
    run.putFile("\\TOOLS\\UPDATE.EXE", bytes);
    if (c.blockTarget) std::filesystem::create_directories(run.drive() + "/ABCDEFGH.exe");
    plat::host::diskFaults().freeBytes = c.freeBytes;
    plat::host::diskFaults().readErrorAt = c.readErrorAt;
    RunResult r = run.run("C:\\TOOLS\\UPDATE.EXE", {"/C", "/X"});
    plat::host::diskFaults() = {};
    EXPECT_EQ(r.exitCode, 1) << c.name;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.name << ": " << r.out;
    if (!c.blockTarget) { EXPECT_FALSE(run.exists("\\ABCDEFGH.exe")) << c.name; }
    EXPECT_EQ(run.fileBytes("\\TOOLS\\UPDATE.EXE"), bytes) << c.name;
    EXPECT_TRUE(run.board().smis().empty()) << c.name;
  }
}

// The names in the drive's root folder.
std::vector<std::string> rootNames(const DriverRun& run) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(run.drive())) {
    std::string name = e.path().filename();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));  // DOS ignores case
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The copy is made under a name DOS makes up and put in place only when it
// is whole: a failure leaves an older file of the copy's name as it was and
// no temporary file; a success replaces it, committed and flushed.
TEST(DriverCopy, FailedCopyLeavesTheOlderFileAndNoTemporaryFile) {
  struct Case { const char* name; long long freeBytes; long long readErrorAt; const char* message; };
  const Case cases[] = {
      {"disk full", 2000, -1, "Could not write the copy"},
      {"read error", -1, 5130, "Could not read the program file while copying it"},
      {"no fault", -1, -1, nullptr},
  };
  const std::vector<uint8_t> older = {'o', 'l', 'd'};
  for (const Case& c : cases) {
    DriverRun run;
    std::vector<uint8_t> bytes = ShippedFile().bytes();
    run.putFile("\\TOOLS\\UPDATE.EXE", bytes);
    run.putFile("\\ABCDEFGH.EXE", older);
    plat::host::diskFaults().freeBytes = c.freeBytes;
    plat::host::diskFaults().readErrorAt = c.readErrorAt;
    RunResult r = run.run("C:\\TOOLS\\UPDATE.EXE", {"/C", "/X"});
    plat::host::diskFaults() = {};
    EXPECT_EQ(rootNames(run), (std::vector<std::string>{"ABCDEFGH.EXE", "TOOLS"})) << c.name;
    if (c.message) {
      EXPECT_EQ(r.exitCode, 1) << c.name;
      EXPECT_NE(r.out.find(c.message), std::string::npos) << c.name << ": " << r.out;
      EXPECT_EQ(run.fileBytes("\\ABCDEFGH.EXE"), older) << c.name;
    } else {
      EXPECT_TRUE(r.restarted) << r.out;
      EXPECT_EQ(run.fileBytes("\\ABCDEFGH.EXE"), bytes);
      EXPECT_EQ(plat::host::output().commits, 1) << "the copy is committed";
      EXPECT_EQ(plat::host::output().flushes, 2) << "after the copy and before the restart";
    }
  }
}

// A name that a driver's device took opens the device: refused with the
// image-name message, as the copy's name and as the program's own file.
TEST(DriverCopy, DriverDevicesAreRefused) {
  struct Case { const char* program; const char* imageName; bool copying; };
  const Case cases[] = {
      {"C:\\TOOLS\\UPDATE.EXE", "EMMXXXX0", true},
      {"C:\\TOOLS\\UPDATE.EXE", "mscd001", true},
      {"C:\\EMMXXXX0.EXE", "ABCDEFGHI", false},
  };
  for (const Case& c : cases) {
    DriverRun run;
    ShippedFile file;
    file.imageName = c.imageName;
    run.putFile(std::string(c.program).substr(2), file.bytes());
    plat::host::diskFaults().devices = {"EMMXXXX0", "MSCD001"};
    RunResult r = run.run(c.program, {"/C", "/X"});
    plat::host::diskFaults() = {};
    EXPECT_EQ(r.exitCode, 1) << c.imageName;
    std::string expected = c.copying ? "Program is finding Offset...\nProgram is copying file, please wait...\n" : "";
    EXPECT_EQ(r.out, expected + "The image name in the Place_Offset struct is not a valid file name!!\n");
    EXPECT_TRUE(run.board().smis().empty()) << c.imageName;
    if (c.copying) { EXPECT_EQ(rootNames(run), std::vector<std::string>{"TOOLS"}) << c.imageName; }
  }
}

// Ctrl-Break at every file call of a run from C:\\TOOLS, an older file of the
// copy's name in the root: until the request is stored the run ends with
// the message, exit code 1, no variable, the older file as it was and no
// temporary file; afterwards it changes nothing. The program's handlers are
// in place throughout, and DOS's own for the pause.
TEST(DriverBreak, CtrlBreakAtEveryFileCall) {
  const std::vector<uint8_t> older = {'o', 'l', 'd'};
  const std::string Stopped = "The run was stopped by Ctrl-Break: no update is scheduled!!\n";
  auto prepare = [&older](DriverRun& run, const std::vector<uint8_t>& bytes) {
    run.putFile("\\TOOLS\\UPDATE.EXE", bytes);
    run.putFile("\\ABCDEFGH.EXE", older);
  };
  std::vector<uint8_t> bytes = ShippedFile().bytes();
  DriverRun whole;
  prepare(whole, bytes);
  RunResult r = whole.run("C:\\TOOLS\\UPDATE.EXE", {});
  ASSERT_TRUE(r.restarted) << r.out;
  EXPECT_FALSE(plat::host::output().handlersTakenAtPause);
  const long long calls = plat::host::output().fileCalls;
  int stopped = 0, placed = 0;
  bool storedYet = false;
  for (long long at = 1; at <= calls; ++at) {
    DriverRun run;
    prepare(run, bytes);
    plat::host::diskFaults().breakAtCall = at;
    r = run.run("C:\\TOOLS\\UPDATE.EXE", {});
    plat::host::diskFaults() = {};
    EXPECT_EQ(rootNames(run), (std::vector<std::string>{"ABCDEFGH.EXE", "TOOLS"})) << "call " << at;
    EXPECT_EQ(run.fileBytes("\\TOOLS\\UPDATE.EXE"), bytes) << "call " << at;
    if (r.restarted) {
      storedYet = true;
      EXPECT_EQ(run.fileBytes("\\ABCDEFGH.EXE"), bytes) << "call " << at;
      EXPECT_FALSE(run.board().smis().empty()) << "call " << at;
      continue;
    }
    EXPECT_FALSE(storedYet) << "call " << at << ": a Ctrl-Break after the request was stored ended the run";
    ++stopped;
    EXPECT_EQ(r.exitCode, 1) << "call " << at;
    ASSERT_GE(r.out.size(), Stopped.size()) << "call " << at;
    EXPECT_EQ(r.out.substr(r.out.size() - Stopped.size()), Stopped) << "call " << at;
    // Seen at the delete of the older file or at the rename, the break
    // finds the whole copy in place, as a failed variable write leaves it;
    // never anything between.
    std::vector<uint8_t> copy = run.fileBytes("\\ABCDEFGH.EXE");
    EXPECT_TRUE(copy == older || copy == bytes) << "call " << at;
    if (copy == bytes) ++placed;
    EXPECT_TRUE(run.board().smis().empty()) << "call " << at;
  }
  EXPECT_LE(placed, 2);
  EXPECT_GT(stopped, 10) << "the file calls before the store";
  EXPECT_TRUE(storedYet) << "the file calls after the store";
}

}  // namespace
}  // namespace drivertest
