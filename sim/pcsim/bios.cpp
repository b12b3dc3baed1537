// INT 10h and INT 16h.
#include "sim/pcsim/bios.h"

#include <cctype>
#include <cstring>

namespace pcsim {

namespace {
const uint16_t Enter = 0x1C0D;  // scan code 1Ch, CR
const uint16_t Escape = 0x011B;
const uint16_t CtrlC = 0x2E03;  // scan code 2Eh (C), character 03h
const uint8_t TextMode = 0x03;  // 80x25 colour text
const uint32_t CursorPage0 = 0x450;  // BIOS data area: column, row of page 0

uint8_t scanCode(char c) {
  static const char Rows[][14] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static const uint8_t First[] = {0x02, 0x10, 0x1E, 0x2C};  // scan code of each row's first key
  char l = char(std::tolower(static_cast<unsigned char>(c)));
  for (int r = 0; r < 4; ++r)
    if (const char* p = std::strchr(Rows[r], l); p && l) return uint8_t(First[r] + (p - Rows[r]));
  if (c == ' ') return 0x39;
  return 0;
}
}  // namespace

std::deque<uint16_t> keyCodes(const std::string& text) {
  std::deque<uint16_t> keys;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '^' && i + 1 < text.size() && (text[i + 1] == 'C' || text[i + 1] == 'c')) {
      keys.push_back(CtrlC);  // Ctrl-C, as DOS sees Ctrl-Break at a call
      ++i;
    } else if (c == '\\' && i + 1 < text.size()) {
      char e = text[++i];
      if (e == 'r' || e == 'n') keys.push_back(Enter);
      else if (e == 'e') keys.push_back(Escape);
      else keys.push_back(uint16_t(scanCode(e) << 8 | uint8_t(e)));
    } else if (c == '\r' || c == '\n') {
      keys.push_back(Enter);
    } else {
      keys.push_back(uint16_t(scanCode(c) << 8 | uint8_t(c)));
    }
  }
  return keys;
}

Bios::Bios(Session& s) : s_(s) {}

Bios::Cell Bios::cell(int row, int column) const {
  uint32_t a = sim::TextBase + uint32_t(row * Columns + column) * 2;
  return Cell{char(s_.board.memory().read8(a)), s_.board.memory().read8(a + 1)};
}

void Bios::put(int row, int column, Cell c) {
  uint32_t a = sim::TextBase + uint32_t(row * Columns + column) * 2;
  s_.board.memory().write8(a, uint8_t(c.c));
  s_.board.memory().write8(a + 1, c.attribute);
}

void installBiosHandlers(Session& s) {
  const uint16_t Iret = 0x0000, Timer = 0x0010, Keyboard = 0x0030;  // offsets in BiosSegment
  for (uint32_t v = 0; v < 256; ++v) {  // every vector at the IRET
    s.write16(v * 4, Iret);
    s.write16(v * 4 + 2, BiosSegment);
  }
  // INT 08h: the tick count at 0040h:006Ch, then INT 1Ch through its
  // vector (a program may hook it), then the end of interrupt.
  const uint8_t timer[] = {
      0x1E,                          // push ds
      0x50,                          // push ax
      0x31, 0xC0,                    // xor ax, ax
      0x8E, 0xD8,                    // mov ds, ax
      0x83, 0x06, 0x6C, 0x04, 0x01,  // add word [046Ch], 1
      0x83, 0x16, 0x6E, 0x04, 0x00,  // adc word [046Eh], 0
      0x9C,                          // pushf
      0xFF, 0x1E, 0x70, 0x00,        // call far [0070h]: INT 1Ch's vector
      0xB0, 0x20,                    // mov al, 20h
      0xE6, 0x20,                    // out 20h, al: end of interrupt
      0x58,                          // pop ax
      0x1F,                          // pop ds
      0xCF,                          // iret
  };
  // INT 09h: the translation and the buffer are the host's (int09), the
  // end of interrupt included.
  const uint8_t keyboard[] = {0xCD, 0x09, 0xCF};  // int 09h; iret
  s.write8(BiosCodeBase + Iret, 0xCF);
  for (size_t i = 0; i < sizeof timer; ++i) s.write8(BiosCodeBase + Timer + uint32_t(i), timer[i]);
  for (size_t i = 0; i < sizeof keyboard; ++i) s.write8(BiosCodeBase + Keyboard + uint32_t(i), keyboard[i]);
  s.write16(0x08 * 4, Timer);
  s.write16(0x09 * 4, Keyboard);
}

void Bios::setCursor(int row, int column) {
  if (row != row_) s_.consoleNewRow();
  row_ = row < 0 ? 0 : row >= Rows ? Rows - 1 : row;
  column_ = column < 0 ? 0 : column >= Columns ? Columns - 1 : column;
  s_.write8(CursorPage0, uint8_t(column_));  // the BIOS data area keeps it too
  s_.write8(CursorPage0 + 1, uint8_t(row_));
}

void Bios::scrollUp(int lines, uint8_t attribute, int top, int left, int bottom, int right) {
  bottom = bottom >= Rows ? Rows - 1 : bottom;
  right = right >= Columns ? Columns - 1 : right;
  int height = bottom - top + 1;
  if (lines == 0 || lines > height) lines = height;  // 0: clear the window
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c)
      put(r, c, r + lines <= bottom ? cell(r + lines, c) : Cell{' ', attribute});
}

void Bios::teletype(char c) {
  switch (c) {
    case '\r':
      setCursor(row_, 0);
      break;
    case '\n':
      if (row_ + 1 >= Rows) {
        scrollUp(1, cell(Rows - 1, 0).attribute, 0, 0, Rows - 1, Columns - 1);
        setCursor(row_, column_);
      } else {
        setCursor(row_ + 1, column_);
      }
      break;
    case '\b':
      if (column_ > 0) setCursor(row_, column_ - 1);
      break;
    case '\a':
      break;
    default:
      put(row_, column_, Cell{c, cell(row_, column_).attribute});
      if (column_ + 1 >= Columns) {
        setCursor(row_, 0);
        teletype('\n');
      } else {
        setCursor(row_, column_ + 1);
      }
  }
}

void Bios::teletypeText(const std::string& text) {
  for (char c : text) {
    s_.writeConsole(c, cell(row_, column_).attribute);
    teletype(c);
  }
}

void Bios::int10() {
  uint32_t ax = s_.reg(UC_X86_REG_AX), bx = s_.reg(UC_X86_REG_BX), cx = s_.reg(UC_X86_REG_CX),
           dx = s_.reg(UC_X86_REG_DX);
  uint8_t ah = uint8_t(ax >> 8), al = uint8_t(ax);
  switch (ah) {
    case 0x02: {  // set cursor: DH row, DL column
      // A program that writes characters at the cursor (AH=09h) ends a line
      // by moving the cursor to the start of another row, scrolling the
      // screen at its foot: the console records each such move as the
      // line end it stands for, CR LF, as a teletype's line end reads.
      int row = uint8_t(dx >> 8), column = uint8_t(dx);
      int lineEnds = column != 0 ? 0 : row > row_ ? row - row_ + scrolled_ : row < row_ ? 1 : scrolled_;
      for (int i = 0; i < lineEnds; ++i) s_.recordConsole("\r\n");
      scrolled_ = 0;
      setCursor(row, column);
      break;
    }
    case 0x03:  // get cursor
      s_.setReg(UC_X86_REG_DX, uint32_t(row_ << 8 | column_));
      s_.setReg(UC_X86_REG_CX, 0x0607);  // underline cursor
      break;
    case 0x06:  // scroll up: AL lines, BH fill attribute, CH,CL to DH,DL
      scrollUp(al, uint8_t(bx >> 8), uint8_t(cx >> 8), uint8_t(cx), uint8_t(dx >> 8), uint8_t(dx));
      if (al != 0 && (cx & 0xFFFF) == 0 && uint8_t(dx >> 8) >= Rows - 1) scrolled_ += al;  // the whole screen
      break;
    case 0x09:  // character AL with attribute BL, CX times, at the cursor, which stays
      for (uint32_t i = 0; i < (cx & 0xFFFF); ++i) {
        int at = column_ + int(i);
        if (at < Columns) put(row_, at, Cell{char(al), uint8_t(bx)});
        s_.writeConsole(char(al), uint8_t(bx));
      }
      break;
    case 0x0E:  // teletype: the attribute already on screen stays
      teletypeText(std::string(1, char(al)));
      break;
    case 0x0F:  // video mode: AL mode, AH columns, BH page
      s_.setReg(UC_X86_REG_AX, uint32_t(Columns << 8 | TextMode));
      s_.setReg(UC_X86_REG_BX, bx & 0x00FF);
      break;
    default:
      s_.fail("INT 10h AH=" + hex2(ah) + "h is not served");
  }
}

void Bios::int09() {
  s_.board.in(sim::KbcData, 1);  // the scan code; the controller's output buffer empties
  if (auto k = s_.board.kbc().lastKey()) s_.board.pushKey(*k);  // a full buffer drops it, as the BIOS beeps
  s_.board.out(sim::PicCommand, 1, sim::PicEoi);
}

// INT 15h: only the A20 functions (AH=24h), as the board's BIOS has them; a
// BIOS without them answers AH=86h with the carry set, as PCs do.
void Bios::int15() {
  uint32_t ax = s_.reg(UC_X86_REG_AX);
  uint8_t ah = uint8_t(ax >> 8), al = uint8_t(ax);
  if (ah != 0x24) return s_.fail("INT 15h AH=" + hex2(ah) + "h is not served");
  uint16_t bx = uint16_t(s_.reg(UC_X86_REG_BX));
  if (!s_.board.biosA20Service(al, al, bx)) {
    s_.setReg(UC_X86_REG_AX, (ax & 0xFF) | 0x8600);  // function not supported
    s_.setCarry(true);
    return;
  }
  s_.setReg(UC_X86_REG_AX, al);
  s_.setReg(UC_X86_REG_BX, bx);
  s_.setCarry(false);
}

void Bios::int16() {
  uint32_t ax = s_.reg(UC_X86_REG_AX);
  uint8_t ah = uint8_t(ax >> 8);
  switch (ah) {
    case 0x00:
    case 0x10: {  // read a key, waiting
      auto k = s_.key(true, "the program");
      if (k) s_.setReg(UC_X86_REG_AX, *k);
      break;
    }
    case 0x01:
    case 0x11: {  // is a key there: ZF clear and AX the key, which stays; a typed key is pressed first
      auto k = s_.key(false, "");
      if (s_.callWaits()) break;  // the INT runs again with the key pressed
      s_.setZero(!k);
      if (k) s_.setReg(UC_X86_REG_AX, *k);
      break;
    }
    case 0x05: {  // store keystroke CX: AL 0 stored, 1 buffer full
      bool stored = s_.board.pushKey(uint16_t(s_.reg(UC_X86_REG_CX)));
      s_.setReg(UC_X86_REG_AX, (ax & 0xFF00) | (stored ? 0 : 1));
      break;
    }
    default:
      s_.fail("INT 16h AH=" + hex2(ah) + "h is not served");
  }
}

}  // namespace pcsim
