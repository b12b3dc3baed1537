// pcsim at a terminal (a pseudo-terminal here): without --keys the pause
// waits for a key typed there, with the terminal in raw mode only for the
// wait; without a terminal the harness error names --keys. A long run
// shows its progress on standard error when that is a terminal, never with
// --quiet or into a file.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/files.h"
#include "support/pack_run.h"
#include "support/program_run.h"

namespace {

using testsupport::ProgramRun;

const std::string Demo = std::string(PENNARO_SOURCE_DIR) + "/boards/demo.toml";
const char Prompt[] = "Press any key to continue";
const char ProgressText[] = " bytes read, ";

class Terminal : public testing::Test {
 protected:
  void ship(const char* size) {
    mkdir((drive_.path() + "/TOOLS").c_str(), 0755);
    ProgramRun made = testsupport::makeImage(PENNARO_PACK, dir_.path() + "/fw.bin", {"DEMO-BOARD", "P2.10", "2.00", size, false});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    ProgramRun packed = testsupport::packShipped(PENNARO_PACK, PENNARO_EXE, dir_.path() + "/fw.bin", "DEMOFW",
                                                 drive_.path() + "/TOOLS/UPDATE.EXE");
    ASSERT_EQ(packed.exitCode, 0) << packed.err;
  }
  std::vector<std::string> argv(std::vector<std::string> options = {}) {
    std::vector<std::string> a = {PCSIM, "--board", Demo, "--drive", drive_.path()};
    a.insert(a.end(), options.begin(), options.end());
    a.insert(a.end(), {"--", "C:\\TOOLS\\UPDATE.EXE"});
    return a;
  }
  testsupport::TempFolder drive_, dir_;
};

struct TerminalRun {
  std::string out;  // all the terminal showed
  int status = -1;
  bool rawDuringWait = false;
  bool restored = false;  // line editing and echo on again afterwards
};

// argv on a pseudo-terminal (standard input, output and error); when
// typeAtPrompt, a space is typed once the prompt is shown and the terminal
// has left line mode.
TerminalRun onTerminal(const std::vector<std::string>& argv, bool typeAtPrompt) {
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    std::vector<char*> a;
    for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    execv(a[0], a.data());
    _exit(127);
  }
  TerminalRun run;
  bool typed = false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 20) > 0) {
      char buffer[4096];
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;  // the child is gone
      run.out.append(buffer, static_cast<size_t>(n));
    }
    if (typeAtPrompt && !typed && run.out.find(Prompt) != std::string::npos) {
      termios t{};
      if (tcgetattr(master, &t) == 0 && !(t.c_lflag & (ICANON | ECHO))) {
        run.rawDuringWait = true;
        typed = write(master, " ", 1) == 1;
      }
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      break;
    }
  }
  termios after{};
  run.restored = tcgetattr(master, &after) == 0 && (after.c_lflag & ICANON) && (after.c_lflag & ECHO);
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST_F(Terminal, ThePauseWaitsForAKeyTypedThere) {
  ship("64K");
  TerminalRun run = onTerminal(argv(), true);
  EXPECT_TRUE(run.rawDuringWait) << run.out;
  EXPECT_EQ(run.status, 100) << run.out;
  EXPECT_NE(run.out.find("update applied"), std::string::npos) << run.out;
  EXPECT_TRUE(run.restored) << "the terminal stays in raw mode";

  ProgramRun noTerminal = testsupport::runProgram(argv());
  EXPECT_EQ(noTerminal.exitCode, 2);
  EXPECT_NE(noTerminal.err.find("--keys has none left (give the keys typed with --keys"), std::string::npos)
      << noTerminal.err;
}

TEST_F(Terminal, ProgressOnlyOnATerminalAndNeverQuiet) {
  ship("1M");  // about 5.7 million instructions
  TerminalRun shown = onTerminal(argv({"--keys", " "}), false);
  EXPECT_EQ(shown.status, 100) << shown.out;
  EXPECT_NE(shown.out.find("pcsim: "), std::string::npos);
  EXPECT_NE(shown.out.find(ProgressText), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find(" instructions\r"), std::string::npos) << shown.out;

  TerminalRun quiet = onTerminal(argv({"--keys", " ", "--quiet"}), false);
  EXPECT_EQ(quiet.status, 100);
  EXPECT_EQ(quiet.out, "");

  ProgramRun file = testsupport::runProgram(argv({"--keys", " "}));
  EXPECT_EQ(file.exitCode, 100);
  EXPECT_EQ(file.err.find(ProgressText), std::string::npos) << file.err;
  EXPECT_EQ(file.out.find(ProgressText), std::string::npos);
}

}  // namespace
