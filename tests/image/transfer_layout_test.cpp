// Read buffers laid out within one 64 KB page of physical memory.
#include <gtest/gtest.h>

#include "app/transfer_layout.h"

namespace {

struct Case {
  const char* name;
  uintptr_t address;
  uint32_t room;  // block start to the next 64 KB boundary
  uint16_t size, wanted, guard, sideBytes;
  uint16_t capacity;  // expected
};

// The scan window's shape: a 1 KB table, an 8-byte guard, 32 KB wanted,
// in a block with just the room to align both.
const uint16_t Table = 1024, Guard = 8, Wanted = 32768;
const uint16_t Block = Table + 18 + Wanted + Guard;

const Case Cases[] = {
    {"no boundary in the block", 0x1000, 0x10000, Block, Wanted, Guard, Table, Wanted},
    {"boundary at the block's end", 0x1002, Block, Block, Wanted, Guard, Table, Wanted},
    // The layout met under FreeDOS: the boundary 3.8 KB in; the window goes
    // above it and the table below.
    {"boundary near the start", 0x1000, 3840, Block, Wanted, Guard, Table, Block - 3840 - Guard},
    // The window goes behind the table, at the first 16-byte boundary.
    {"boundary inside the table's room", 0x1004, 100, Block, Wanted, Guard, Table, Wanted},
    // Near the end the window stays below it, the table behind the guard.
    {"boundary 600 bytes before the end", 0x1000, Block - 600, Block, Wanted, Guard, Table, Wanted},
    {"boundary 2000 bytes before the end", 0x1000, Block - 2000, Block, Wanted, Guard, Table, Block - 2000 - Guard},
    {"boundary in the middle, below is larger", 0x1000, Block / 2 + 1000, Block, Wanted, Guard, Table,
     Block / 2 + 1000 - Guard},
    {"boundary in the middle, above is larger", 0x1000, 15904, Block, Wanted, Guard, Table, Block - 15904 - Guard},
    {"the same, the window aligned up", 0x1000, 15900, Block, Wanted, Guard, Table, Block - 15904 - Guard},
    // The copy's buffer: no guard, no table, an odd start.
    {"copy buffer, no boundary", 0x2003, 0x10000, 32768 + 15, 32768, 0, 0, 32768},
    {"copy buffer, boundary 1 KB in", 0x2003, 1024 + 13, 32768 + 15, 32768, 0, 0, 32768 + 15 - 1024 - 13},
    {"block too small for anything", 0x1000, 0x10000, 20, 64, 8, 16, 0},
};

TEST(TransferLayout, BufferWithinOnePageAndClearOfTheSideData) {
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.name);
    TransferLayout l = layOutTransfer(c.address, c.room, c.size, c.wanted, c.guard, c.sideBytes);
    EXPECT_EQ(l.capacity, c.capacity);
    if (l.capacity == 0) continue;
    uint32_t end = uint32_t{l.window} + l.capacity + c.guard;  // the buffer and its guard
    EXPECT_EQ((c.address + l.window) % 16, 0u);
    EXPECT_EQ((c.address + l.side) % 4, 0u);
    EXPECT_LE(end, c.size);
    EXPECT_LE(uint32_t{l.side} + c.sideBytes, c.size);
    EXPECT_TRUE(end <= c.room || l.window >= c.room) << "window " << l.window << " to " << end;
    if (c.sideBytes) {
      EXPECT_TRUE(l.side >= end || uint32_t{l.side} + c.sideBytes <= l.window);
    }
  }
}

}  // namespace
