// RUNEND.EXE CODE: ends a test run on QEMU. Writes the text screen, one
// line per row that holds text ("AA|text": the attribute of the row's first
// visible character, then the row without its trailing blanks), and then
// "exit code CODE" to the debug port EBh, and CODE to the isa-debug-exit
// device at F4h, which ends QEMU with status CODE * 2 + 1. A batch file
// runs it last: C:\RUNEND.EXE %ERRORLEVEL%. Exit code 2 (when no such
// device ends the machine) for a bad command line or no exit device.
#include "cstd.h"
#include "platform/dos/x86.h"
#include "platform/platform.h"

namespace {

const uint16_t ScreenPort = 0xEB;
const uint16_t ExitPort = 0xF4;
const uint16_t BiosData = 0x40;
const uint16_t BdaMode = 0x49;       // video mode
const uint16_t BdaColumns = 0x4A;    // columns on screen
const uint16_t BdaPageStart = 0x4E;  // offset of the active page in the text memory
const uint16_t BdaRows = 0x84;       // rows on screen minus one
const uint8_t MonoMode = 7;          // the only text mode at B000h
const uint16_t ColourText = 0xB800;
const uint16_t MonoText = 0xB000;
const uint8_t MaxColumns = 132;

void send(const char* text) {
  for (; *text; ++text) plat::outb(ScreenPort, static_cast<uint8_t>(*text));
}

uint8_t biosData8(uint16_t offset) {
  x86::setgs(BiosData);
  return x86::rdgs8(offset);
}

void sendScreen() {
  uint8_t columns = biosData8(BdaColumns);
  uint8_t rows = static_cast<uint8_t>(biosData8(BdaRows) + 1);
  if (rows < 2) rows = 25;
  if (columns == 0 || columns > MaxColumns) columns = 80;
  x86::setgs(BiosData);
  uint16_t pageStart = x86::rdgs16(BdaPageStart);
  uint16_t text = (biosData8(BdaMode) & 0x7F) == MonoMode ? MonoText : ColourText;
  x86::setgs(text);
  for (uint8_t row = 0; row < rows; ++row) {
    char line[MaxColumns + 8];
    uint8_t attribute = 0;
    int length = 0;
    for (uint8_t column = 0; column < columns; ++column) {
      uint16_t cell = x86::rdgs16(pageStart + (uint32_t{row} * columns + column) * 2);
      char c = static_cast<char>(cell & 0xFF);
      line[3 + column] = c != 0 ? c : ' ';
      if (line[3 + column] != ' ') {
        if (length == 0) attribute = static_cast<uint8_t>(cell >> 8);
        length = column + 1;
      }
    }
    if (length == 0) continue;
    snprintf(line, 4, "%02X", attribute);
    line[2] = '|';
    line[3 + length] = '\n';
    line[4 + length] = 0;
    send(line);
  }
}

}  // namespace

int main(int argc, char** argv) {
  char* end = nullptr;
  long code = argc == 2 ? strtol(argv[1], &end, 10) : -1;
  if (argc != 2 || *end != 0 || code < 0 || code > 255) {
    plat::stdoutLine("Usage: RUNEND CODE   (0 to 255: RUNEND %ERRORLEVEL%)");
    return 2;
  }
  sendScreen();
  char last[24];
  snprintf(last, sizeof last, "exit code %ld\n", code);
  send(last);
  plat::outb(ExitPort, static_cast<uint8_t>(code));
  plat::stdoutLine("runend: no exit device at F4h");
  return 2;
}
