// Every input of the three host tools is read within bounds: a file larger
// than its format allows is refused before it is read (sparse files of
// 64 GB, never allocated), with one line naming the file and the limit; a
// FIFO is refused at once, never waited on; make-image takes the sizes its
// help names.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "support/files.h"
#include "support/pack_run.h"
#include "support/program_run.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ProgramRun;

const std::string Demo = std::string(PENNARO_SOURCE_DIR) + "/boards/demo.toml";
const uint64_t Sparse = 64ull << 30;  // 64 GB

int lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

// A file of size bytes that takes no room: a hole (truncate -s).
void sparse(const std::string& path, uint64_t size) {
  testsupport::writeBytes(path, {});
  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(size)), 0);
}

// The tool under timeout(1): a tool that waits on a FIFO ends with 124.
ProgramRun run(std::vector<std::string> argv) {
  argv.insert(argv.begin(), {"/usr/bin/timeout", "60"});
  return testsupport::runProgram(argv);
}

TEST(Inputs, LargerThanTheFormatAllowsOrNotAFile) {
  testsupport::TempFolder dir;
  const std::string d = dir.path() + "/";
  fs::create_directory(d + "drive");
  sparse(d + "drive/BIG.EXE", Sparse);
  sparse(d + "BIG.BIN", Sparse);
  ASSERT_EQ(mkfifo((d + "FIFO").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo((d + "drive/FIFO.EXE").c_str(), 0644), 0);
  ProgramRun made = testsupport::makeImage(PENNARO_PACK, d + "fw.bin", {});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  const std::string tooBig = d + "BIG.BIN: is 68719476736 bytes; a DOS file holds at most 4294967295 bytes";
  const std::string programTooBig = "BIG.EXE: is 68719476736 bytes; a DOS file holds at most 4294967295 bytes";
  struct Case {
    std::vector<std::string> argv;
    int exitCode;
    std::string error;  // the one line, after the tool's name
  } cases[] = {
      {{PENNARO_PACK, "--exe", PENNARO_EXE, "--image", d + "BIG.BIN", "--name", "X", "--output", d + "O.EXE"}, 1, tooBig},
      {{PENNARO_PACK, "--exe", d + "BIG.BIN", "--image", d + "fw.bin", "--name", "X", "--output", d + "O.EXE"}, 1, tooBig},
      {{PENNARO_PACK, "list", d + "BIG.BIN"}, 1, tooBig},
      {{PENNARO_PACK, "verify", d + "BIG.BIN"}, 1, tooBig},
      {{PENNARO_PACK, "--exe", PENNARO_EXE, "--image", d + "FIFO", "--name", "X", "--output", d + "O.EXE"}, 1,
       d + "FIFO: is a FIFO, not a file"},
      {{PENNARO_PACK, "verify", d + "FIFO"}, 1, d + "FIFO: is a FIFO, not a file"},
      {{PCSIM, "--board", Demo, "--drive", d + "drive", "--keys", " ", "--", "C:\\BIG.EXE"}, 2, programTooBig},
      {{PCSIM, "--board", d + "FIFO", "--drive", d + "drive", "--", "C:\\X.EXE"}, 2, d + "FIFO: is a FIFO, not a file"},
      {{PCSIM, "--board", Demo, "--drive", d + "drive", "--", "C:\\FIFO.EXE"}, 2, "FIFO.EXE: is a FIFO, not a file"},
      {{PENNARO_HOST, "--board", Demo, "--drive", d + "drive", "--", "C:\\BIG.EXE"}, 2, programTooBig},
      {{PENNARO_HOST, "--board", Demo, "--drive", d + "drive", "--", "C:\\FIFO.EXE"}, 2, "FIFO.EXE: is a FIFO, not a file"},
      {{PENNARO_HOST, "--board", d + "FIFO", "--drive", d + "drive", "--", "C:\\X.EXE"}, 2,
       d + "FIFO: is a FIFO, not a file"},
  };
  for (const Case& c : cases) {
    std::string what;
    for (const std::string& a : c.argv) what += " " + a;
    ProgramRun r = run(c.argv);
    EXPECT_EQ(r.exitCode, c.exitCode) << what << "\n" << r.err;
    EXPECT_EQ(lines(r.err), 1) << what << "\n" << r.err;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << what << "\n" << r.err;
    EXPECT_FALSE(fs::exists(d + "O.EXE")) << what;
  }
}

// The help names 64 to 4G, with a G suffix; 4G is taken (the output is looked at before
// anything is made, so a directory refuses it without 4 GB being made),
// one byte more is not.
TEST(Inputs, MakeImageTakesTheSizesItsHelpNames) {
  testsupport::TempFolder dir;
  ProgramRun help = testsupport::runProgram({PENNARO_PACK, "make-image", "--help"});
  EXPECT_NE(help.out.find("64 to 4G"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("with a K, M or G"), std::string::npos) << help.out;
  std::vector<std::string> args = {PENNARO_PACK, "make-image", "--model", "M", "--version", "P1.00", "--date",
                                   "2017/01/01", "--min-version", "1.00", "--output", dir.path()};
  std::vector<std::string> fourG = args, over = args;
  fourG.insert(fourG.end(), {"--size", "4G"});
  over.insert(over.end(), {"--size", "4294967297"});
  ProgramRun taken = testsupport::runProgram(fourG);
  EXPECT_EQ(taken.exitCode, 1);
  EXPECT_EQ(taken.err, "pennaro-pack make-image: " + dir.path() + ": is a directory; refused as the output\n");
  ProgramRun refused = testsupport::runProgram(over);
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, "pennaro-pack make-image: size 4294967297: from 64 bytes to 4 GB (4294967296)\n");
}

// A board's files as the board model takes them: a ROM image of at most
// 128 KB at E0000h, any region below 4 GB, a configuration space of at most
// 4 KB, a store no larger than a text; the same line in all three tools.
TEST(Inputs, ABoardsFilesWithinWhatTheBoardTakes) {
  testsupport::TempFolder dir;
  const std::string d = dir.path() + "/";
  fs::create_directory(d + "drive");
  sparse(d + "ROM.BIN", 0x20001);  // one byte over the ROM area
  sparse(d + "BIG.BIN", Sparse);
  sparse(d + "CFG.BIN", 4097);
  const std::string rom = d + "ROM.BIN: is 131073 bytes; a [[memory]] region at E0000h holds at most 131072 bytes: "
                                  "the ROM area E0000h..FFFFFh ends there";
  struct Case {
    const char* board;
    std::string error;
  } cases[] = {
      {"[[memory]]\naddress = 0xE0000\nfile = \"ROM.BIN\"\n", rom},
      {"[[memory]]\naddress = 0xF0000\nfile = \"BIG.BIN\"\n",
       d + "BIG.BIN: is 68719476736 bytes; a [[memory]] region at F0000h holds at most 65536 bytes"},
      {"[[memory]]\naddress = 0x07FE0000\nfile = \"BIG.BIN\"\n",
       d + "BIG.BIN: is 68719476736 bytes; a [[memory]] region at 7FE0000h holds at most 4160880640 bytes: memory ends at 4 GB"},
      {"[[pci.device]]\ndevice = 1\nconfig = \"CFG.BIN\"\n",
       d + "CFG.BIN: is 4097 bytes; a PCI function's configuration space holds at most 4096 bytes"},
      {"[nvram]\nfile = \"BIG.BIN\"\n", "BIG.BIN: is 68719476736 bytes; a text input holds at most 16777216 bytes"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string board = d + "b" + std::to_string(n++) + ".toml";
    testsupport::writeText(board, c.board);
    for (std::vector<std::string> argv :
         {std::vector<std::string>{PCSIM, "--board", board, "--drive", d + "drive", "--", "C:\\X.EXE"},
          {PENNARO_HOST, "--board", board, "--drive", d + "drive", "--", "C:\\X.EXE"},
          {PENNARO_PACK, "verify", PENNARO_EXE, "--board", board}}) {
      ProgramRun r = run(argv);
      EXPECT_EQ(r.exitCode, argv[0] == PENNARO_PACK ? 1 : 2) << c.board << argv[0] << "\n" << r.err;
      EXPECT_EQ(lines(r.err), 1) << c.board << argv[0] << "\n" << r.err;
      EXPECT_NE(r.err.find(c.error), std::string::npos) << c.board << argv[0] << "\n" << r.err;
    }
  }
}

}  // namespace
