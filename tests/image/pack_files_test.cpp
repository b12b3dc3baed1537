// pennaro-pack's outputs and inputs as a careful tool treats them: each case
// with its exit code, its one line on standard error and what is on disk
// afterwards, and never a temporary file left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "image_files.h"
#include "support/pack_run.h"
#include "tool_run.h"

namespace {

namespace fs = std::filesystem;
using imagetest::Bytes;
using testsupport::ProgramRun;

mode_t modeOf(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

int lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

class PackFiles : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = drive_.folder() + "/";
    testsupport::writeBytes(dir_ + "PENNARO.EXE", imagetest::loadImage(1000, "TESTMODEL"));
    testsupport::writeBytes(dir_ + "BIOS.BIN", imagetest::concat({imagetest::filler(3000),
                                                  imagetest::bytesOf(imagetest::makeRecord("TESTMODEL", 2, 5))}));
  }
  std::vector<std::string> pack(const std::string& output) {
    return {"--exe", dir_ + "PENNARO.EXE", "--image", dir_ + "BIOS.BIN", "--name", "NEW", "--output", output};
  }
  // Names in the folder that start with "." and are not "." or "..": a
  // temporary file left behind.
  std::vector<std::string> leftovers() {
    std::vector<std::string> found;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(drive_.folder()))
      if (e.path().filename().string()[0] == '.') found.push_back(e.path().string());
    return found;
  }
  Bytes shipped() {
    return imagetest::concat({testsupport::readBytes(dir_ + "PENNARO.EXE"), imagetest::placeOffsetBytes(1023, "NEW"),
                              testsupport::readBytes(dir_ + "BIOS.BIN")});
  }

  imagetest::Drive drive_;
  std::string dir_;
};

TEST_F(PackFiles, Outputs) {
  mode_t mask = umask(0);
  umask(mask);
  const Bytes old = {'o', 'l', 'd'};
  struct Case {
    const char* what;
    std::function<void()> prepare;
    std::string output;
    int exitCode;
    const char* message;  // on standard error; "" for none
    std::function<void()> after;
  };
  const Case cases[] = {
      {"a symlink: its target is written, the link stays",
       [&] { fs::create_symlink("REAL.EXE", dir_ + "LINK.EXE"); }, dir_ + "LINK.EXE", 0, "",
       [&] {
         EXPECT_TRUE(fs::is_symlink(dir_ + "LINK.EXE"));
         EXPECT_EQ(testsupport::readBytes(dir_ + "REAL.EXE"), shipped());
       }},
      {"a link to a link to an existing file with mode 0640",
       [&] {
         testsupport::writeBytes(dir_ + "KEPT.EXE", old);
         chmod((dir_ + "KEPT.EXE").c_str(), 0640);
         fs::create_symlink(dir_ + "KEPT.EXE", dir_ + "L1");
         fs::create_symlink("L1", dir_ + "L2");
       },
       dir_ + "L2", 0, "",
       [&] {
         EXPECT_TRUE(fs::is_symlink(dir_ + "L1") && fs::is_symlink(dir_ + "L2"));
         EXPECT_EQ(testsupport::readBytes(dir_ + "KEPT.EXE"), shipped());
         EXPECT_EQ(modeOf(dir_ + "KEPT.EXE") & 07777, 0640u);
       }},
      {"a new file: 0666 less the umask", [] {}, dir_ + "NEW.EXE", 0, "",
       [&] { EXPECT_EQ(modeOf(dir_ + "NEW.EXE") & 07777, 0666u & ~mask); }},
      {"a FIFO", [&] { mkfifo((dir_ + "FIFO").c_str(), 0644); }, dir_ + "FIFO", 1,
       "FIFO: is a FIFO, not a file; refused as the output", [&] { EXPECT_TRUE(S_ISFIFO(modeOf(dir_ + "FIFO"))); }},
      {"a directory", [&] { fs::create_directory(dir_ + "SUB"); }, dir_ + "SUB", 1,
       "SUB: is a directory; refused as the output", [&] { EXPECT_TRUE(fs::is_empty(dir_ + "SUB")); }},
      {"/dev/null", [] {}, "/dev/null", 1, "/dev/null: is a device, not a file; refused as the output",
       [] { EXPECT_TRUE(S_ISCHR(modeOf("/dev/null"))); }},
      {"/dev/full", [] {}, "/dev/full", 1, "/dev/full: is a device, not a file; refused as the output",
       [] { EXPECT_TRUE(S_ISCHR(modeOf("/dev/full"))); }},
      {"a read-only existing file",
       [&] {
         testsupport::writeBytes(dir_ + "RO.EXE", old);
         chmod((dir_ + "RO.EXE").c_str(), 0444);
       },
       dir_ + "RO.EXE", 1, "RO.EXE: is read-only; refused as the output",
       [&] {
         EXPECT_EQ(testsupport::readBytes(dir_ + "RO.EXE"), old);
         EXPECT_EQ(modeOf(dir_ + "RO.EXE") & 07777, 0444u);
       }},
      {"a folder that does not exist", [] {}, dir_ + "NONE/OUT.EXE", 1,
       "NONE/OUT.EXE: cannot create a file in", [&] { EXPECT_FALSE(fs::exists(dir_ + "NONE")); }},
  };
  for (const Case& c : cases) {
    c.prepare();
    ProgramRun run = imagetest::runPack(pack(c.output));
    EXPECT_EQ(run.exitCode, c.exitCode) << c.what << "\n" << run.err;
    if (*c.message) {
      EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << "\n" << run.err;
      EXPECT_EQ(lines(run.err), 1) << c.what << "\n" << run.err;
      EXPECT_EQ(run.out, "") << c.what;
    } else {
      EXPECT_EQ(run.err, "") << c.what;
    }
    c.after();
    EXPECT_EQ(leftovers(), std::vector<std::string>{}) << c.what;
  }
}

TEST_F(PackFiles, InputsThatAreNotFiles) {
  testsupport::writeBytes(dir_ + "EMPTY.BIN", {});
  fs::create_directory(dir_ + "SUB");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"--exe", dir_ + "SUB", "--image", dir_ + "BIOS.BIN", "--name", "NEW", "--output", dir_ + "OUT.EXE"},
       dir_ + "SUB: is a directory"},
      {{"--exe", dir_ + "PENNARO.EXE", "--image", dir_ + "SUB", "--name", "NEW", "--output", dir_ + "OUT.EXE"},
       dir_ + "SUB: is a directory"},
      {{"--exe", dir_ + "PENNARO.EXE", "--image", dir_ + "EMPTY.BIN", "--name", "NEW", "--output", dir_ + "OUT.EXE"},
       dir_ + "EMPTY.BIN: is empty"},
      {{"--exe", dir_ + "EMPTY.BIN", "--image", dir_ + "BIOS.BIN", "--name", "NEW", "--output", dir_ + "OUT.EXE"},
       dir_ + "EMPTY.BIN: is empty"},
      {{"--exe", dir_ + "PENNARO.EXE", "--image", "/dev/zero", "--name", "NEW", "--output", dir_ + "OUT.EXE"},
       "/dev/zero: is a device, not a file"},
      {{"list", dir_ + "SUB"}, dir_ + "SUB: is a directory"},
      {{"list", dir_ + "EMPTY.BIN"}, dir_ + "EMPTY.BIN: is empty"},
      {{"list", dir_ + "NONE.BIN"}, dir_ + "NONE.BIN: No such file or directory"},
  };
  for (const Case& c : cases) {
    ProgramRun run = imagetest::runPack(c.args);
    EXPECT_EQ(run.exitCode, 1) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.message << "\n" << run.err;
    EXPECT_EQ(lines(run.err), 1) << run.err;
    EXPECT_FALSE(fs::exists(dir_ + "OUT.EXE")) << c.message;
  }
}

// A child that runs pennaro-pack with args; before it starts, prepare runs
// in the child (to set a limit).
pid_t startPack(const std::vector<std::string>& args, const std::function<void()>& prepare) {
  std::vector<std::string> argv = {PENNARO_PACK};
  argv.insert(argv.end(), args.begin(), args.end());
  pid_t pid = fork();
  if (pid == 0) {
    prepare();
    std::vector<char*> a;
    for (std::string& s : argv) a.push_back(s.data());
    a.push_back(nullptr);
    freopen("/dev/null", "w", stdout);
    execv(a[0], a.data());
    _exit(127);
  }
  return pid;
}

// An output whose name is as long as a name may be (255 bytes): the
// temporary file beside it takes a shortened name, so the output is written.
TEST_F(PackFiles, TheLongestOutputNameIsWritten) {
  for (size_t length : {size_t(240), size_t(255)}) {
    const std::string output = dir_ + std::string(length - 4, 'L') + ".EXE";
    ProgramRun run = imagetest::runPack(pack(output));
    EXPECT_EQ(run.exitCode, 0) << length << ": " << run.err;
    EXPECT_EQ(testsupport::readBytes(output), shipped()) << length;
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
  }
}

TEST_F(PackFiles, AFailedWriteNamesItsReasonAndLeavesNothing) {
  // A file size limit of 2 KB (ulimit -f 2), half the shipped file: the
  // write fails with EFBIG.
  testsupport::writeBytes(dir_ + "OUT.EXE", {'o', 'l', 'd'});
  std::string err = dir_ + "ERR.TXT";
  pid_t pid = startPack(pack(dir_ + "OUT.EXE"), [&] {
    rlimit limit{2048, 2048};
    setrlimit(RLIMIT_FSIZE, &limit);
    freopen(err.c_str(), "w", stderr);
  });
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(testsupport::readText(err), "pennaro-pack: " + dir_ + "OUT.EXE: File too large\n");
  EXPECT_EQ(testsupport::readBytes(dir_ + "OUT.EXE"), (Bytes{'o', 'l', 'd'}));
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST_F(PackFiles, SigtermDuringALargePackLeavesNothing) {
  // A 48 MB image: the tool writes, flushes and reads back that much after
  // it creates its temporary file, and is stopped as soon as the file
  // appears. The old output stays as it was.
  ProgramRun made = testsupport::makeImage(PENNARO_PACK, dir_ + "BIG.BIN", {"TESTMODEL", "P2.05", "2.00", "48M", false});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  testsupport::writeBytes(dir_ + "OUT.EXE", {'o', 'l', 'd'});
  int watch = inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, drive_.folder().c_str(), IN_CREATE), 0);
  pid_t pid = startPack({"--exe", dir_ + "PENNARO.EXE", "--image", dir_ + "BIG.BIN", "--name", "NEW", "--output",
                         dir_ + "OUT.EXE"},
                        [] {});
  bool sent = false;
  alignas(inotify_event) char events[4096];
  while (!sent) {
    ssize_t n = read(watch, events, sizeof events);
    ASSERT_GT(n, 0);
    for (char* p = events; p < events + n; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len) {
      const inotify_event* e = reinterpret_cast<inotify_event*>(p);
      if (e->len && std::string(e->name).rfind(".OUT.EXE.", 0) == 0 && !sent) {
        kill(pid, SIGTERM);
        sent = true;
      }
    }
  }
  close(watch);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the pack ended before the signal came";
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(testsupport::readBytes(dir_ + "OUT.EXE"), (Bytes{'o', 'l', 'd'}));
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

}  // namespace
