// The two output routes. The standard output lines are checked by the
// harness in the redirected file (CR LF line ends, nothing of the console);
// the console is checked here, in the video memory, cell by cell.
#include "cstd.h"
#include "intcall.h"
#include "platform/platform.h"
#include "selftest.h"
#include "x86.h"

namespace selftest {

namespace {

const uint8_t MonoMode = 7;        // the only text mode at B000h
const uint16_t ColourText = 0xB800;  // text memory of the colour modes
const uint16_t MonoText = 0xB000;

struct Cursor {
  uint8_t row, column;
};

struct Screen {
  uint16_t segment;
  uint8_t page, columns, lastRow;
};

Screen screen() {
  dos::BiosRegs r;
  dos::initRegs(r);
  r.ah = 0x0F;  // video: get mode; AL mode, AH columns, BH page
  intcall(0x10, &r, &r);
  uint8_t rows = static_cast<uint8_t>(plat::flatRead8(0x484) + 1);  // BIOS data area: rows - 1
  return Screen{(r.al & 0x7F) == MonoMode ? MonoText : ColourText, r.bh, r.ah,
                static_cast<uint8_t>((rows > 1 ? rows : 25) - 1)};
}

Cursor cursor(const Screen& s) {
  dos::BiosRegs r;
  dos::initRegs(r);
  r.ah = 0x03;  // video: get cursor of page BH
  r.bh = s.page;
  intcall(0x10, &r, &r);
  return Cursor{r.dh, r.dl};
}

void moveCursor(const Screen& s, uint8_t row, uint8_t column) {
  dos::BiosRegs r;
  dos::initRegs(r);
  r.ah = 0x02;  // video: set cursor of page BH
  r.bh = s.page;
  r.dh = row;
  r.dl = column;
  intcall(0x10, &r, nullptr);
}

// Character and attribute of one cell of the active page.
uint16_t cell(const Screen& s, uint8_t row, uint8_t column) {
  uint16_t pageStart = plat::flatRead16(0x44E);  // BIOS data area: offset of the active page
  x86::setgs(s.segment);
  return x86::rdgs16(pageStart + (row * s.columns + column) * 2u);
}

uint16_t glyph(char c, uint8_t attribute) { return static_cast<uint16_t>(attribute << 8 | static_cast<uint8_t>(c)); }

}  // namespace

// The harness checks these bytes in the redirected file.
bool stdoutGroup() {
  plat::stdoutLine("stdout: two lines in one write\nstdout: the second, after CR LF");
  char longLine[301];
  memset(longLine, 'L', 300);
  longLine[300] = 0;
  plat::stdoutLine(longLine);
  return true;
}

bool consoleGroup() {
  Group g("console");
  Screen s = screen();
  moveCursor(s, 2, 10);
  plat::setTextAttribute(0x1E);
  plat::consoleWrite("CONSOLE-ONLY");
  g.check(cell(s, 2, 10) == glyph('C', 0x1E) && cell(s, 2, 21) == glyph('Y', 0x1E),
          "text at the cursor in the attribute: %04X", cell(s, 2, 10));
  Cursor c = cursor(s);
  g.check(c.row == 2 && c.column == 22, "cursor after the text: %u,%u", c.row, c.column);

  plat::setTextAttribute(0x07);
  plat::consoleWrite("\n");
  c = cursor(s);
  g.check(c.row == 3 && c.column == 22, "line feed keeps the column: %u,%u", c.row, c.column);
  plat::consoleWrite("\rZ");
  g.check(cell(s, 3, 0) == glyph('Z', 0x07), "carriage return to column 0");

  moveCursor(s, 4, static_cast<uint8_t>(s.columns - 2));
  plat::consoleWrite("xyz");
  g.check(cell(s, 4, s.columns - 1) == glyph('y', 0x07) && cell(s, 5, 0) == glyph('z', 0x07),
          "wrap at the right edge");

  moveCursor(s, s.lastRow, 0);
  plat::setTextAttribute(0x0E);
  plat::consoleWrite("BOTTOM\n\r");
  c = cursor(s);
  g.check(cell(s, s.lastRow - 1, 0) == glyph('B', 0x0E) && c.row == s.lastRow && c.column == 0,
          "scroll at the bottom line: %u,%u", c.row, c.column);
  g.check(cell(s, s.lastRow, 0) == glyph(' ', 0x07), "blank line scrolled in: %04X",
          cell(s, s.lastRow, 0));
  plat::setTextAttribute(0x07);
  return g.report();
}

}  // namespace selftest
