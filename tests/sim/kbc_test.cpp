// The keyboard controller's A20 sequence and the refresh toggle, through the
// board's ports as a program drives them.
#include <gtest/gtest.h>

#include "sim/board.h"

namespace {

using sim::KbcCommand;
using sim::KbcData;
using sim::KbcInputFull;
using sim::RefreshToggle;
using sim::SystemControlB;

struct Step {
  uint16_t port;
  uint8_t value;
};

// Writes each byte after the controller shows its input buffer empty, as a
// careful driver does; returns false when the controller never got ready.
bool drive(sim::Board& board, const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    int polls = 0;
    while (board.in(KbcCommand, 1) & KbcInputFull) {
      if (++polls > 100) return false;
    }
    board.out(s.port, 1, s.value);
  }
  return true;
}

TEST(KeyboardController, OutputPortSequenceDecidesTheGate) {
  struct Case {
    const char* name;
    bool a20Before;
    std::vector<Step> steps;
    bool a20After;
  } cases[] = {
      {"D1h then DFh switches A20 on", false, {{KbcCommand, 0xD1}, {KbcData, 0xDF}, {KbcCommand, 0xFF}}, true},
      {"D1h then DDh switches A20 off", true, {{KbcCommand, 0xD1}, {KbcData, 0xDD}}, false},
      {"a data byte without D1h is no output-port write", false, {{KbcData, 0xDF}}, false},
      {"another command between disarms D1h", false, {{KbcCommand, 0xD1}, {KbcCommand, 0xAE}, {KbcData, 0xDF}}, false},
      {"only the byte right after D1h counts", false, {{KbcCommand, 0xD1}, {KbcData, 0xDF}, {KbcData, 0xDD}}, true},
  };
  for (const Case& c : cases) {
    sim::BoardSpec desc;
    desc.a20On = c.a20Before;
    sim::Board board(desc);
    ASSERT_TRUE(drive(board, c.steps)) << c.name;
    EXPECT_EQ(board.a20(), c.a20After) << c.name;
    EXPECT_EQ(board.kbc().writesWhileBusy(), 0) << c.name;
  }
}

TEST(KeyboardController, InputBufferShowsFullAfterEachByteThenClears) {
  sim::Board board;
  EXPECT_EQ(board.in(KbcCommand, 1) & KbcInputFull, 0u);
  board.out(KbcCommand, 1, 0xD1);
  EXPECT_NE(board.in(KbcCommand, 1) & KbcInputFull, 0u);  // a poll loop has to wait
  int polls = 1;
  while (board.in(KbcCommand, 1) & KbcInputFull) ++polls;
  EXPECT_GT(polls, 1);
  // A driver that does not wait overruns the buffer, and the board notices.
  board.out(KbcData, 1, 0xDF);
  board.out(KbcCommand, 1, 0xFF);
  EXPECT_EQ(board.kbc().writesWhileBusy(), 1);
}

// The board sets how long the controller stays busy; a byte written before
// it is ready is lost, so the output port never sees it.
TEST(KeyboardController, BusyForTheBoardsStatusReadsAndLosesBytesWrittenMeanwhile) {
  sim::BoardSpec desc;
  desc.kbcBusyReads = 5;
  sim::Board board(desc);
  board.out(KbcCommand, 1, 0xD1);
  int busy = 0;
  while (board.in(KbcCommand, 1) & KbcInputFull) ++busy;
  EXPECT_EQ(busy, 5);
  board.out(KbcData, 1, 0xDF);
  board.out(KbcCommand, 1, 0xFF);  // not waited for: lost
  EXPECT_TRUE(board.a20());
  EXPECT_EQ(board.kbc().writesWhileBusy(), 1);
  EXPECT_EQ(board.kbc().commands(), 1);

  sim::Board hasty(desc);  // D1h, then DFh at once: the output port never hears of it
  hasty.out(KbcCommand, 1, 0xD1);
  hasty.out(KbcData, 1, 0xDF);
  EXPECT_FALSE(hasty.a20());
  EXPECT_EQ(hasty.kbc().outputPortWrites(), 0);
}

// After D1h the next byte at 60h is the output port, whoever writes it: a
// keyboard command from an interrupt handler (EDh, set the LEDs) between
// D1h and the program's byte switches A20 off (bit 1 of EDh is clear).
TEST(KeyboardController, AfterD1hTheNextDataByteIsTheOutputPortWhoeverWritesIt) {
  sim::Board board;
  board.kbc().setA20(true);
  ASSERT_TRUE(drive(board, {{KbcCommand, 0xD1}, {KbcData, 0xED}, {KbcData, 0xDF}}));
  EXPECT_EQ(board.kbc().outputPort(), 0xED);
  EXPECT_FALSE(board.a20());
}

// A key press: the scan code waits at 60h (status bit 0) until read.
TEST(KeyboardController, KeyPressWaitsInTheOutputBuffer) {
  sim::Board board;
  EXPECT_TRUE(board.kbc().press(0x1E61));  // 'a'
  EXPECT_NE(board.in(KbcCommand, 1) & sim::KbcOutputFull, 0u);
  EXPECT_EQ(board.in(KbcData, 1), 0x1Eu);
  EXPECT_EQ(board.in(KbcCommand, 1) & sim::KbcOutputFull, 0u);
  EXPECT_EQ(board.kbc().lastKey(), 0x1E61);
}

TEST(KeyboardController, AbsentControllerReadsAllBitsSetAndIgnoresWrites) {
  sim::BoardSpec desc;
  desc.kbcPresent = false;
  sim::Board board(desc);
  EXPECT_FALSE(drive(board, {{KbcCommand, 0xD1}}));
  board.out(KbcCommand, 1, 0xD1);
  board.out(KbcData, 1, 0xDF);
  EXPECT_EQ(board.in(KbcCommand, 1), 0xFFu);
  EXPECT_EQ(board.in(KbcData, 1), 0xFFu);
  EXPECT_FALSE(board.a20());
}

TEST(KeyboardController, A20OffMasksAddressBit20) {
  sim::Board board;
  board.placeBytes(0x000010, std::vector<uint8_t>{0x11});
  board.placeBytes(0x100010, std::vector<uint8_t>{0x22});
  EXPECT_EQ(board.read8(0x100010), 0x11);  // wraps to the first megabyte
  ASSERT_TRUE(drive(board, {{KbcCommand, 0xD1}, {KbcData, 0xDF}}));
  EXPECT_EQ(board.read8(0x100010), 0x22);
  EXPECT_EQ(board.read8(0x000010), 0x11);
}

// The other A20 gates: port 92h bit 1 and the BIOS's INT 15h AH=24h, each
// only on a board that has it; the line is on while any gate holds it.
TEST(A20Gates, FastGateAndBiosServiceWhereTheBoardHasThem) {
  sim::Board plain;
  uint8_t al = 0;
  uint16_t bx = 0;
  EXPECT_EQ(plain.in(sim::FastGatePort, 1), 0xFFu);  // nothing decodes the port
  plain.out(sim::FastGatePort, 1, sim::FastGateA20);
  EXPECT_FALSE(plain.a20());
  EXPECT_FALSE(plain.biosA20Service(1, al, bx));
  EXPECT_FALSE(plain.a20());

  sim::BoardSpec desc;
  desc.fastA20Gate = true;
  desc.biosA20 = true;
  sim::Board board(desc);
  board.placeBytes(0x000010, std::vector<uint8_t>{0x11});
  board.placeBytes(0x100010, std::vector<uint8_t>{0x22});
  EXPECT_EQ(board.in(sim::FastGatePort, 1), 0x00u);
  board.out(sim::FastGatePort, 1, sim::FastGateA20);
  EXPECT_TRUE(board.a20());
  EXPECT_EQ(board.read8(0x100010), 0x22);
  EXPECT_EQ(board.in(sim::FastGatePort, 1), sim::FastGateA20);
  EXPECT_EQ(board.fastResets(), 0);
  ASSERT_TRUE(board.biosA20Service(0, al, bx));  // off, whichever gate held it
  EXPECT_FALSE(board.a20());
  EXPECT_EQ(board.read8(0x100010), 0x11);
  ASSERT_TRUE(board.biosA20Service(2, al, bx));
  EXPECT_EQ(al, 0);
  ASSERT_TRUE(board.biosA20Service(1, al, bx));
  ASSERT_TRUE(board.biosA20Service(2, al, bx));
  EXPECT_EQ(al, 1);
  ASSERT_TRUE(board.biosA20Service(3, al, bx));
  EXPECT_EQ(bx, 3);  // the controller and port 92h
  EXPECT_FALSE(board.biosA20Service(4, al, bx));
  board.out(sim::FastGatePort, 1, sim::FastGateReset);
  EXPECT_EQ(board.fastResets(), 1);
}

TEST(SystemControlPort, RefreshBitTogglesOnEveryRead) {
  sim::Board board;
  uint32_t first = board.in(SystemControlB, 1) & RefreshToggle;
  for (int i = 0; i < 4; ++i) {
    uint32_t next = board.in(SystemControlB, 1) & RefreshToggle;
    EXPECT_NE(next, first);
    first = next;
  }
}

}  // namespace
