// INT 10h before the video BIOS: the characters a program writes (AH=09h,
// 0Ah, 0Eh) go to the console port too. Where the next character does not
// stand right behind the last one, a line end goes first, so that the
// console port holds the screen's lines in the order they were written.
#include "console_copy.h"

#include "bios.h"
#include "channels.h"
#include "int_frame.h"
#include "real_mode.h"

uint16_t videoBios[2];

namespace {

const uint32_t BdaCursors = 0x450;  // BIOS data area: column, row of each of the eight pages

int lastRow = -1, lastColumn = -1;  // where the last copied character stood
bool lineOpen;                      // the console port's last line has no end yet

void put(char c) {
  channel::put(channel::ConsolePort, c);
  lineOpen = c != '\n';
}

void putAt(int row, int column, char c) {
  if (lineOpen && !(row == lastRow && column == lastColumn + 1)) put('\n');
  put(c);
  lastRow = row;
  lastColumn = column;
}

}  // namespace

extern "C" void serveVideo(IntFrame* f) {
  uint8_t page = f->bh & 7;
  int column = far::read8(BdaCursors + 2u * page), row = far::read8(BdaCursors + 2u * page + 1);
  switch (f->ah) {
    case 0x00:  // set mode: a clear screen
      lastRow = lastColumn = -1;
      break;
    case 0x06:  // scroll up AL lines (0: clear the window)
      lastRow = f->al == 0 ? -1 : lastRow - f->al;
      break;
    case 0x09:  // AL with attribute BL, CX times, at the cursor
    case 0x0A:  // AL, CX times, at the cursor
      for (uint16_t i = 0; i < f->cx; ++i) putAt(row, column + i, static_cast<char>(f->al));
      break;
    case 0x0E:  // teletype
      if (f->al == '\n') put('\n');
      else if (f->al != '\r') putAt(row, column, static_cast<char>(f->al));
      break;
    default:
      break;
  }
}

namespace console {

void clearScreen() {
  dos::BiosRegs r;
  dos::initRegs(r);
  r.ax = 0x0003;  // video: set mode 3, 80x25 colour text, which clears the screen
  biosCall(0x10, &r);
  lastRow = lastColumn = -1;
  if (lineOpen) put('\n');
}

}  // namespace console
