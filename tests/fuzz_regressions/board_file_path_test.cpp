// The board_file target's finding: a [[memory]] file named with backslashes
// ("\\.\\rom.bin" and longer runs of them), which pcsim's board loader took
// as a DOS path to ROM.BIN while pennaro-pack's board reader found no such
// file. Both read board files through one library now, and refuse the
// board with the same line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_record.h"
#include "sim/board_toml.h"
#include "support/files.h"

namespace {

TEST(BoardFileFinding, BackslashPathIsRefusedByBothReaders) {
  testsupport::TempFolder folder("pennaro-finding");
  testsupport::writeBytes(folder.path() + "/ROM.BIN", std::vector<uint8_t>(80, 0xFF));
  const std::string board = folder.path() + "/board.toml";
  // The input as the target met it, and the short form of it.
  const std::string found = std::string(16, '\\') + "." + std::string(5, '\\') + "ROM.BIN";
  for (const std::string& name : {found, std::string("\\.\\rom.bin")}) {
    std::string escaped;
    for (char c : name) escaped += c == '\\' ? "\\\\" : std::string(1, c);
    testsupport::writeText(board, "[[memory]]\naddress = 0xE0000\nfile =  \"" + escaped + "\"\n");
    const std::string expected = board + ": memory.file \"" + name +
                                 "\": a path in a board file separates its names with /, not \\";
    sim::BoardSpec boardSpec;
    std::string simError, packError;
    EXPECT_FALSE(sim::loadBoardFile(board, boardSpec, simError));
    pack::BoardRecord record;
    EXPECT_FALSE(pack::readBoardRecord(board, record, packError));
    EXPECT_EQ(simError, expected);
    EXPECT_EQ(packError, expected);
  }
}

}  // namespace
