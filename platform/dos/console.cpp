// The console route: characters straight to the screen through the video
// BIOS (INT 10h), at the cursor and in the current attribute, so that no
// redirection of the standard output can catch them. "\n" moves one line
// down and "\r" to the start of the line, as on a teletype; below the last
// line the screen scrolls up.
#include "intcall.h"
#include "platform/platform.h"

namespace {

const uint32_t BdaRows = 0x484;  // BIOS data area: rows on screen minus one (EGA and later)
const uint8_t RowsDefault = 25;  // what older adapters show
const uint8_t Blank = 0x07;       // attribute of the line that scrolls in

uint8_t attribute = 0x07;  // light grey on black

struct Screen {
  uint8_t page, columns, lastRow;
  uint8_t row, column;
};

Screen readScreen() {
  Screen s;
  dos::BiosRegs r;
  dos::initRegs(r);
  r.ah = 0x0F;  // video: get mode; AH = columns, BH = active page
  intcall(0x10, &r, &r);
  s.page = r.bh;
  s.columns = r.ah != 0 ? r.ah : 80;
  uint8_t rows = static_cast<uint8_t>(plat::flatRead8(BdaRows) + 1);
  s.lastRow = static_cast<uint8_t>((rows > 1 ? rows : RowsDefault) - 1);
  dos::initRegs(r);
  r.ah = 0x03;  // video: get cursor of page BH; DH = row, DL = column
  r.bh = s.page;
  intcall(0x10, &r, &r);
  s.row = r.dh;
  s.column = r.dl;
  return s;
}

void setCursor(const Screen& s) {
  dos::BiosRegs r;
  dos::initRegs(r);
  r.ah = 0x02;  // video: set cursor of page BH to row DH, column DL
  r.bh = s.page;
  r.dh = s.row;
  r.dl = s.column;
  intcall(0x10, &r, nullptr);
}

void scrollUp(const Screen& s) {
  dos::BiosRegs r;
  dos::initRegs(r);
  r.ax = 0x0601;  // video: scroll the window CX..DX up by AL = 1 line
  r.bh = Blank;
  r.cx = 0;
  r.dh = s.lastRow;
  r.dl = static_cast<uint8_t>(s.columns - 1);
  intcall(0x10, &r, nullptr);
}

void putAtCursor(const Screen& s, char c) {
  dos::BiosRegs r;
  dos::initRegs(r);
  r.ah = 0x09;  // video: write AL with attribute BL, CX times, at the cursor; it stays
  r.al = static_cast<uint8_t>(c);
  r.bh = s.page;
  r.bl = attribute;
  r.cx = 1;
  intcall(0x10, &r, nullptr);
}

void lineFeed(Screen& s) {
  if (s.row < s.lastRow) {
    ++s.row;
  } else {
    scrollUp(s);
  }
}

}  // namespace

namespace plat {

void setTextAttribute(uint8_t value) { attribute = value; }

void consoleWrite(const char* text) {
  Screen s = readScreen();
  for (; *text != 0; ++text) {
    if (*text == '\n') {
      lineFeed(s);
    } else if (*text == '\r') {
      s.column = 0;
    } else {
      setCursor(s);
      putAtCursor(s, *text);
      if (++s.column == s.columns) {
        s.column = 0;
        lineFeed(s);
      }
    }
  }
  setCursor(s);
}

}  // namespace plat
