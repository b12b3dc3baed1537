// The one case-blind lookup in a host folder that the host platform's drive,
// pcsim's drives and the board-file reader share.
#include "tools/common/host_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "support/files.h"

namespace {

std::vector<std::string> sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

TEST(HostFolder, EveryNameThatDiffersOnlyInCaseAndNothingElse) {
  testsupport::TempFolder dir("pennaro-folder");
  for (const char* name : {"Fw.Bin", "FW.BIN", "fw.bin2", "fw_bin", "\xE9t\xE9.txt"})
    testsupport::writeText(dir.path() + "/" + name, "x");
  ASSERT_EQ(mkdir((dir.path() + "/Sub").c_str(), 0777), 0);

  EXPECT_EQ(sorted(tool::caseBlindEntries(dir.path(), "fw.bin")), (std::vector<std::string>{"FW.BIN", "Fw.Bin"}));
  EXPECT_EQ(tool::caseBlindEntries(dir.path(), "SUB"), std::vector<std::string>{"Sub"});
  // Bytes from 80h up are no letters: they match only as they are.
  EXPECT_EQ(tool::caseBlindEntries(dir.path(), "\xE9T\xE9.TXT"), std::vector<std::string>{"\xE9t\xE9.txt"});
  EXPECT_TRUE(tool::caseBlindEntries(dir.path(), "\xC9T\xC9.TXT").empty());
  EXPECT_TRUE(tool::caseBlindEntries(dir.path(), ".").empty());
  EXPECT_TRUE(tool::caseBlindEntries(dir.path(), "..").empty());
  EXPECT_TRUE(tool::caseBlindEntries(dir.path() + "/missing", "fw.bin").empty());
  EXPECT_TRUE(tool::caseBlindEntries(dir.path() + "/FW.BIN", "x").empty());  // a file, not a folder

  EXPECT_TRUE(tool::isFolder(dir.path() + "/Sub"));
  EXPECT_FALSE(tool::isFolder(dir.path() + "/FW.BIN"));
  EXPECT_FALSE(tool::isFolder(dir.path() + "/missing"));
}

TEST(HostFolder, NewNamesInUpperCaseAsciiOnly) {
  EXPECT_EQ(tool::upperAscii("new-fw_1.bin"), "NEW-FW_1.BIN");
  EXPECT_EQ(tool::upperAscii("az{`@[\xE9"), "AZ{`@[\xE9");
  EXPECT_EQ(tool::upperAscii(""), "");
}

}  // namespace
