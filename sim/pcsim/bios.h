// The BIOS services the DOS program uses: INT 10h text output (cursor,
// scrolling, character with attribute, teletype, video mode) on an 80x25
// screen, INT 15h's A20 functions where the board has them, and INT 16h
// keyboard (read, peek, store) over the board's key buffer and the keys
// given to pcsim.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "sim/pcsim/session.h"

namespace pcsim {

// The BIOS's interrupt handlers live in conventional memory at 0070h:0000h
// (below DOS): an IRET that every unused vector points at, the timer's
// handler (INT 08h) and the keyboard's (INT 09h). Their instructions are
// counted apart from the program's.
const uint16_t BiosSegment = 0x0070;
const uint32_t BiosCodeBase = uint32_t(BiosSegment) * 16;
const uint32_t BiosCodeEnd = BiosCodeBase + 0x100;
// Where the program's own INT 23h and INT 24h handlers return into DOS: the
// emulator stops there and DOS goes on (dos_critical.h).
const uint16_t BreakReturn = 0xE8, CriticalReturn = 0xEC;  // offsets in BiosSegment
// Writes the vector table and the handlers.
void installBiosHandlers(Session& session);

class Bios {
 public:
  static constexpr int Columns = 80;
  static constexpr int Rows = 25;
  explicit Bios(Session& session);

  void int10();
  void int15();
  void int16();
  // IRQ1's handler: the scan code read at 60h becomes a key in the buffer.
  void int09();
  // Text at the cursor as teletype output (INT 10h AH=0Eh) writes it, as
  // DOS's console driver does.
  void teletypeText(const std::string& text);

 private:
  // The screen is the board's colour text memory at B8000h, page 0.
  struct Cell {
    char c;
    uint8_t attribute;
  };
  Cell cell(int row, int column) const;
  void put(int row, int column, Cell c);
  void setCursor(int row, int column);
  void scrollUp(int lines, uint8_t attribute, int top, int left, int bottom, int right);
  void teletype(char c);

  Session& s_;
  int row_ = 0, column_ = 0;
  int scrolled_ = 0;  // lines the whole screen scrolled up (AH=06h) since the cursor was last set
};

// "ab\r" -> the key codes (scan code high, character low) of a US keyboard;
// \r and \n are Enter, \e is Esc, \\ a backslash, ^C Ctrl-C (Ctrl-Break).
std::deque<uint16_t> keyCodes(const std::string& text);

}  // namespace pcsim
