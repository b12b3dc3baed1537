// pcsim never harms a file it was not asked to write: its report and nvram
// store are refused before the run when they are read-only, not files, or
// one of the run's inputs; a run ended by a signal leaves no earlier run's
// report; a store that cannot be saved fails the run; the DOS program
// never writes through a link out of its drive.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iterator>
#include <filesystem>
#include <thread>

#include "pcsim_run.h"
#include "records.h"
#include "support/files.h"
#include "support/program_run.h"

namespace {

namespace fs = std::filesystem;
using pcsimtest::Result;
using pcsimtest::Workspace;
using testsupport::readText;
using testsupport::writeText;

const std::string Demo = std::string(PENNARO_SOURCE_DIR) + "/boards/demo.toml";

mode_t modeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// SMI.EXE stores an update request for \SHIP.EXE, pauses and restarts.
void putSmiRun(Workspace& w) {
  w.putProgram("SMI.EXE", "SMI.EXE");
  std::vector<uint8_t> ship(0x380, 0x90);
  std::vector<uint8_t> rec = simtest::record("DEMO-BOARD", "P2.10");
  ship.insert(ship.end(), rec.begin(), rec.end());
  ship.resize(0x600, 0xFF);
  w.putBytes("SHIP.EXE", ship);
}

TEST(PcsimOutputs, RefusedBeforeTheRunWhenReadOnlyNotAFileOrAnInput) {
  Workspace w;
  putSmiRun(w);
  const std::string dir = w.dir() + "/";
  fs::copy_file(Demo, dir + "B.toml");
  writeText(dir + "RO.json", "{\"exitCode\": 0}\n");
  chmod((dir + "RO.json").c_str(), 0444);
  fs::create_symlink(dir + "B.toml", dir + "LINK.toml");
  const std::string program = w.hostPath("SMI.EXE");
  const std::string board = dir + "B.toml", store = dir + "nv.json";
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string error;
    std::string untouched;  // a file that keeps its bytes and mode
  } cases[] = {
      {"a read-only report", {"--report", dir + "RO.json"}, "the report: " + dir + "RO.json: is read-only; refused as the output",
       dir + "RO.json"},
      {"the report over the board file", {"--report", board},
       "the report: " + board + ": is the same file as the input " + board, board},
      {"the report over a link to the board file", {"--report", dir + "LINK.toml"}, "is the same file as the input " + board,
       board},
      {"the report over the program", {"--report", program}, "is the same file as the input " + program, program},
      {"the report over the nvram store", {"--nvram", store, "--report", store},
       "the report: " + store + ": is the same file as the nvram file " + store, ""},
      {"the store over the board file", {"--nvram", board}, "the nvram file: " + board + ": is the same file as the input",
       board},
      {"the store over the program", {"--nvram", program}, "is the same file as the input " + program, program},
      {"the store read-only", {"--nvram", dir + "RO.json"}, "the nvram file: " + dir + "RO.json: is read-only", dir + "RO.json"},
      {"a report that is a device", {"--report", "/dev/null"}, "/dev/null: is a device, not a file", ""},
  };
  for (const Case& c : cases) {
    fs::remove(store);
    std::string before = c.untouched.empty() ? "" : readText(c.untouched);
    mode_t mode = c.untouched.empty() ? 0 : modeOf(c.untouched);
    std::vector<std::string> options = {"--quiet", "--keys", "x", "--nvram", store};
    options.insert(options.end(), c.options.begin(), c.options.end());
    Result r = w.run(board, options, "C:\\SMI.EXE");
    EXPECT_EQ(r.status, 2) << c.name;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << c.name << ": " << r.err;
    EXPECT_EQ(r.err.find("\n"), r.err.size() - 1) << c.name << ": one line\n" << r.err;
    EXPECT_FALSE(fs::exists(store) && fs::file_size(store) > 0) << c.name << ": the program ran";
    if (!c.untouched.empty()) {
      EXPECT_EQ(readText(c.untouched), before) << c.name;
      EXPECT_EQ(modeOf(c.untouched), mode) << c.name;
    }
  }
}

// A signal that ends pcsim during the run leaves the report this run wrote
// as it started, never the earlier run's.
TEST(PcsimOutputs, ARunEndedByASignalLeavesNoEarlierReport) {
  Workspace w;
  w.putProgram("SPIN.EXE", "SPIN.EXE");
  const std::string report = w.dir() + "/r.json", old = "{\"exitCode\": 0, \"started\": true}\n";
  writeText(report, old);
  pid_t pid = fork();
  if (pid == 0) {
    freopen("/dev/null", "w", stdout);
    execl(PCSIM, PCSIM, "--board", Demo.c_str(), "--drive", w.drive().c_str(), "--report", report.c_str(), "--",
          "C:\\SPIN.EXE", static_cast<char*>(nullptr));
    _exit(127);
  }
  for (int i = 0; i < 1000 && readText(report) == old; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "pcsim ended before the signal";
  nlohmann::json r = nlohmann::json::parse(readText(report), nullptr, false);
  EXPECT_EQ(r["started"], false) << readText(report);
  EXPECT_EQ(r["harnessError"], "pcsim was stopped before the run ended");
}

// A file size limit below the store's size: the store cannot be saved, so
// the run's request and update are not kept. The run fails instead of
// reporting the update applied.
TEST(PcsimOutputs, AStoreThatCannotBeSavedFailsTheRun) {
  Workspace w;
  putSmiRun(w);
  const std::string store = w.dir() + "/nv.json";
  std::string big = "{\"variables\": [{\"name\": \"Big\", \"guid\": \"4E2A7C31-9B08-4D5F-8E63-2A1C9F07D4B2\", "
                    "\"attributes\": 7, \"data\": \"" + std::string(6000, 'a') + "\"}]}\n";
  writeText(store, big);
  testsupport::ProgramRun r = testsupport::runProgram(
      {"/bin/sh", "-c", "ulimit -f 2; exec \"$0\" \"$@\"", PCSIM, "--board", Demo, "--drive", w.drive(), "--keys", "x",
       "--nvram", store, "--", "C:\\SMI.EXE"});
  EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
  EXPECT_NE(r.err.find("pcsim: the nvram store was not saved: " + store + ": File too large"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("update applied"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("pcsim: warm restart; the nvram store was not saved (" + store +
                       ": File too large), so the run is not kept; firmware DEMO-BOARD P2.05 (2016/03/09)"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(readText(store), big);
}

// The DOS program's files stay in its drive: a link out of the folder (or
// to nothing) is read through but never written, created or removed.
TEST(PcsimOutputs, TheDriveIsASandbox) {
  Workspace w;
  w.putProgram("FILES.EXE", "FILES.EXE");
  w.putProgram("HELLO.EXE", "HELLO.EXE");
  testsupport::TempFolder outside;
  const std::string keep = outside.path() + "/KEEP.TXT";
  writeText(keep, "keep");
  fs::create_symlink(keep, w.hostPath("OUT.TXT"));  // FILES.EXE creates C:\OUT.TXT first
  Result files = w.run(Demo, {"--quiet"}, "C:\\FILES.EXE");
  ASSERT_FALSE(testsupport::splitLines(files.report["stdout"]).empty()) << files.err;
  EXPECT_EQ(testsupport::splitLines(files.report["stdout"])[0], "00010005") << "create: access denied";
  EXPECT_EQ(readText(keep), "keep");

  fs::create_symlink(keep, w.hostPath("LOG.TXT"));
  fs::create_symlink(outside.path(), w.hostPath("OUT"));
  fs::create_symlink(outside.path() + "/NONE.TXT", w.hostPath("DANGLING.TXT"));
  for (const char* target : {"C:\\LOG.TXT", "C:\\OUT\\NEW.TXT", "C:\\DANGLING.TXT"}) {
    Result r = w.run(Demo, {"--quiet", "--stdout", target}, "C:\\HELLO.EXE");
    EXPECT_EQ(r.status, 2) << target;
    EXPECT_NE(r.err.find(std::string("--stdout ") + target + ": File creation error (DOS error 5)"), std::string::npos)
        << target << ": " << r.err;
  }
  EXPECT_EQ(readText(keep), "keep");
  EXPECT_EQ(std::distance(fs::directory_iterator(outside.path()), fs::directory_iterator()), 1) << "nothing new outside";
}

// A firmware record is bytes, not UTF-8: a model name with E9h (a dump's
// ROM area) is in the report as the Latin-1 character it is, and pcsim
// writes its report instead of ending on it.
TEST(PcsimReport, AModelNameThatIsNotUtf8IsEscaped) {
  Workspace w;
  w.putProgram("HELLO.EXE", "HELLO.EXE");
  std::vector<uint8_t> rom(0x20000, 0xFF);
  std::vector<uint8_t> rec = simtest::record("DEMO\xE9", "P2.05");
  std::copy(rec.begin(), rec.end(), rom.begin() + 0x18000);
  testsupport::writeBytes(w.dir() + "/rom.bin", rom);
  std::string board = w.writeBoard("[[memory]]\naddress = 0xE0000\nfile = \"rom.bin\"\n");
  Result r = w.run(board, {"--quiet"}, "C:\\HELLO.EXE");
  EXPECT_EQ(r.status, 7) << r.err;
  ASSERT_TRUE(r.report.is_object()) << r.err;
  EXPECT_EQ(r.report["firmwareBefore"]["model"], "DEMO\u00e9");
}

}  // namespace
