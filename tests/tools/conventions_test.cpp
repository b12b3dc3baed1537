// pennaro-pack, pcsim and pennaro-host keep one set of conventions: --help
// and -h on standard output with exit code 0, --version, --opt=value, a usage
// error as one line on standard error with exit code 2; pcsim and
// pennaro-host end a run with one outcome line unless --quiet, in colour only
// on a terminal and never with NO_COLOR set.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "app/messages.h"
#include "support/files.h"
#include "support/pack_run.h"
#include "support/program_run.h"

namespace {

using testsupport::ProgramRun;
using testsupport::runProgram;

// PENNARO_SOURCE_DIR names the source tree whose boards folder holds the board files.
const std::string Boards = std::string(PENNARO_SOURCE_DIR) + "/boards/";

// Counts LF characters, so one message ending in a line feed counts as 1 line.
int lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

std::string lastLine(const std::string& s) {
  std::vector<std::string> all = testsupport::splitLines(s);
  return all.empty() ? "" : all.back();
}

// argv run on a pseudo-terminal (its standard output a terminal), with
// NO_COLOR set to noColour when that is not null; what it wrote there.
std::string runOnTerminal(const std::vector<std::string>& argv, const char* noColour) {
  int master = -1;
  // forkpty gives the child a new pseudo-terminal as its standard streams, so the tool sees a
  // terminal; the parent reads everything through master.
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    if (noColour) setenv("NO_COLOR", noColour, 1);
    else unsetenv("NO_COLOR");
    std::vector<char*> a;
    for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    // execv does not search PATH; when it fails, _exit leaves the child with 127 without running
    // the parent's cleanup.
    execv(a[0], a.data());
    _exit(127);
  }
  std::string out;
  char buffer[4096];
  // Reading goes on until read returns 0 or fails; on Linux it fails once the child has closed the
  // terminal, which ends the loop.
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
  close(master);
  int status = 0;
  // The child is reaped so none is left behind; its status is not checked.
  waitpid(pid, &status, 0);
  return out;
}

TEST(Conventions, HelpVersionAndUsageErrors) {
  std::string version = ProgramVersion + 1;  // "v1.0.17" without its "v"
  for (const char* tool : {PENNARO_PACK, PCSIM, PENNARO_HOST}) {
    // name is the tool's file name after the last slash, as the usage and version lines are
    // expected to show it.
    std::string name = std::string(tool).substr(std::string(tool).rfind('/') + 1);
    for (const char* help : {"--help", "-h"}) {
      ProgramRun run = runProgram({tool, help});
      EXPECT_EQ(run.exitCode, 0) << name << help;
      EXPECT_NE(run.out.find("Usage: " + name), std::string::npos) << name << help << run.out;
      EXPECT_EQ(run.err, "") << name << help;
    }
    ProgramRun v = runProgram({tool, "--version"});
    EXPECT_EQ(v.exitCode, 0) << name;
    EXPECT_EQ(v.out, name + " " + version + "\n");
    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{tool, "--bogus"}, {tool, "--board"}, {tool, "list", "--base"}, {tool}}) {
      ProgramRun run = runProgram(wrong);
      std::string what = name + " " + (wrong.size() > 1 ? wrong[1] : "(nothing)");
      EXPECT_EQ(run.exitCode, 2) << what;
      EXPECT_EQ(lines(run.err), 1) << what << "\n" << run.err;
      // rfind at position 0 checks that the error line starts with the tool's name.
      EXPECT_EQ(run.err.rfind(name, 0), 0u) << what << "\n" << run.err;
      EXPECT_EQ(run.out, "") << what;
      if (wrong.size() > 1 && wrong[1] == "--bogus") {  // the wrong argument, not a required one it displaced
        EXPECT_NE(run.err.find("not expected: --bogus"), std::string::npos) << what << "\n" << run.err;
      }
    }
  }
  // --opt=value is --opt value.
  testsupport::TempFolder dir;
  ProgramRun made = testsupport::makeImage(PENNARO_PACK, dir.path() + "/fw.bin", {});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  // The address 000EFFC0h lies in 0xE0000 to 0xEFFFF, the default 64K image at that base, so its
  // presence shows the joined form set the base.
  ProgramRun spaced = runProgram({PENNARO_PACK, "list", "--base", "0xE0000", dir.path() + "/fw.bin"});
  ProgramRun joined = runProgram({PENNARO_PACK, "list", "--base=0xE0000", dir.path() + "/fw.bin"});
  EXPECT_EQ(spaced.exitCode, 0);
  EXPECT_EQ(joined.out, spaced.out);
  EXPECT_NE(joined.out.find("000EFFC0h"), std::string::npos) << joined.out;
}

class Outcome : public testing::Test {
 protected:
  void SetUp() override {
    std::string folder = drive_.path() + "/TOOLS";
    mkdir(folder.c_str(), 0755);
    // SetUp builds a 64K DEMO-BOARD image of P2.10 and packs it behind PENNARO_EXE as
    // TOOLS\UPDATE.EXE in the folder used as the drive; the fields follow ImageArgs: model,
    // version, minVersion, size, noise.
    ProgramRun made = testsupport::makeImage(PENNARO_PACK, drive_.path() + "/fw.bin",
                                             {"DEMO-BOARD", "P2.10", "2.00", "64K", false});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    ProgramRun packed =
        testsupport::packShipped(PENNARO_PACK, PENNARO_EXE, drive_.path() + "/fw.bin", "DEMOFW", folder + "/UPDATE.EXE");
    ASSERT_EQ(packed.exitCode, 0) << packed.err;
  }
  // The tool's run of the shipped file on board, with options before "--".
  std::vector<std::string> argv(const char* tool, const std::string& board, std::vector<std::string> options = {}) {
    std::vector<std::string> a = {tool, "--board", Boards + board, "--drive", drive_.path()};
    // --keys is given to pcsim alone, so pennaro-host runs without it.
    if (std::string(tool) == PCSIM) a.insert(a.end(), {"--keys", " "});
    a.insert(a.end(), options.begin(), options.end());
    a.insert(a.end(), {"--", "C:\\TOOLS\\UPDATE.EXE"});
    return a;
  }
  testsupport::TempFolder drive_;
};

TEST_F(Outcome, OneLineUnlessQuietInColourOnlyOnATerminal) {
  for (const char* tool : {PCSIM, PENNARO_HOST}) {
    std::string name = std::string(tool).substr(std::string(tool).rfind('/') + 1);
    // This board carries other firmware, K10-DEMO P1.20, so the run ends with exit code 1 and no
    // update.
    ProgramRun other = runProgram(argv(tool, "amd-family10h.toml"));
    EXPECT_EQ(other.exitCode, 1) << name;
    EXPECT_EQ(lastLine(other.out), name + ": exit code 1; no update; firmware K10-DEMO P1.20 (2010/07/14)");

    ProgramRun applied = runProgram(argv(tool, "demo.toml"));
    // On the demo board P2.05 is replaced with the packed P2.10; exit code 100 goes with the warm
    // restart in the outcome line.
    EXPECT_EQ(applied.exitCode, 100) << name << applied.err;
    const std::string line =
        name + ": warm restart; update applied; firmware DEMO-BOARD P2.05 (2016/03/09) -> DEMO-BOARD P2.10 (2017/01/02)";
    EXPECT_EQ(lastLine(applied.out), line);
    // runProgram sends output to a file, so no escape sequence may appear there.
    EXPECT_EQ(applied.out.find('\033'), std::string::npos) << name << ": colour in a file";

    ProgramRun quiet = runProgram(argv(tool, "demo.toml", {"--quiet"}));
    EXPECT_EQ(quiet.exitCode, 100) << name;
    EXPECT_EQ(quiet.out, "") << name;

    std::string coloured = runOnTerminal(argv(tool, "demo.toml"), nullptr);
    // On a terminal the outcome line is wrapped in bold green and a reset.
    EXPECT_NE(coloured.find("\033[1;32m" + line + "\033[0m"), std::string::npos) << name << "\n" << coloured;
    EXPECT_NE(coloured.find("mP\033[0m"), std::string::npos) << name << ": the banner in yellow\n" << coloured;
    // NO_COLOR turns colour off whatever its value, "1" or any other text.
    for (const char* noColour : {"1", "anything"}) {
      std::string plain = runOnTerminal(argv(tool, "demo.toml"), noColour);
      EXPECT_NE(plain.find(line), std::string::npos) << name << "\n" << plain;
      EXPECT_EQ(plain.find('\033'), std::string::npos) << name << " NO_COLOR=" << noColour << "\n" << plain;
    }
  }
}

TEST_F(Outcome, TheReportKeepsTheFirmwareBeforeAndAfter) {
  std::string report = drive_.path() + "/r.json";
  // --quiet keeps standard output empty, so only the report file is checked.
  ProgramRun run = runProgram(argv(PCSIM, "demo.toml", {"--quiet", "--report", report}));
  ASSERT_EQ(run.exitCode, 100) << run.err;
  // Without an error argument parse throws on bad JSON, and the exception fails the test.
  nlohmann::json r = nlohmann::json::parse(testsupport::readText(report));
  EXPECT_EQ(r["firmwareBefore"], (nlohmann::json{{"model", "DEMO-BOARD"}, {"version", "P2.05"}, {"date", "2016/03/09"}}));
  EXPECT_EQ(r["firmwareAfter"], (nlohmann::json{{"model", "DEMO-BOARD"}, {"version", "P2.10"}, {"date", "2017/01/02"}}));
}

}  // namespace
