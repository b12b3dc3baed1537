// The real PENNARO.EXE, shipped by pennaro-pack, run in pcsim from end to
// end: where it lies decides the copy and the request path; the request as
// the handler read it; the pause, the restart and the update; every exit
// of the failure table and every refusal that keeps a bad run from half
// doing its job, each with its message, its route and its exit code, the
// program's file unchanged and no variable left behind.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "pcsim_case.h"

namespace e2e {
namespace {

const int ExitFailure = 1;
const int ExitRestart = 100;  // pcsim: the program ended in the warm restart

// Console texts as the screen shows them: the program ends each console
// line with a line feed and a carriage return, which move the cursor.
const std::string Banner = "Pennaro v1.0.17";
const std::string SetOk = "Set Varible Successfully !!";
const std::string SetFail = "Set Varible Fail !!";
const std::string Finding = "Program is finding Offset...";
const std::string Copying = "Program is copying file, please wait...";
const std::string Pause = "Press any key to continue . . .";
const std::string BadName = "The image name in the Place_Offset struct is not a valid file name!!";
const std::string ReadError = "Could not read the program file: the disk reported a read error!!";
const std::string ValueOutside = "The image offset in the Place_Offset struct lies outside the program file!!";
const std::string ValueNotBehind =
    "The image offset in the Place_Offset struct does not point behind the struct: the program file is damaged!!";
const std::string TooLong = "The program path is longer than 49 characters: move the program to a shorter path!!";

// The model check's lines for an image of model DEMO-BOARD.
std::vector<std::string> checkLines(const std::string& major, const std::string& minor,
                                    const std::string& minMinor = "0") {
  return {"Program is finding ModelName...",
          "ROMModelName = DEMO-BOARD",
          "CurrentModelName = DEMO-BOARD",
          "ROMModelName = DEMO-BOARD",
          "ProjectMajorVersion = " + major + ", ProjectMinorVersion = " + minor,
          "CurBIOSMinMajor = 2, CurBIOSMinMinor = " + minMinor};
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

ShippedSpec named(const std::string& imageName) {
  ShippedSpec s;
  s.imageName = imageName;
  return s;
}

ShippedSpec pastEnd(uint32_t beyond) {
  ShippedSpec s = named("NEWBIOS");
  s.valuePastEnd = beyond;
  return s;
}

ShippedSpec fromImage(int64_t delta) {
  ShippedSpec s = named("NEWBIOS");
  s.valueFromImage = delta;
  return s;
}

ShippedSpec valueOf(uint32_t value) {
  ShippedSpec s = named("NEWBIOS");
  s.value = value;
  return s;
}

ShippedSpec image(const std::string& model, const std::string& version) {
  ShippedSpec s;
  s.image.model = model;
  s.image.version = version;
  return s;
}

// A case's name as a test name: letters and digits only.
template <typename Row>
std::string rowName(const testing::TestParamInfo<Row>& info) {
  std::string n;
  for (char c : std::string(info.param.name)) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return n;
}

// What every run must show, whatever its outcome: pcsim ran the program to
// an end of its own, the banner came first and the console message (if
// any) stands on the row below it, the standard output stream holds
// exactly the lines expected, the program's file is as it was, the root
// directory holds what it held plus the copy when one is expected, and the
// variable store holds the request (hex; "" for none) as the program left
// it at the restart or at its exit. dosLine: a line DOS itself wrote on the
// screen after the banner (such as "^C"), ended with CR LF.
void checkCommon(const Outcome& o, int status, const std::string& console, const std::vector<std::string>& out,
                 const std::string& copy, size_t smis, const std::string& request, const std::string& dosLine = "") {
  ASSERT_TRUE(o.report.is_object()) << "pcsim wrote no report: " << o.log;
  EXPECT_EQ(o.status, status) << o.log;
  EXPECT_TRUE(o.report["harnessError"].is_null()) << o.report["harnessError"];
  // Each line on the console ends as a teletype's line does: the program's
  // move of the cursor to the start of the next row is its CR LF.
  EXPECT_EQ(o.report["console"], Banner + "\r\n" + (dosLine.empty() ? "" : dosLine + "\r\n") +
                                     (console.empty() ? "" : console + "\r\n"));
  std::vector<std::string> rows = {Banner};
  if (!dosLine.empty()) rows.push_back(dosLine);
  if (!console.empty()) rows.push_back(console);
  const nlohmann::json& screen = o.report["screen"];
  ASSERT_GE(screen.size(), rows.size());
  EXPECT_EQ(std::vector<std::string>(screen.begin(), screen.begin() + rows.size()), rows);
  for (size_t r = rows.size(); r < screen.size(); ++r) EXPECT_EQ(screen[r], "") << "screen row " << r;
  EXPECT_EQ(o.stdoutLines, out);
  EXPECT_TRUE(o.programAfter == o.program) << "the program's file changed";
  std::map<std::string, Bytes> expected = o.rootBefore;
  if (!copy.empty()) expected[copy] = o.program;  // the copy is byte-identical to the program's file
  EXPECT_TRUE(o.rootAfter == expected) << "the root directory holds other files than expected";
  EXPECT_EQ(o.report["smis"].size(), smis);
  nlohmann::json variables = nlohmann::json::array();
  if (!request.empty()) {
    variables.push_back({{"name", "KovLumUtility"},
                         {"guid", "4E2A7C31-9B08-4D5F-8E63-2A1C9F07D4B2"},
                         {"attributes", 7},
                         {"data", request}});
  }
  EXPECT_EQ(o.report["variables"], variables);
}

// ---- Runs that end in the restart.

struct Success {
  const char* name;
  std::string program;
  std::vector<std::string> options;
  std::string keys;  // for the pause
  ShippedSpec file;
  std::vector<std::string> out;  // the standard output stream, line by line
  std::string copy;              // host name of the copy in the root; "" for none
  std::string request;           // UpdateRequest.Path
  uint16_t flags;                // UpdateRequest.Flags
  std::string literal;           // the whole request as hex, when the case gives it
  bool applied;                  // the update facility applies the image
};

const std::vector<std::string> Checked = checkLines("2", "10");
const std::vector<std::string> Passed = {Finding, Copying};

const Success SuccessRows[] = {
    {"subdirectory with the pause", "C:\\TOOLS\\UPDATE.EXE", {}, "x", named("ABCDEFGHI"),
     Checked + Passed + std::vector<std::string>{Pause}, "ABCDEFGH.EXE", "\\ABCDEFGH.EXE", 0x0000, "", true},
    {"subdirectory with C", "C:\\TOOLS\\UPDATE.EXE", {"/C"}, "", named("ABCDEFGHI"), Checked + Passed,
     "ABCDEFGH.EXE", "\\ABCDEFGH.EXE", 0x0001, "", true},
    {"root directory", "C:\\UPDATE.EXE", {"/C"}, "", named("ABCDEFGHI"), Checked + Passed, "", "\\UPDATE.EXE",
     0x0001, "", true},
    {"shortened name", "C:\\UPDATE~1.EXE", {"/C"}, "", named("NEWBIOS"), Checked + Passed, "NEWBIOS.EXE",
     "\\NEWBIOS.EXE", 0x0001, "", true},
    // A root name the firmware's reader would not take (a byte above 7Eh,
    // read by code page) is copied under the image name, as "~" is.
    {"name with a byte above 7Eh in the root", "C:\\NEU\xC9.EXE", {"/C"}, "", named("NEWBIOS"), Checked + Passed,
     "NEWBIOS.EXE", "\\NEWBIOS.EXE", 0x0001, "", true},
    // The copy's name is the program's own file: no copy, the request names it.
    {"copy onto the program itself", "C:\\UPDATE~1.EXE", {"/C"}, "", named("UPDATE~1"), Checked + Passed, "",
     "\\UPDATE~1.EXE", 0x0001, "", true},
    // /ALL skips the check of an image for another board, which the update
    // facility then refuses; Place_Offset.Value (VALUE) as the file holds it.
    {"the 21-byte request", "C:\\A.EXE", {"/ALL", "/C"}, "",
     ShippedSpec{{"OTHER-BOARD", "P1.00", "2.00"}, "ABCDEFGHI", true, {}, {}, {}}, Passed, "", "\\A.EXE", 0x000B,
     "020b0015" "VALUE" "00" "5c00" "4100" "2e00" "4500" "5800" "4500", false},
    {"X skips the check", "C:\\UPDATE.EXE", {"/X", "/C"}, "", image("OTHER-BOARD", "P1.00"), Passed, "",
     "\\UPDATE.EXE", 0x0003, "", false},
    {"program path of 49 characters", nestedProgramPath(49), {"/C"}, "", named("ABCDEFGHI"), Checked + Passed,
     "ABCDEFGH.EXE", "\\ABCDEFGH.EXE", 0x0001, "", true},
};

void PrintTo(const Success& c, std::ostream* os) { *os << c.name; }

class RunToTheRestart : public testing::TestWithParam<Success> {};

TEST_P(RunToTheRestart, RequestRestartAndUpdate) {
  const Success& c = GetParam();
  Scenario s{c.program, c.options, c.file, BoardSpec(), {}, c.keys, "", "", "", false};
  Outcome o = runScenario(s);
  // The variable as the handler stored it, byte for byte.
  std::string request = c.literal.empty() ? requestHex(c.flags, o.value, c.request) : c.literal;
  if (size_t at = request.find("VALUE"); at != std::string::npos)
    request.replace(at, 5, requestHex(0, o.value, "").substr(8, 8));
  checkCommon(o, ExitRestart, SetOk, c.out, c.copy, 1, request);

  // The restart, then the update facility with the request.
  ASSERT_TRUE(o.report["restart"].is_object());
  EXPECT_EQ(o.report["restart"]["resetFlag"], 0x1234);
  ASSERT_TRUE(o.report["update"].is_object());
  EXPECT_EQ(o.report["update"]["applied"], c.applied) << o.report["update"]["reason"];
  EXPECT_EQ(o.report["update"]["path"], c.request);
  EXPECT_EQ(o.report["firmware"]["version"], c.applied ? c.file.image.version : "P2.05");

  // The pause comes after the message of the stored variable, and only without /C.
  size_t pause = o.echo.find(Pause);
  EXPECT_EQ(pause != std::string::npos, !c.keys.empty());
  if (pause != std::string::npos) {
    EXPECT_LT(o.echo.find("Set Varible Successfully !!"), pause);
    // The command interpreter meets DOS's own INT 23h and 24h handlers.
    EXPECT_EQ(o.report["programHandlersAtPause"], false);
  }
}

INSTANTIATE_TEST_SUITE_P(Pcsim, RunToTheRestart, testing::ValuesIn(SuccessRows), rowName<Success>);

// The flashed record is the board's from the next start on: a second run on
// the kept state sees the new minimum version and refuses an image that the
// old firmware accepted.
TEST(NextStart, SeesTheFlashedRecord) {
  WorkFolder state;
  const std::string nvram = state.path() + "/nvram.json";
  ShippedSpec newer = image("DEMO-BOARD", "P2.10");
  newer.image.minVersion = "2.10";
  Outcome o = runScenario({"C:\\UPDATE.EXE", {"/C"}, newer, {}, {}, "", nvram, "", "", false});
  ASSERT_EQ(o.status, ExitRestart) << o.log;
  ASSERT_EQ(o.report["update"]["applied"], true) << o.report["update"];

  Outcome next = runScenario({"C:\\UPDATE.EXE", {"/C"}, image("DEMO-BOARD", "P2.05"), {}, {}, "", nvram, "", "", false});
  std::vector<std::string> refused = checkLines("2", "5", "10");
  refused.push_back("The version of BIOS does not support this function!!");
  checkCommon(next, ExitFailure, "", refused, "", 0, "");
  EXPECT_EQ(next.report["firmware"]["version"], "P2.10");
}

// A disk cache that moves data through the BIOS block move leaves 64 KB
// segment limits behind every DOS file call: the flat limit is set again
// before the ACPI walk that follows the copy, and the run ends in the
// restart.
TEST(SegmentLimits, FlatLimitComesBackAfterTheFileWork) {
  BoardSpec board;
  board.blockMoveCache = true;
  Scenario s{"C:\\TOOLS\\UPDATE.EXE", {"/C"}, named("ABCDEFGHI"), board, {}, "", "", "", "", false};
  Outcome o = runScenario(s);
  checkCommon(o, ExitRestart, SetOk, Checked + Passed, "ABCDEFGH.EXE", 1,
              requestHex(0x0001, o.value, "\\ABCDEFGH.EXE"));
  EXPECT_EQ(o.report["update"]["applied"], true);
}

// With standard output redirected to a file, the pause's prompt still
// reaches the screen, and the file holds the program's own lines only.
TEST(Pause, PromptOnTheScreenWhateverStandardOutputIs) {
  Scenario s{"C:\\TOOLS\\UPDATE.EXE", {}, named("ABCDEFGHI"), BoardSpec(), {}, "x", "", "C:\\LOG.TXT", "", false};
  Outcome o = runScenario(s);
  ASSERT_TRUE(o.report.is_object()) << o.log;
  EXPECT_EQ(o.status, ExitRestart) << o.log;
  EXPECT_EQ(o.report["stdout"], "");
  std::string log;
  for (const std::string& line : Checked + Passed) log += line + "\r\n";
  const Bytes& file = o.rootAfter["LOG.TXT"];
  EXPECT_EQ(std::string(file.begin(), file.end()), log);
  std::string console = o.report["console"];
  size_t stored = console.find(SetOk), pause = console.find(Pause);
  ASSERT_NE(pause, std::string::npos) << console;
  EXPECT_LT(stored, pause);
  EXPECT_EQ(o.report["update"]["applied"], true);
}

// The request names a file on the current drive only: started from C:
// while D: is current (and holds another shipped file at the same path),
// the program is refused before it reads or writes anything on either
// drive; with C: current the same two drives make no difference.
TEST(Drives, ProgramOnAnotherDriveThanTheCurrentOne) {
  const std::string Refusal =
      "The program lies on drive C: but the current drive is D:. Change to drive C: and start the program again!!";
  for (bool dCurrent : {true, false}) {
    Scenario s{"C:\\TOOLS\\UPDATE.EXE", {"/C"}, named("ABCDEFGHI"), BoardSpec(), {}, "", "", "", "OTHERFW", dCurrent};
    Outcome o = runScenario(s);
    EXPECT_TRUE(o.otherDriveAfter == o.otherDriveBefore) << "drive D: changed, D: current " << dCurrent;
    if (dCurrent) {
      checkCommon(o, ExitFailure, "", {Refusal}, "", 0, "");
      EXPECT_EQ(o.report["dosReadBytes"], 0) << "no file is read";
    } else {
      checkCommon(o, ExitRestart, SetOk, Checked + Passed, "ABCDEFGH.EXE", 1,
                  requestHex(0x0001, o.value, "\\ABCDEFGH.EXE"));
    }
  }
}

// The firmware reads the request's path on the drive the machine started
// from. Started from D:\ with D: current, the program checks D:'s file;
// when C: is the boot drive and holds an older shipped file at the same
// path, that one would be flashed: the run is refused before it reads or
// writes anything on either drive. With D: as the boot drive the same run
// is applied, and the firmware is the image of D:'s file.
TEST(Drives, CurrentDriveIsNotTheBootDrive) {
  const std::string Refusal =
      "The current drive is D: but the computer started from drive C:, where the firmware looks for the update "
      "file. Copy the program to drive C: and start it there!!";
  for (char boot : {'C', 'D'}) {
    ShippedSpec older = named("ABCDEFGHI");
    older.image.version = "P2.06";  // drive C:'s file: an older image, still above the minimum
    Scenario s{"D:\\UPDATE.EXE", {"/C"}, older, BoardSpec(), {}, "", "", "", "NEWBIOS", true};
    RunSetup drives;
    drives.otherDriveVersion = "P2.10";
    drives.bootDrive = boot;
    Outcome o = runScenario(s, drives);
    if (boot == 'C') {
      checkCommon(o, ExitFailure, "", {Refusal}, "", 0, "");
      EXPECT_EQ(o.report["dosReadBytes"], 0) << "no file is read";
      EXPECT_TRUE(o.otherDriveAfter == o.otherDriveBefore) << "drive D: changed";
    } else {
      ASSERT_TRUE(o.report.is_object()) << o.log;
      EXPECT_EQ(o.status, ExitRestart) << o.log;
      EXPECT_EQ(o.report["update"]["applied"], true) << o.report["update"];
      EXPECT_EQ(o.report["update"]["path"], "\\UPDATE.EXE");
      EXPECT_EQ(o.report["firmwareAfter"]["version"], "P2.10") << "the image of D:'s file";
    }
  }
}

// A20 is checked, not assumed: a board whose keyboard controller does not
// open the gate in the program's wait (none at all, or one too slow) but
// has the fast gate, one with the BIOS's INT 15h only, and one with
// neither, which is refused before any file is read or written.
TEST(A20, EachGateIsTriedAndTheLineChecked) {
  const std::string A20Off =
      "The A20 gate could not be switched on (keyboard controller, port 92h and BIOS tried): memory above 1 MB "
      "cannot be reached!!";
  auto gates = [](bool kbc, std::optional<int> busy, bool fast, bool bios) {
    BoardSpec b;
    b.kbc = kbc;
    b.kbcBusyReads = busy;
    b.fastA20Gate = fast;
    b.biosA20 = bios;
    return b;
  };
  // The only accesses that reach the megabyte below are the program's own
  // probes while the line is still off: 32 reads after a controller that
  // did not take the sequence, 65536 after the fast gate failed.
  const int ShortTest = 32, LongTest = 65536;
  struct Case {
    const char* what;
    BoardSpec board;
    bool opens;
    int wrapped;
  } cases[] = {
      {"no controller, port 92h", gates(false, {}, true, false), true, ShortTest},
      {"a controller slower than the wait, port 92h", gates(true, 200000, true, false), true, ShortTest},
      {"no controller, INT 15h only", gates(false, {}, false, true), true, ShortTest + LongTest},
      {"no controller, no port 92h, no INT 15h", gates(false, {}, false, false), false, ShortTest + LongTest},
  };
  for (const Case& c : cases) {
    Scenario s{"C:\\TOOLS\\UPDATE.EXE", {"/C"}, named("ABCDEFGHI"), c.board, {}, "", "", "", "", false};
    Outcome o = runScenario(s);
    SCOPED_TRACE(c.what);
    EXPECT_EQ(o.report["a20"], c.opens);
    EXPECT_EQ(o.report["a20Wrapped"], c.wrapped);
    if (c.opens) {
      checkCommon(o, ExitRestart, SetOk, Checked + Passed, "ABCDEFGH.EXE", 1,
                  requestHex(0x0001, o.value, "\\ABCDEFGH.EXE"));
      EXPECT_EQ(o.report["update"]["applied"], true);
    } else {
      checkCommon(o, ExitFailure, "", {A20Off}, "", 0, "");
      EXPECT_EQ(o.report["dosReadBytes"], 0) << "no file is read";
    }
  }
}

// ---- Runs that end with exit code 1.

struct Failure {
  const char* name;
  std::string program;
  std::vector<std::string> options;
  ShippedSpec file;
  BoardSpec board;
  std::string readOnlyCopy;      // a read-only file of this name in the root
  std::vector<std::string> out;  // the standard output stream, line by line
  std::string console;           // after the banner
  size_t smis;
  std::string copy;              // a copy that stays: the failure came after it
};

BoardSpec handler(const char* behaviour) {
  BoardSpec b;
  b.handler = behaviour;
  return b;
}

BoardSpec noRecord() {
  BoardSpec b;
  b.record = false;
  return b;
}

BoardSpec diskFull(uint64_t freeBytes) {
  BoardSpec b;
  b.freeBytes = freeBytes;
  return b;
}

BoardSpec readErrorInImage(int32_t at) {
  BoardSpec b;
  b.readErrorInImage = at;
  return b;
}

BoardSpec devices(const std::vector<std::string>& names) {
  BoardSpec b;
  b.devices = names;
  return b;
}

BoardSpec readOnly(const std::string& dosPath) {
  BoardSpec b;
  b.readOnly = {dosPath};
  return b;
}

const std::string Tools = "C:\\TOOLS\\UPDATE.EXE";
const std::vector<std::string> Usage = {"", "Usage: <Application Name>", "Usage: <Application Name> </C>",
                                        "Option :  /C    - For BIOS QT Aging"};
const std::vector<std::string> X = {"/X", "/C"};
const std::vector<std::string> CopyFails = {Finding, Copying};
std::vector<std::string> then(std::vector<std::string> lines, const std::string& last) {
  lines.push_back(last);
  return lines;
}

const Failure FailureRows[] = {
    // The platform check comes before the options.
    {"no firmware record", Tools, {"/?"}, named("NEWBIOS"), noRecord(), "", {},
     "This utility is not for this platform!", 0, ""},
    {"usage", Tools, {"/C", "/?", "/ALL"}, named("NEWBIOS"), BoardSpec(), "", Usage, "", 0, ""},
    // A "?" inside another argument asks for help too.
    {"help inside another argument C then question mark", Tools, {"/C/?"}, named("NEWBIOS"), BoardSpec(), "", Usage,
     "", 0, ""},
    {"help inside another argument question mark then C", Tools, {"/?/C"}, named("NEWBIOS"), BoardSpec(), "", Usage,
     "", 0, ""},
    {"help inside another argument question mark alone", Tools, {"?"}, named("NEWBIOS"), BoardSpec(), "", Usage, "",
     0, ""},
    {"too many arguments", Tools, std::vector<std::string>(17, "/ME"), named("NEWBIOS"), BoardSpec(), "",
     {"Too many arguments: at most 16 options are accepted!!"}, "", 0, ""},
    {"another model", Tools, {"/C"}, image("OTHER-BOARD", "P2.10"), BoardSpec(), "",
     {"Program is finding ModelName...", "ROMModelName = OTHER-BOARD", "CurrentModelName = DEMO-BOARD",
      "ROMModelName = OTHER-BOARD", "The BIOS file does not support this model!!"},
     "", 0, ""},
    {"older image", Tools, {"/C"}, image("DEMO-BOARD", "P1.99"), BoardSpec(), "",
     then(checkLines("1", "99"), "The version of BIOS does not support this function!!"), "", 0, ""},
    {"no Place_Offset", Tools, {"/C"}, ShippedSpec{{}, "NEWBIOS", false, {}, {}, {}}, BoardSpec(), "",
     then(checkLines("2", "10"), Finding) + std::vector<std::string>{"Could not find Place_Offset sturct !!"}, "", 0,
     ""},
    // The copy is made before the variable write; it stays when the write fails.
    {"handler ignores the request", Tools, X, named("NEWBIOS"), handler("ignore"), "", CopyFails, SetFail, 1,
     "NEWBIOS.EXE"},
    {"handler answers 87h twice", Tools, X, named("NEWBIOS"), handler("busy"), "", CopyFails, SetFail, 2,
     "NEWBIOS.EXE"},
    {"disk full during the copy", Tools, X, named("NEWBIOS"), diskFull(20000), "",
     then(CopyFails, "Could not write the copy of the program file (disk full?)!!"), "", 0, ""},
    {"read error during the copy", Tools, X, named("NEWBIOS"), readErrorInImage(4096), "",
     then(CopyFails, "Could not read the program file while copying it!!"), "", 0, ""},
    {"read-only file in the copy's place", Tools, X, named("NEWBIOS"), readOnly("\\NEWBIOS.EXE"), "NEWBIOS.EXE",
     then(CopyFails, "Could not create the copy of the program file in the root directory!!"), "", 0, ""},
    {"empty image name", Tools, X, named(""), BoardSpec(), "", {Finding, BadName}, "", 0, ""},
    {"backslash in the image name", Tools, X, named("A\\B"), BoardSpec(), "", {Finding, BadName}, "", 0, ""},
    {"slash in the image name", Tools, X, named("A/B"), BoardSpec(), "", {Finding, BadName}, "", 0, ""},
    {"drive colon in the image name", Tools, X, named("C:NEW"), BoardSpec(), "", {Finding, BadName}, "", 0, ""},
    {"star in the image name", Tools, X, named("NEW*"), BoardSpec(), "", {Finding, BadName}, "", 0, ""},
    {"question mark in the image name", Tools, X, named("NEW?"), BoardSpec(), "", {Finding, BadName}, "", 0, ""},
    {"full stop in the image name", Tools, X, named("NEW.BIN"), BoardSpec(), "", {Finding, BadName}, "", 0, ""},
    {"blank in the image name", Tools, X, named("NEW BIOS"), BoardSpec(), "", {Finding, BadName}, "", 0, ""},
    {"control character in the image name", Tools, X, named("NEW\x1B"), BoardSpec(), "", {Finding, BadName}, "", 0,
     ""},
    {"image name NUL", Tools, X, named("NUL"), BoardSpec(), "", {Finding, BadName}, "", 0, ""},
    {"image name CON", Tools, X, named("CON"), BoardSpec(), "", {Finding, BadName}, "", 0, ""},
    {"image name COM1", Tools, X, named("COM1"), BoardSpec(), "", {Finding, BadName}, "", 0, ""},
    {"image name clock$", Tools, X, named("clock$"), BoardSpec(), "", {Finding, BadName}, "", 0, ""},
    {"less-than sign in the image name", Tools, X, named("NEW<"), BoardSpec(), "", {Finding, BadName}, "", 0, ""},
    {"greater-than sign in the image name", Tools, X, named("NEW>"), BoardSpec(), "", {Finding, BadName}, "", 0, ""},
    {"quotation mark in the image name", Tools, X, named("NEW\""), BoardSpec(), "", {Finding, BadName}, "", 0, ""},
    {"vertical bar in the image name", Tools, X, named("NEW|"), BoardSpec(), "", {Finding, BadName}, "", 0, ""},
    {"plus sign in the image name", Tools, X, named("NEW+"), BoardSpec(), "", {Finding, BadName}, "", 0, ""},
    {"semicolon in the image name", Tools, X, named("NEW;"), BoardSpec(), "", {Finding, BadName}, "", 0, ""},
    {"equals sign in the image name", Tools, X, named("NEW="), BoardSpec(), "", {Finding, BadName}, "", 0, ""},
    {"opening bracket in the image name", Tools, X, named("NEW["), BoardSpec(), "", {Finding, BadName}, "", 0, ""},
    {"closing bracket in the image name", Tools, X, named("NEW]"), BoardSpec(), "", {Finding, BadName}, "", 0, ""},
    {"comma in the image name", Tools, X, named("NEW,"), BoardSpec(), "", {Finding, BadName}, "", 0, ""},
    {"byte above 7Eh in the image name", Tools, X, named("NEU\xC9"), BoardSpec(), "", {Finding, BadName}, "", 0,
     ""},
    // A device that a driver installed is no file: found when the copy's
    // name opens it, before anything is written.
    {"image name EMMXXXX0 on a board with that device", Tools, X, named("EMMXXXX0"), devices({"EMMXXXX0"}), "",
     then(CopyFails, BadName), "", 0, ""},
    {"image name MSCD001 on a board with that device", Tools, X, named("MSCD001"),
     devices({"EMMXXXX0", "MSCD001"}), "", then(CopyFails, BadName), "", 0, ""},
    // A failing read is a read error, not another model or a missing record.
    {"read error in the model check", Tools, {"/C"}, named("NEWBIOS"), readErrorInImage(100), "",
     {"Program is finding ModelName...", ReadError}, "", 0, ""},
    {"read error in the Place_Offset search", Tools, X, named("NEWBIOS"), readErrorInImage(-10), "",
     {Finding, ReadError}, "", 0, ""},
    // Place_Offset.Value must name a byte of the file.
    {"Place_Offset value at the end of the file", Tools, X, pastEnd(0), BoardSpec(), "",
     {Finding, ValueOutside}, "", 0, ""},
    {"Place_Offset value past the end of the file", Tools, X, pastEnd(1), BoardSpec(), "",
     {Finding, ValueOutside}, "", 0, ""},
    // The image the firmware reads is the one checked, directly behind the
    // record (its offset + 23): any other offset inside the file is refused.
    {"Place_Offset value one before the image", Tools, {"/C"}, fromImage(-1), BoardSpec(), "",
     Checked + std::vector<std::string>{Finding, ValueNotBehind}, "", 0, ""},
    {"Place_Offset value one behind the image's start", Tools, {"/C"}, fromImage(1), BoardSpec(), "",
     Checked + std::vector<std::string>{Finding, ValueNotBehind}, "", 0, ""},
    {"Place_Offset value 0", Tools, {"/C"}, valueOf(0), BoardSpec(), "",
     Checked + std::vector<std::string>{Finding, ValueNotBehind}, "", 0, ""},
    {"Place_Offset value at the end of the load image", Tools, {"/C"}, fromImage(-23), BoardSpec(), "",
     Checked + std::vector<std::string>{Finding, ValueNotBehind}, "", 0, ""},
    {"program path of 50 characters", nestedProgramPath(50), X, named("NEWBIOS"), BoardSpec(), "", {TooLong}, "", 0,
     ""},
    {"program path of 80 characters", nestedProgramPath(80), X, named("NEWBIOS"), BoardSpec(), "", {TooLong}, "", 0,
     ""},
};

void PrintTo(const Failure& c, std::ostream* os) { *os << c.name; }

class RunThatFails : public testing::TestWithParam<Failure> {};

TEST_P(RunThatFails, MessageRouteAndExitCode) {
  const Failure& c = GetParam();
  Scenario s{c.program, c.options, c.file, c.board, {}, "", "", "", "", false};
  const std::string kept = "an older copy, read-only";
  if (!c.readOnlyCopy.empty()) s.rootFiles[c.readOnlyCopy] = Bytes(kept.begin(), kept.end());
  Outcome o = runScenario(s);
  checkCommon(o, ExitFailure, c.console, c.out, c.copy, c.smis, "");
  EXPECT_EQ(o.report["exitCode"], ExitFailure);
  EXPECT_TRUE(o.report["restart"].is_null());
  EXPECT_TRUE(o.report["update"].is_null());
}

INSTANTIATE_TEST_SUITE_P(Pcsim, RunThatFails, testing::ValuesIn(FailureRows), rowName<Failure>);

// A copy that fails never destroys the file of its name: the copy is
// written under a name DOS makes up and put in that file's place only when
// it is whole. The older file stays as it was, and no temporary file stays.
struct OlderFileCase {
  const char* name;
  BoardSpec board;
  std::string message;
  std::string keys;        // Ctrl-Break: ^C ...
  uint64_t keysAfterRead;  // ... once this much of the files is read: during the copy
  std::string console;     // what DOS wrote on the screen
};

class CopyFailsOverAnOlderFile : public testing::TestWithParam<OlderFileCase> {};

TEST_P(CopyFailsOverAnOlderFile, OlderFileUnchangedNoTemporaryFile) {
  const OlderFileCase& c = GetParam();
  Scenario s{Tools, X, named("NEWBIOS"), c.board, {}, c.keys, "", "", "", false};
  const std::string older = "an older NEWBIOS.EXE, which must survive a failed copy";
  s.rootFiles["NEWBIOS.EXE"] = Bytes(older.begin(), older.end());
  RunSetup setup;
  setup.keysAfterRead = c.keysAfterRead;
  Outcome o = runScenario(s, setup);
  checkCommon(o, ExitFailure, "", then(CopyFails, c.message), "", 0, "", c.console);
  EXPECT_EQ(o.rootAfter["NEWBIOS.EXE"], Bytes(older.begin(), older.end()));
}

const std::string StoppedByBreak = "The run was stopped by Ctrl-Break: no update is scheduled!!";

const OlderFileCase OlderFileCases[] = {
    {"disk full", diskFull(20000), "Could not write the copy of the program file (disk full?)!!", "", 0, ""},
    // The program's own INT 24h handler answers Fail: no question on the
    // screen, the program's read error.
    {"read error", readErrorInImage(4096), "Could not read the program file while copying it!!", "", 0, ""},
    // The Place_Offset search reads a few KB; the copy's first 32 KB read
    // passes 20000 bytes, and DOS sees the key at the next call.
    {"Ctrl-Break", BoardSpec(), StoppedByBreak, "^C", 20000, "^C"},
};

void PrintTo(const OlderFileCase& c, std::ostream* os) { *os << c.name; }
INSTANTIATE_TEST_SUITE_P(Pcsim, CopyFailsOverAnOlderFile, testing::ValuesIn(OlderFileCases), rowName<OlderFileCase>);

// Ctrl-Break during the model check's scan: DOS writes ^C and calls the
// program's INT 23h handler, which notes it; the run ends when the scan is
// done, exit code 1, and the copy the scan was writing under a temporary
// name is removed: the root directory is as it was.
TEST(CtrlBreak, DuringTheScanEndsTheRunBeforeAnyWrite) {
  Scenario s{Tools, {"/C"}, named("NEWBIOS"), BoardSpec(), {}, "^C", "", "", "", false};
  RunSetup setup;
  setup.keysAfterRead = 8192;  // two of the scan's 4 KB windows
  Outcome o = runScenario(s, setup);
  checkCommon(o, ExitFailure, "", then(Checked, StoppedByBreak), "", 0, "", "^C");
}

// The copy is written while the checks read the file: the file is read
// once, and a second time only the 4 KB behind the load image, twice: the
// look at the Place_Offset record there before the checks, to know the
// copy's name (a 23-byte read that fills the file's 4 KB buffer), and the
// search's window; with the model check and without it.
TEST(CopyWhileChecking, TheFileIsReadOnce) {
  for (bool x : {false, true}) {
    std::vector<std::string> options = {"/C"};
    if (x) options.push_back("/X");
    Scenario s{Tools, options, named("ABCDEFGHI"), BoardSpec(), {}, "", "", "", "", false};
    Outcome o = runScenario(s);
    checkCommon(o, ExitRestart, SetOk, x ? Passed : Checked + Passed, "ABCDEFGH.EXE", 1,
                requestHex(x ? 0x0003 : 0x0001, o.value, "\\ABCDEFGH.EXE"));
    uint64_t size = o.program.size(), read = o.report["dosReadBytes"];
    EXPECT_GE(read, size) << x;
    EXPECT_LE(read, size + 2 * 4096) << x;
  }
}

// A disk cache with write-behind holds the copy in memory until it is told
// to write back; a warm restart loses what it still holds. The program
// commits and flushes the copy, and flushes again before the restart, so
// the firmware finds the whole copy on the disk, in place of an older file
// of its name; the drive folder holds what reached the disk.
TEST(WriteBehind, CopyReachesTheDiskBeforeTheRestart) {
  for (bool older : {false, true}) {
    BoardSpec board;
    board.writeBehind = true;
    Scenario s{Tools, {"/C"}, named("ABCDEFGHI"), board, {}, "", "", "", "", false};
    const std::string old = "an older ABCDEFGH.EXE";
    if (older) s.rootFiles["ABCDEFGH.EXE"] = Bytes(old.begin(), old.end());
    Outcome o = runScenario(s);
    checkCommon(o, ExitRestart, SetOk, Checked + Passed, "ABCDEFGH.EXE", 1,
                requestHex(0x0001, o.value, "\\ABCDEFGH.EXE"));
    EXPECT_EQ(o.report["update"]["applied"], true) << o.report["update"];
  }
}

}  // namespace
}  // namespace e2e
