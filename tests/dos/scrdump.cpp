// SCRDUMP.EXE: writes the text screen to the standard output, one line per
// row that holds anything but blanks, as "AA|text": AA the attribute (hex)
// of the row's first non-blank character, then the row without its
// trailing blanks. The DOSBox tests read what a program left on the screen
// this way.
#include "cstd.h"
#include "intcall.h"
#include "platform/platform.h"
#include "x86.h"

namespace {

constexpr uint8_t MONO_MODE = 7;          // the only text mode at B000h
constexpr uint16_t COLOUR_TEXT = 0xB800;  // text memory of the colour modes
constexpr uint16_t MONO_TEXT = 0xB000;
constexpr uint32_t BDA_ROWS = 0x484;      // BIOS data area: rows on screen minus one
constexpr uint32_t BDA_PAGE_START = 0x44E;  // BIOS data area: offset of the active page

}  // namespace

int main(int, char**) {
  dos::BiosRegs r;
  dos::initRegs(r);
  r.ah = 0x0F;  // video: get mode; AL mode, AH columns
  intcall(0x10, &r, &r);
  uint8_t columns = r.ah;
  uint8_t rows = static_cast<uint8_t>(plat::flatRead8(BDA_ROWS) + 1);
  if (rows < 2) rows = 25;
  uint16_t start = plat::flatRead16(BDA_PAGE_START);
  x86::setgs((r.al & 0x7F) == MONO_MODE ? MONO_TEXT : COLOUR_TEXT);

  char line[140];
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
    snprintf(line, sizeof line, "%02X|%s", attribute, text);
    plat::stdoutLine(line);
  }
  return 0;
}
