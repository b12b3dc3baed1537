// SCRDUMP.EXE: writes the text screen to the standard output, one line per
// row that holds anything but blanks, as "AA|text": AA the attribute (hex)
// of the row's first non-blank character, then the row without its
// trailing blanks. The DOSBox tests read what a program left on the screen
// this way.
#include "cstd.h"
#include "intcall.h"
#include "platform/platform.h"
#include "text/say.h"
#include "x86.h"

namespace {

const uint8_t MonoMode = 7;          // the only text mode at B000h
const uint16_t ColourText = 0xB800;  // text memory of the colour modes
const uint16_t MonoText = 0xB000;
const uint32_t BdaRows = 0x484;      // BIOS data area: rows on screen minus one
const uint32_t BdaPageStart = 0x44E;  // BIOS data area: offset of the active page

}  // namespace

int main(int, char**) {
  dos::BiosRegs r;
  dos::initRegs(r);
  r.ah = 0x0F;  // video: get mode; AL mode, AH columns
  intcall(0x10, &r, &r);
  uint8_t columns = r.ah;
  uint8_t rows = static_cast<uint8_t>(plat::flatRead8(BdaRows) + 1);
  if (rows < 2) rows = 25;
  uint16_t start = plat::flatRead16(BdaPageStart);
  x86::setgs((r.al & 0x7F) == MonoMode ? MonoText : ColourText);

  for (uint8_t row = 0; row < rows; ++row) {
    char text[132];
    uint8_t attribute = 0;
    int length = 0;
    for (uint8_t column = 0; column < columns && column < 131; ++column) {
      uint16_t cell = x86::rdgs16(start + (row * columns + column) * 2u);
      char c = static_cast<char>(cell & 0xFF);
      text[column] = c != 0 ? c : ' ';
      if (text[column] != ' ') {
        if (length == 0) attribute = static_cast<uint8_t>(cell >> 8);
        length = column + 1;
      }
    }
    if (length == 0) continue;
    text[length] = 0;
    say("%02X|%s", attribute, text);
  }
  return 0;
}
