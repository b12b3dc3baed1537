// pcsim end to end: small DOS programs (dos/*.S) and, when the DOS build is
// part of this build, the runtime's self-test and the update program itself.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "pcsim_run.h"
#include "records.h"
#include "support/files.h"
#include "support/pack_run.h"
#include "sim/board.h"
#include "sim/board_toml.h"

namespace {

using pcsimtest::hex8;
using testsupport::splitLines;
using pcsimtest::Result;
using pcsimtest::Workspace;
using simtest::record;

const std::string Boards = std::string(PENNARO_SOURCE_DIR) + "/boards/";
const std::string Demo = Boards + "demo.toml";

sim::Board boardFrom(const std::string& file) {
  sim::BoardSpec desc;
  std::string error;
  EXPECT_TRUE(sim::loadBoardFile(file, desc, error)) << error;
  return sim::Board(desc);
}

TEST(PcsimConsole, RoutesStayApartAndTheExitCodeComesBack) {
  Workspace w;
  w.putProgram("HELLO.EXE", "HELLO.EXE");
  Result r = w.run(Demo, {}, "C:\\HELLO.EXE");
  EXPECT_EQ(r.status, 7);
  EXPECT_EQ(r.report["exitCode"], 7);
  EXPECT_EQ(r.report["stdout"], "hello");
  EXPECT_EQ(r.report["console"], "XXok");  // AH=09h wrote two, teletype then wrote over them
  EXPECT_EQ(r.report["screen"][2], "   ok");
  EXPECT_EQ(r.report["dosCalls"], 2);
  EXPECT_NE(r.out.find("hello"), std::string::npos);  // pcsim shows both routes
  EXPECT_NE(r.out.find("XXok"), std::string::npos);
  Result again = w.run(Demo, {"--quiet"}, "C:\\hello.exe");  // names without regard to case
  EXPECT_EQ(again.out, "");
  EXPECT_GT(r.report["instructions"].get<uint64_t>(), 0u);
  EXPECT_EQ(again.report["instructions"], r.report["instructions"]);  // the count does not drift
}

TEST(PcsimProgram, EnvironmentAndCommandTailAsDosGivesThem) {
  Workspace w;
  w.putProgram("ENV.EXE", "TOOLS\\ENV.EXE");
  Result r = w.run(Demo, {"--quiet"}, "C:\\TOOLS\\env.exe", {"/C", "/x"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(splitLines(r.report["stdout"]), (std::vector<std::string>{" /C /x", "00000001", "C:\\TOOLS\\ENV.EXE"}));
}

// Big real mode as the program sets it up itself; a program that skips a
// step fails as a real machine would, and without A20 it reaches the
// megabyte below, as a real machine quietly does: the report counts those
// accesses (the write and read at 1005F0h, the read at FFFFFFFCh).
TEST(PcsimBigRealMode, FlatSegmentA20AndTheirOmissions) {
  sim::Board demo = boardFrom(Demo);
  const std::string record = hex8(demo.read32(0xF8000)), window = hex8(demo.read32(0xE0000000));
  struct Case {
    const char* program;
    int status;
    std::vector<std::string> out;
    const char* error;
    int wrapped;
  } cases[] = {
      {"BIGREAL.EXE", 0, {record, window, "12345678", "00000000", "ffffffff"}, "", 0},
      {"NOA20.EXE", 0, {record, window, "12345678", "12345678", "ffffffff"}, "", 3},
      {"NOFLAT.EXE", 2, {}, "beyond the segment limit", 0},
  };
  for (const Case& c : cases) {
    Workspace w;
    w.putProgram(c.program, c.program);
    Result r = w.run(Demo, {"--quiet"}, std::string("C:\\") + c.program);
    EXPECT_EQ(r.status, c.status) << c.program;
    EXPECT_EQ(splitLines(r.report["stdout"]), c.out) << c.program;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << c.program << ": " << r.err;
    EXPECT_EQ(r.report["a20Wrapped"], c.wrapped) << c.program;
    if (c.status == 2) {
      EXPECT_NE(r.err.find("fs:["), std::string::npos) << r.err;  // the instruction, disassembled
      EXPECT_EQ(r.report["harnessError"].get<std::string>() + "\n", r.err.substr(std::strlen("pcsim: "))) << c.program;
    }
  }
}

// A disk cache that moves data through the BIOS block move leaves 64 KB
// limits behind: a flat read after a DOS read faults there, not on the
// demo board.
TEST(PcsimBigRealMode, FlatReadAfterADosReadOnABoardWhoseCacheResetsLimits) {
  sim::Board demo = boardFrom(Demo);
  Workspace w;
  w.putProgram("DOSREAD.EXE", "DOSREAD.EXE");
  w.putBytes("DATA.TXT", {'d', 'a', 't', 'a'});
  Result plain = w.run(Demo, {"--quiet"}, "C:\\DOSREAD.EXE");
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(splitLines(plain.report["stdout"]).size(), 5u);
  Result cached = w.run(Boards + "block-move.toml", {"--quiet"}, "C:\\DOSREAD.EXE");
  EXPECT_EQ(cached.status, 2);
  EXPECT_TRUE(splitLines(cached.report["stdout"]).empty());
  EXPECT_NE(cached.err.find("beyond the segment limit 0000FFFFh"), std::string::npos) << cached.err;
  EXPECT_NE(cached.err.find("fs:[0xf8000]"), std::string::npos) << cached.err;
  EXPECT_EQ(cached.report["flatSegmentLoaded"], false);
}

// A slow keyboard controller: BIGREAL.EXE waits up to 65536 status reads
// before each byte, enough for the sample's 20000; a controller slower than
// that still has the D1h when the output-port byte comes, and loses it:
// A20 stays off and the accesses above 1 MB reach the megabyte below.
TEST(PcsimBigRealMode, SlowKeyboardControllerLosesTheByteOfAnImpatientProgram) {
  sim::Board demo = boardFrom(Demo);
  Workspace w;
  w.putProgram("BIGREAL.EXE", "BIGREAL.EXE");
  Result slow = w.run(Boards + "slow-kbc.toml", {"--quiet"}, "C:\\BIGREAL.EXE");
  EXPECT_EQ(slow.status, 0) << slow.err;
  EXPECT_EQ(slow.report["kbcWritesWhileBusy"], 0);
  std::string slower = w.writeBoard("[firmware]\nmodel = \"DEMO-BOARD\"\n[pci]\necam_base = 0xE0000000\n"
                                    "[kbc]\nbusy_reads = 70000\n");
  Result lost = w.run(slower, {"--quiet"}, "C:\\BIGREAL.EXE");
  EXPECT_EQ(lost.status, 0) << lost.err;
  std::vector<std::string> lines = splitLines(lost.report["stdout"]);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[3], "12345678");  // the write above 1 MB, read below it
  EXPECT_EQ(lost.report["a20Wrapped"], 3);
  EXPECT_EQ(lost.report["kbcWritesWhileBusy"], 1);
  EXPECT_EQ(lost.report["a20"], false);
}

const char ReadErrorRo[] = "[disk]\nread_error_at = 2\nread_only = [\"\\\\RO.TXT\"]\n";

TEST(PcsimFiles, DosServicesAndTheDiskFaultsOfTheBoard) {
  // Carry flag in bit 16, AX below: one line per step of dos/files.S.
  const std::vector<std::string> normal = {
      "00000005", "00000004", "00000000", "00000005", "00000004", "00000004", "00000000",
      "00010002", "00010003", "00000005", "00000000", "00010002", "00010006", "00000000",
      "00010008", "00000000", "00010008", "00000000", "00010009"};
  struct Case {
    const char* name;
    const char* disk;
    std::vector<std::pair<size_t, std::string>> differences;  // line index, value
    int bytesRead;
    int diskTransfers;  // the 4-byte write: the sector read in and written back; the read: one
    const char* keys;     // the answers to DOS's critical-error question
    const char* console;  // what DOS wrote on the screen
  } cases[] = {
      {"no faults", "# no faults: every key takes its default\n", {}, 4, 3, "", ""},
      {"disk full after 3 bytes", "[disk]\nfree_bytes = 3\n", {{1, "00000003"}, {4, "00000003"}, {5, "00000003"}}, 3,
       3, "", ""},
      // The bad sector is a critical error: the program installed no handler,
      // so DOS asks and takes the next key. Fail: error 53h; Retry meets the
      // fault again; Ignore carries on as if the bytes were read, the buffer
      // as it was.
      {"read error at byte 2 answered Fail, RO.TXT read-only", ReadErrorRo, {{4, "00010053"}, {9, "00010005"}}, 0,
       2, "F", "\r\nData error reading drive C\r\nAbort, Retry, Ignore, Fail?F\r\n"},
      {"read error at byte 2 answered Retry, then Fail", ReadErrorRo, {{4, "00010053"}, {9, "00010005"}}, 0, 2, "rf",
       "\r\nData error reading drive C\r\nAbort, Retry, Ignore, Fail?r\r\n"
       "\r\nData error reading drive C\r\nAbort, Retry, Ignore, Fail?f\r\n"},
      {"read error at byte 2 answered Ignore", ReadErrorRo, {{9, "00010005"}}, 0, 2, "I",
       "\r\nData error reading drive C\r\nAbort, Retry, Ignore, Fail?I\r\n"},
  };
  for (const Case& c : cases) {
    Workspace w;
    w.putProgram("FILES.EXE", "FILES.EXE");
    w.putBytes("RO.TXT", {'r', 'o'});
    std::string board = w.writeBoard(c.disk);
    std::vector<std::string> options = {"--quiet"};
    if (*c.keys) options.insert(options.end(), {"--keys", c.keys});
    Result r = w.run(board, options, "C:\\FILES.EXE");
    std::vector<std::string> want = normal;
    for (const auto& [at, value] : c.differences) want[at] = value;
    EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
    EXPECT_EQ(splitLines(r.report["stdout"]), want) << c.name;
    EXPECT_EQ(r.report["console"], c.console) << c.name;
    EXPECT_FALSE(w.exists("OUT.TXT")) << c.name;
    EXPECT_EQ(r.report["dosReadBytes"], c.bytesRead) << c.name;
    EXPECT_EQ(r.report["diskTransfers"], c.diskTransfers) << c.name;
  }
  // Abort ends the program there, with exit code 0.
  Workspace w;
  w.putProgram("FILES.EXE", "FILES.EXE");
  Result r = w.run(w.writeBoard(ReadErrorRo), {"--quiet", "--keys", "a"}, "C:\\FILES.EXE");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(splitLines(r.report["stdout"]), std::vector<std::string>(normal.begin(), normal.begin() + 4));
}

// The program's own INT 24h and INT 23h handlers (dos/handlers.S), called
// as MS-DOS calls them: the bad sector's critical error reaches the handler
// with AH 3Eh (Ignore, Retry and Fail allowed, the data area, a read), AL
// the drive, DI 04h and the caller's AX on the stack; Fail is error 53h,
// Ignore a read that leaves the buffer alone, Retry meets the fault again,
// Abort ends the program. Ctrl-Break at a call: the handler's IRET or RETF
// with the carry clear runs the call again, RETF with the carry set ends the
// program, exit code 0.
TEST(PcsimDos, TheProgramsOwnCriticalErrorAndCtrlBreakHandlers) {
  const std::vector<std::string> all = {"00010053", "3e020004", "00003f00", "00000008", "5a5a5a5a",
                                        "00010053", "00000002", "00000004", "00001606", "00000001"};
  struct Case {
    const char* program;
    std::vector<std::string> lines;
  } cases[] = {
      {"HANDLERS", all},
      {"HRETFCLC", all},
      {"HRETFSTC", std::vector<std::string>(all.begin(), all.begin() + 7)},
      {"HABORT", {}},
  };
  for (const Case& c : cases) {
    Workspace w;
    w.putProgram(std::string(c.program) + ".EXE", std::string(c.program) + ".EXE");
    w.putBytes("BAD.TXT", {'b', 'a', 'd', ' ', 's', 'e', 'c', 't'});
    w.putBytes("GOOD.TXT", {'g', 'o', 'o', 'd'});
    Result r = w.run(w.writeBoard("[disk]\nread_error_at = 6\n"), {"--quiet", "--keys", "^C", "--keys-after-read", "4"},
                     std::string("C:\\") + c.program + ".EXE");
    EXPECT_EQ(r.status, 0) << c.program << ": " << r.err;
    EXPECT_EQ(splitLines(r.report["stdout"]), c.lines) << c.program;
    EXPECT_EQ(r.report["console"], std::string(c.lines.empty() ? "" : "^C\r\n"))
        << c.program;  // DOS's ^C; no question: the program answers
  }
}

// A write-behind disk cache (dos/wbehind.S, [disk] write_behind): data
// reaches the disk at a commit, a disk reset or the cache's write-back; a
// file only closed is lost at the warm restart, and an older file of its
// name is what the disk still holds. Without the cache INT 2Fh finds nobody.
TEST(PcsimDisk, WriteBehindCacheLosesWhatWasNotWrittenBackAtTheRestart) {
  for (bool cache : {true, false}) {
    Workspace w;
    w.putProgram("WBEHIND.EXE", "WBEHIND.EXE");
    w.putBytes("B.TXT", {'o', 'l', 'd', '!'});
    std::string board = w.writeBoard(cache ? "[disk]\nwrite_behind = true\n" : "# no cache\n");
    Result r = w.run(board, {"--quiet"}, "C:\\WBEHIND.EXE");
    EXPECT_EQ(r.status, 100) << r.err;
    EXPECT_EQ(splitLines(r.report["stdout"]), std::vector<std::string>{cache ? "0000babe" : "00004a10"});
    for (const char* name : {"A.TXT", "C.TXT", "D.TXT", "E.TXT"}) {
      EXPECT_EQ(testsupport::readText(w.hostPath(name)), "new!") << name << (cache ? " with" : " without");
    }
    EXPECT_EQ(testsupport::readText(w.hostPath("B.TXT")), cache ? "old!" : "new!");
  }
}

// Names as MS-DOS without long names takes them (dos/names.S): upper-cased,
// cut to 8.3, refused with error 3 when DOS refuses them; paths on a second
// drive, and the current drive for paths without one.
TEST(PcsimDos, NamesAndDrivesAsMsDosTakesThem) {
  const std::vector<std::string> onC = {
      "00000000", "00000000", "00000000",  // lower.txt, LongFileName.Text, then found as LONGFILE.TEX
      "31636363", "31646464", "31646464", "31636363",  // C:\TOOLS\..\DATA.TXT, D:\DATA.TXT, D:DATA.TXT, DATA.TXT
      "00010002",                                      // a host name that is no 8.3 name
      "00010003", "00010003", "00010003", "00010003", "00010003",  // + blank, second dot, ; ?
      "00010003", "00010003", "00010003",              // empty component, above the root, no drive Q:
      "00010003", "00010003", "00010002"};             // missing folder (open, create), missing file
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::pair<size_t, std::string>> differences;  // line index, value
    const char* createdOn;                                    // where LOWER.TXT and LONGFILE.TEX appear
  } cases[] = {
      {"current drive C:", {}, {}, "C"},
      {"current drive D:", {"--current-drive", "D"}, {{6, "31646464"}}, "D"},
  };
  for (const Case& c : cases) {
    Workspace w;
    w.putProgram("NAMES.EXE", "NAMES.EXE");
    w.putBytes("DATA.TXT", {'c', 'c', 'c', '1'});
    w.putBytes("TOOLS\\KEEP", {});
    std::string d = w.dir() + "/d";
    std::filesystem::create_directories(d);
    testsupport::writeBytes(d + "/DATA.TXT", {'d', 'd', 'd', '1'});
    testsupport::writeBytes(d + "/longername.txt", {'x'});
    std::vector<std::string> options = {"--quiet", "--drive", "D=" + d};
    options.insert(options.end(), c.options.begin(), c.options.end());
    Result r = w.run(Demo, options, "C:\\NAMES.EXE");
    EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
    std::vector<std::string> want = onC;
    for (const auto& [at, value] : c.differences) want[at] = value;
    EXPECT_EQ(splitLines(r.report["stdout"]), want) << c.name;
    std::string created = std::string(c.createdOn) == "C" ? w.drive() : d;
    EXPECT_TRUE(std::filesystem::exists(created + "/LOWER.TXT")) << c.name;
    EXPECT_TRUE(std::filesystem::exists(created + "/LONGFILE.TEX")) << c.name;
    EXPECT_FALSE(w.exists("A B.TXT") || w.exists("A+B.TXT")) << c.name;
  }
}

// Character devices on a PC without serial ports or printers (dos/devices.S).
TEST(PcsimDos, CharacterDevicesAsDosWithoutTheHardware) {
  Workspace w;
  w.putProgram("DEVICES.EXE", "DEVICES.EXE");
  w.putBytes("TOOLS\\KEEP", {});
  Result r = w.run(Demo, {"--quiet", "--keys", "fri"}, "C:\\DEVICES.EXE");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(splitLines(r.report["stdout"]),
            (std::vector<std::string>{"00000005", "00000009",              // TOOLS\con.txt: 9 bytes to the screen
                                      "00000005", "00000009", "00000000",  // NUL.DAT: swallowed, empty
                                      "00010003", "00010005",              // NODIR\NUL; delete NUL.DAT
                                      "00010053", "00000003",              // PRN: Fail, then Retry and Ignore
                                      "00000006", "0c0033a1"}));           // CLOCK$: 2016-03-09, 12:00
  const std::string prompt = "Write fault error writing device PRN\r\nAbort, Retry, Ignore, Fail?";
  EXPECT_EQ(r.report["console"], "on screen\r\n" + prompt + "f\r\n\r\n" + prompt + "r\r\n\r\n" + prompt + "i\r\n");
  EXPECT_EQ(r.report["screen"][0], "on screen");
  EXPECT_FALSE(w.exists("NUL.DAT"));
  EXPECT_FALSE(w.exists("TOOLS\\CON.TXT"));

  Result abort = w.run(Demo, {"--quiet", "--keys", "a"}, "C:\\DEVICES.EXE");  // Abort ends the program
  EXPECT_EQ(abort.status, 0) << abort.err;
  EXPECT_EQ(splitLines(abort.report["stdout"]).size(), 7u);
  Result noKey = w.run(Demo, {"--quiet"}, "C:\\DEVICES.EXE");
  EXPECT_EQ(noKey.status, 2);
  EXPECT_NE(noKey.err.find("critical-error prompt"), std::string::npos) << noKey.err;
}

// The current drive and the handle services (dos/handles.S): device
// information, a duplicate sharing its file's position and outliving it,
// and CON put on handle 1 for a while: the screen gets that write whatever
// standard output is, and standard output comes back.
TEST(PcsimDos, CurrentDriveAndDuplicatedHandles) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::string> lines;  // what standard output received
    bool redirected;
  } cases[] = {
      {"standard output on CON", {},
       {"00000002", "000080c3", "00000002", "00000003", "00000002", "00000002", "00000046", "000080c3"}, false},
      {"standard output in C:\\LOG.TXT, D: current", {"--stdout", "C:\\LOG.TXT", "--current-drive", "D"},
       {"00000003", "00000002", "00000003", "00000003", "00000002", "00000002", "00000046", "00000002"}, true},
  };
  for (const Case& c : cases) {
    Workspace w;
    w.putProgram("HANDLES.EXE", "HANDLES.EXE");
    std::string d = w.dir() + "/d";
    std::filesystem::create_directories(d);
    std::vector<std::string> options = {"--quiet", "--drive", "D=" + d};
    options.insert(options.end(), c.options.begin(), c.options.end());
    Result r = w.run(Demo, options, "C:\\HANDLES.EXE");
    EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
    std::vector<std::string> out = splitLines(c.redirected ? testsupport::readText(w.hostPath("LOG.TXT"))
                                                           : r.report["stdout"].get<std::string>());
    EXPECT_EQ(out, c.lines) << c.name;
    EXPECT_EQ(r.report["console"], "on screen") << c.name;
    std::string file = (c.redirected ? d : w.drive()) + "/FILE.TXT";
    EXPECT_EQ(testsupport::readText(file), "onon") << c.name;
  }
}

// The timer's interrupt (dos/irq.S): a tick that comes due while interrupts
// are off waits at the controller and is taken after STI through the
// vector table (the BIOS's INT 08h, which calls the program's INT 1Ch);
// HLT waits for the next one. Interrupts on inside the protected-mode
// window stop the run; without a timer HLT never ends.
TEST(PcsimInterrupts, TimerTicksThroughTheVectorTableAndNeverInProtectedMode) {
  Workspace w;
  w.putProgram("IRQ.EXE", "IRQ.EXE");
  w.putProgram("STIPM.EXE", "STIPM.EXE");
  Result r = w.run(Demo, {"--quiet"}, "C:\\IRQ.EXE");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(splitLines(r.report["stdout"]), (std::vector<std::string>{"00000001", "00000001", "00000002"}));
  EXPECT_EQ(r.report["interrupts"]["timer"], 2);  // two periods passed with interrupts off: one tick kept
  EXPECT_EQ(r.report["interrupts"]["keyboard"], 0);
  EXPECT_EQ(r.report["biosInstructions"], 2 * 13);  // INT 08h's handler; the program's INT 1Ch counts as its own

  Result pm = w.run(Demo, {"--quiet"}, "C:\\STIPM.EXE");
  EXPECT_EQ(pm.status, 2);
  EXPECT_NE(pm.err.find("hardware interrupt in protected mode at "), std::string::npos) << pm.err;
  EXPECT_NE(pm.err.find("and al, 0xfe"), std::string::npos) << pm.err;  // STI holds it back for one instruction
  EXPECT_EQ(pm.report["interrupts"]["timer"], 0);

  std::string noTimer = w.writeBoard("[timer]\nperiod = 0\n");
  Result still = w.run(noTimer, {"--quiet"}, "C:\\IRQ.EXE");
  EXPECT_EQ(still.status, 2);
  EXPECT_NE(still.err.find("the processor halted"), std::string::npos) << still.err;
  EXPECT_EQ(splitLines(still.report["stdout"]), (std::vector<std::string>{"00000000", "00000000"}));
  Result stiWithoutTimer = w.run(noTimer, {"--quiet"}, "C:\\STIPM.EXE");  // nothing comes due
  EXPECT_EQ(stiWithoutTimer.status, 2);
  EXPECT_NE(stiWithoutTimer.err.find("halted"), std::string::npos) << stiWithoutTimer.err;
}

TEST(PcsimKeyboard, BufferFirstThenTypedKeysThenAHarnessError) {
  Workspace w;
  w.putProgram("KEYS.EXE", "KEYS.EXE");
  Result r = w.run(Demo, {"--quiet", "--keys", "a\\r"}, "C:\\KEYS.EXE");
  EXPECT_EQ(splitLines(r.report["stdout"]),
            (std::vector<std::string>{"00001e61", "00001e61", "00000000", "00003b00", "00001c0d"}));
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--keys has none left"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("int 0x16"), std::string::npos) << r.err;
  EXPECT_EQ(r.report["interrupts"]["keyboard"], 2);  // each typed key came through IRQ1 and the BIOS's INT 09h
  std::string noKbc = w.writeBoard("[kbc]\npresent = false\n");
  Result usb = w.run(noKbc, {"--quiet", "--keys", "a\\r"}, "C:\\KEYS.EXE");  // the BIOS reads its keyboard itself
  EXPECT_EQ(splitLines(usb.report["stdout"]), splitLines(r.report["stdout"]));
  EXPECT_EQ(usb.report["interrupts"]["keyboard"], 0);
}

TEST(PcsimSystemControl, ResetThroughPort92hEndsTheRun) {
  Workspace w;
  w.putProgram("RESET92.EXE", "RESET92.EXE");
  std::string fastGate = w.writeBoard("[a20]\nport92 = true\n");
  Result r = w.run(fastGate, {"--quiet"}, "C:\\RESET92.EXE");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("processor reset through port 92h (bit 0 written as 1)"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("out 0x92, al"), std::string::npos) << r.err;  // where the processor was
  EXPECT_EQ(r.report["a20"], true);
  Result plain = w.run(Demo, {"--quiet"}, "C:\\RESET92.EXE");  // no gate: nobody decodes the port
  EXPECT_EQ(plain.status, 0) << plain.err;
}

// The INT 16h that waited for a typed key runs again after IRQ1; the DOS
// call the program makes next is a call of its own, not that second run.
TEST(PcsimKeyboard, TheDosCallAfterAKeyWaitCountsAsACallOfItsOwn) {
  Workspace w;
  w.putProgram("KEYS.EXE", "KEYS.EXE");
  Result r = w.run(Demo, {"--quiet", "--keys", "a\\r"}, "C:\\KEYS.EXE");
  ASSERT_EQ(splitLines(r.report["stdout"]).size(), 5u);
  EXPECT_EQ(r.report["dosCalls"], 5);  // one write (AH=40h) per line, two of them right after a wait
}

TEST(PcsimProcessor, ModelSpecificRegistersAndCpuidComeFromTheBoard) {
  sim::Board amd = boardFrom(Boards + "amd-family10h.toml");
  uint64_t nbCfg = amd.cpu().msr(sim::MsrNbCfg);
  uint32_t vendor;
  std::memcpy(&vendor, amd.cpu().desc().vendor.data(), 4);
  Workspace w;
  w.putProgram("MSR.EXE", "MSR.EXE");
  Result r = w.run(Boards + "amd-family10h.toml", {"--quiet"}, "C:\\MSR.EXE");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(splitLines(r.report["stdout"]),
            (std::vector<std::string>{hex8(uint32_t(nbCfg)), hex8(uint32_t(nbCfg >> 32)), hex8(uint32_t(nbCfg)),
                                      hex8(uint32_t(nbCfg >> 32) | 0x4000), hex8(vendor),
                                      hex8(amd.cpu().cpuid(1).eax)}));
  ASSERT_EQ(r.report["msrAccesses"].size(), 3u);
  EXPECT_EQ(r.report["msrAccesses"][1]["value"], nbCfg | sim::NbCfgExtCfg);

  Result intel = w.run(Demo, {"--quiet"}, "C:\\MSR.EXE");  // no such register there
  EXPECT_EQ(intel.status, 2);
  EXPECT_NE(intel.err.find("RDMSR of absent register C001001Fh"), std::string::npos) << intel.err;
}

TEST(PcsimHarness, FaultsAndMistakesEndWithStatus2AndOneLine) {
  Workspace w;
  w.putProgram("BAD386.EXE", "BAD386.EXE");
  w.putProgram("SPIN.EXE", "SPIN.EXE");
  std::string badBoard = w.writeBoard("[smi]\nhandler = \"never\"\n");
  struct Case {
    const char* name;
    std::string board;
    std::vector<std::string> options;
    const char* program;
    std::vector<const char*> errorParts;
  } cases[] = {
      {"486 instruction", Demo, {}, "C:\\BAD386.EXE", {"386 lacks", "bswap eax", ":0006 ("}},
      {"instruction limit", Demo, {"--max-instructions", "1000"}, "C:\\SPIN.EXE", {"limit of 1000", "jmp"}},
      {"program not on the drive", Demo, {}, "C:\\NONE.EXE", {"not on the drive"}},
      {"bad board file", badBoard, {}, "C:\\SPIN.EXE", {"smi.handler"}},
      {"unknown option", Demo, {"--turbo", "1"}, "C:\\SPIN.EXE", {"not expected", "--turbo", "see pcsim --help"}},
      {"drive C: twice", Demo, {"--drive", "C=/tmp"}, "C:\\SPIN.EXE", {"drive C: twice"}},
      {"current drive not given", Demo, {"--current-drive", "E"}, "C:\\SPIN.EXE", {"current drive E:"}},
      {"current drive no letter", Demo, {"--current-drive", "EF"}, "C:\\SPIN.EXE", {"wants a drive letter"}},
  };
  for (const Case& c : cases) {
    Result r = w.run(c.board, c.options, c.program);
    EXPECT_EQ(r.status, 2) << c.name;
    for (const char* part : c.errorParts) EXPECT_NE(r.err.find(part), std::string::npos) << c.name << ": " << r.err;
  }
  Result spin = w.run(Demo, {"--max-instructions", "1000"}, "C:\\SPIN.EXE");
  EXPECT_EQ(spin.report["instructions"], 1000);
  EXPECT_EQ(spin.report["exitCode"], nullptr);
}

// The report belongs to this run: written also when the harness stops
// before the program starts (with the reason), and a report or nvram path
// that cannot be written stops the run before the program starts.
TEST(PcsimHarness, TheReportIsThisRunsAndUnwritablePathsStopTheRunFirst) {
  Workspace w;
  w.putProgram("SMI.EXE", "SMI.EXE");
  std::string report = w.dir() + "/report.json";
  testsupport::writeText(report, "{\"exitCode\": 0}");
  Result early = w.run(Demo, {"--report", report}, "C:\\NONE.EXE");
  EXPECT_EQ(early.status, 2);
  nlohmann::json stopped = nlohmann::json::parse(testsupport::readText(report));
  EXPECT_EQ(stopped["started"], false);
  EXPECT_EQ(stopped["exitCode"], nullptr);
  EXPECT_NE(stopped["harnessError"].get<std::string>().find("not on the drive"), std::string::npos);

  std::string nvram = w.dir() + "/nvram.json";
  struct Case {
    const char* name;
    std::vector<std::string> options;
    const char* error;
  } cases[] = {
      {"report in a missing folder", {"--report", w.dir() + "/none/r.json"}, "the report: "},
      {"report that is a folder", {"--report", w.dir()}, "is a directory; refused as the output"},
      {"nvram in a missing folder", {"--nvram", w.dir() + "/none/n.json"}, "the nvram file"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> options = {"--quiet", "--keys", "x", "--nvram", nvram};
    options.insert(options.end(), c.options.begin(), c.options.end());
    Result r = w.run(Demo, options, "C:\\SMI.EXE");
    EXPECT_EQ(r.status, 2) << c.name;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << c.name << ": " << r.err;
    EXPECT_FALSE(std::filesystem::exists(nvram)) << c.name << ": the program ran";
  }
  Result ran = w.run(Demo, {"--quiet", "--keys", "x", "--nvram", nvram}, "C:\\SMI.EXE");
  EXPECT_EQ(ran.status, 100) << ran.err;
  EXPECT_EQ(ran.report["started"], true);
  EXPECT_TRUE(std::filesystem::exists(nvram));
}

// The update program's last steps by hand (dos/smi.S): the SMI stores the
// request, "pause" takes a key, the restart runs the update facility, and
// the next run finds the new firmware.
struct Restart : ::testing::Test {
  Workspace w;
  std::string nvram = w.dir() + "/nvram.json";
  void SetUp() override {
    w.putProgram("SMI.EXE", "SMI.EXE");
    w.putProgram("ENV.EXE", "ENV.EXE");
    std::vector<uint8_t> ship(0x380, 0x90);  // the image begins at 300h, its record at 380h
    std::vector<uint8_t> rec = record("DEMO-BOARD", "P2.10");
    ship.insert(ship.end(), rec.begin(), rec.end());
    ship.resize(0x600, 0xFF);
    w.putBytes("SHIP.EXE", ship);
  }
};

TEST_F(Restart, SmiPauseRestartAndTheNextStart) {
  Result r = w.run(Demo, {"--quiet", "--keys", "x", "--nvram", nvram}, "C:\\SMI.EXE");
  EXPECT_EQ(r.status, 100) << r.err;
  EXPECT_EQ(r.report["exitCode"], nullptr);
  EXPECT_EQ(r.report["restart"]["resetFlag"], 0x1234);
  EXPECT_EQ(splitLines(r.report["stdout"]),
            (std::vector<std::string>{"00000000", "Press any key to continue . . .", "00000000", "00000000"}));
  ASSERT_EQ(r.report["smis"].size(), 1u);
  const nlohmann::json& smi = r.report["smis"][0];
  EXPECT_EQ(smi["port"], 0xB2);
  EXPECT_EQ(smi["ax"], 0x03EF);
  EXPECT_EQ(smi["esi"].get<uint32_t>(), smi["ebx"].get<uint32_t>() + 32);
  EXPECT_EQ(smi["name"], "KovLumUtility");
  EXPECT_EQ(smi["guid"], "4E2A7C31-9B08-4D5F-8E63-2A1C9F07D4B2");
  EXPECT_EQ(smi["attributes"], 7);
  EXPECT_EQ(smi["size"], 27);
  EXPECT_EQ(smi["data"], "0201001b00030000005c0053004800490050002e00450058004500");
  ASSERT_EQ(r.report["variables"].size(), 1u);  // as the program left them, before the restart
  EXPECT_EQ(r.report["variables"][0]["data"], smi["data"]);
  EXPECT_EQ(r.report["update"]["applied"], true);
  EXPECT_EQ(r.report["update"]["path"], "\\SHIP.EXE");
  EXPECT_EQ(r.report["update"]["placeOffset"], 0x300);
  EXPECT_EQ(r.report["update"]["flags"], 1);
  EXPECT_EQ(r.report["firmware"]["version"], "P2.10");

  Result next = w.run(Demo, {"--quiet", "--nvram", nvram}, "C:\\ENV.EXE");
  EXPECT_EQ(next.status, 0);
  EXPECT_TRUE(next.report["variables"].empty());  // the update facility took the request up
  EXPECT_EQ(next.report["firmware"]["version"], "P2.10");
  EXPECT_EQ(next.report["update"], nullptr);
}

// ">" as the command interpreter does it: the program's standard output, AH=09h
// included, and the pause it starts write into the file; nothing reaches
// the console's standard output.
TEST_F(Restart, StandardOutputRedirectedIntoAFileOfADrive) {
  Result r = w.run(Demo, {"--quiet", "--keys", "x", "--stdout", "C:\\LOG.TXT"}, "C:\\SMI.EXE");
  EXPECT_EQ(r.status, 100) << r.err;
  EXPECT_EQ(r.report["stdout"], "");
  EXPECT_EQ(testsupport::readText(w.hostPath("LOG.TXT")),
            "00000000\r\nPress any key to continue . . .\r\n00000000\r\n00000000\r\n");
  Result bad = w.run(Demo, {"--quiet", "--stdout", "C:\\NODIR\\LOG.TXT"}, "C:\\SMI.EXE");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("File creation error"), std::string::npos) << bad.err;
  Result nul = w.run(Demo, {"--quiet", "--keys", "x", "--stdout", "NUL"}, "C:\\SMI.EXE");
  EXPECT_EQ(nul.status, 100) << nul.err;
  EXPECT_EQ(nul.report["stdout"], "");
}

TEST_F(Restart, HandlerThatDoesNotStoreLeavesNothingToUpdate) {
  struct Case {
    const char* handler;
    const char* status;
  } cases[] = {{"ignore", "00000003"}, {"busy", "00000087"}, {"status\"\nstatus = 0x0E\n#\"", "0000000e"}};
  for (const Case& c : cases) {
    std::string board = w.writeBoard(std::string("[acpi]\nsmi_cmd = 0xB2\n[firmware]\nmodel = \"DEMO-BOARD\"\n"
                                                 "[smi]\nhandler = \"") + c.handler + "\"\n");
    Result r = w.run(board, {"--quiet", "--keys", "x"}, "C:\\SMI.EXE");
    EXPECT_EQ(r.status, 100) << c.handler << r.err;
    EXPECT_EQ(splitLines(r.report["stdout"])[0], c.status) << c.handler;
    EXPECT_EQ(r.report["update"], nullptr) << c.handler;
    EXPECT_EQ(r.report["firmware"]["version"], "P2.05") << c.handler;
  }
}

TEST_F(Restart, PauseWithoutAKeyIsAHarnessError) {
  Result r = w.run(Demo, {"--quiet", "--nvram", nvram}, "C:\\SMI.EXE");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("\"pause\" waits for a key"), std::string::npos) << r.err;
  EXPECT_EQ(r.report["restart"], nullptr);
}

#ifdef PENNARO_DOS_DIR
const std::string DosDir = PENNARO_DOS_DIR;

TEST(PcsimDosBuild, SelfTestPasses) {
  Workspace w;
  w.putFile(DosDir + "/DOSTEST.EXE", "DOSTEST.EXE");
  Result r = w.run(Demo, {"--quiet"}, "C:\\DOSTEST.EXE", {"alpha", "/B"});
  EXPECT_EQ(r.status, 0) << r.report["stdout"] << r.err;
  EXPECT_NE(r.report["stdout"].get<std::string>().find("selftest: all groups passed"), std::string::npos);
}

TEST(PcsimDosBuild, PennaroRefusesABoardWithoutRecord) {
  Workspace w;
  w.putFile(DosDir + "/PENNARO.EXE", "PENNARO.EXE");
  Result r = w.run(Boards + "no-record.toml", {"--quiet"}, "C:\\PENNARO.EXE");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.report["exitCode"], 1);
  EXPECT_NE(r.report["console"].get<std::string>().find("This utility is not for this platform!"), std::string::npos);
  EXPECT_TRUE(r.report["smis"].empty());
}

// A valid record whose 64 bytes run past FFFFFh (at FFFD0h) is no record:
// the firmware does not see it, and neither the program nor pcsim's
// firmware takes it.
TEST(PcsimDosBuild, PennaroTakesNoRecordThatRunsPastTheRomArea) {
  Workspace w;
  w.putFile(DosDir + "/PENNARO.EXE", "PENNARO.EXE");
  // A ROM image ends at FFFFFh: the record's last 16 bytes are a region of
  // their own at 100000h.
  std::vector<uint8_t> record = simtest::record("DEMO-BOARD", "P2.05");
  testsupport::writeBytes(w.dir() + "/rom.bin", std::vector<uint8_t>(record.begin(), record.begin() + 48));
  testsupport::writeBytes(w.dir() + "/high.bin", std::vector<uint8_t>(record.begin() + 48, record.end()));
  std::string board = w.writeBoard("[acpi]\nsmi_cmd = 0xB2\n[[memory]]\naddress = 0xFFFD0\nfile = \"rom.bin\"\n"
                                   "[[memory]]\naddress = 0x100000\nfile = \"high.bin\"\n");
  Result r = w.run(board, {"--quiet"}, "C:\\PENNARO.EXE");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.report["console"].get<std::string>().find("This utility is not for this platform!"), std::string::npos)
      << r.report["console"];
  EXPECT_TRUE(r.report["firmwareBefore"].is_null()) << r.report["firmwareBefore"];
}

#ifdef PENNARO_PACK
// The shipped file, built by pennaro-pack, from a folder: the program copies
// itself to the root, stores the request, pauses, restarts; the update
// facility flashes the image, and the next start shows the new version.
TEST(PcsimDosBuild, ShippedFileUpdatesTheDemoBoard) {
  Workspace w;
  std::string image = w.dir() + "/image.bin", shipped = w.dir() + "/UPDATE.EXE";
  testsupport::ProgramRun made = testsupport::makeImage(PENNARO_PACK, image, {"DEMO-BOARD", "P2.10"});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  testsupport::ProgramRun packed =
      testsupport::packShipped(PENNARO_PACK, DosDir + "/PENNARO.EXE", image, "NEWBIOS", shipped);
  ASSERT_EQ(packed.exitCode, 0) << packed.err;
  w.putFile(shipped, "TOOLS\\UPDATE.EXE");
  std::string nvram = w.dir() + "/nvram.json";
  Result r = w.run(Demo, {"--quiet", "--keys", "x", "--nvram", nvram}, "C:\\TOOLS\\UPDATE.EXE");
  EXPECT_EQ(r.status, 100) << r.report["stdout"] << r.err;
  EXPECT_TRUE(w.exists("NEWBIOS.EXE"));
  EXPECT_EQ(r.report["update"]["applied"], true) << r.report["update"];
  EXPECT_EQ(r.report["update"]["path"], "\\NEWBIOS.EXE");
  EXPECT_EQ(r.report["firmware"]["version"], "P2.10");
  Result again = w.run(Demo, {"--quiet", "--nvram", nvram}, "C:\\TOOLS\\UPDATE.EXE", {"/C"});
  EXPECT_EQ(again.report["firmware"]["version"], "P2.10");
}
#endif
#endif

}  // namespace
