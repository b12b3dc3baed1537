// The screen dump: the text page the video BIOS shows, read from the text
// memory.
#include "screen.h"

#include <stdint.h>

#include "channels.h"
#include "real_mode.h"

namespace screen {

namespace {

const uint32_t BdaMode = 0x449;        // BIOS data area: video mode
const uint32_t BdaColumns = 0x44A;     // columns on screen
const uint32_t BdaPageStart = 0x44E;   // offset of the active page in the text memory
const uint32_t BdaRows = 0x484;        // rows on screen minus one
const uint8_t MonoMode = 7;            // the only text mode at B000h
const uint32_t ColourText = 0xB8000;
const uint32_t MonoText = 0xB0000;

}  // namespace

void dump() {
  uint8_t columns = far::read8(BdaColumns);
  uint8_t rows = static_cast<uint8_t>(far::read8(BdaRows) + 1);
  if (rows < 2) rows = 25;
  uint32_t text = ((far::read8(BdaMode) & 0x7F) == MonoMode ? MonoText : ColourText) + far::read16(BdaPageStart);
  for (uint8_t row = 0; row < rows; ++row) {
    char line[140];
    uint8_t attribute = 0;
    int length = 0;
    for (uint8_t column = 0; column < columns && column < 132; ++column) {
      uint16_t cell = far::read16(text + (uint32_t{row} * columns + column) * 2);
      char c = static_cast<char>(cell & 0xFF);
      line[column] = c != 0 ? c : ' ';
      if (line[column] != ' ') {
        if (length == 0) attribute = static_cast<uint8_t>(cell >> 8);
        length = column + 1;
      }
    }
    line[length] = 0;
    if (length > 0) channel::log("screen %02X|%s", attribute, line);
  }
}

}  // namespace screen
