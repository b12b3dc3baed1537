// INT 10h and INT 16h.
#include "sim/pcsim/bios.h"

#include <cctype>
#include <cstring>

namespace pcsim {

namespace {
constexpr uint16_t kEnter = 0x1C0D;  // scan code 1Ch, CR
constexpr uint16_t kEscape = 0x011B;
constexpr uint8_t kTextMode = 0x03;  // 80x25 colour text
constexpr uint32_t kCursorPage0 = 0x450;  // BIOS data area: column, row of page 0

uint8_t scanCode(char c) {
  static const char kRows[][14] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static const uint8_t kFirst[] = {0x02, 0x10, 0x1E, 0x2C};  // scan code of each row's first key
  char l = char(std::tolower(static_cast<unsigned char>(c)));
  for (int r = 0; r < 4; ++r)
    if (const char* p = std::strchr(kRows[r], l); p && l) return uint8_t(kFirst[r] + (p - kRows[r]));
  if (c == ' ') return 0x39;
  return 0;
}
}  // namespace

std::deque<uint16_t> keyCodes(const std::string& text) {
  std::deque<uint16_t> keys;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\' && i + 1 < text.size()) {
      char e = text[++i];
      if (e == 'r' || e == 'n') keys.push_back(kEnter);
      else if (e == 'e') keys.push_back(kEscape);
      else keys.push_back(uint16_t(scanCode(e) << 8 | uint8_t(e)));
    } else if (c == '\r' || c == '\n') {
      keys.push_back(kEnter);
    } else {
      keys.push_back(uint16_t(scanCode(c) << 8 | uint8_t(c)));
    }
  }
  return keys;
}

Bios::Bios(Session& s) : s_(s) {}

Bios::Cell Bios::cell(int row, int column) const {
  uint32_t a = sim::kTextBase + uint32_t(row * kColumns + column) * 2;
  return Cell{char(s_.board.memory().read8(a)), s_.board.memory().read8(a + 1)};
}

void Bios::put(int row, int column, Cell c) {
  uint32_t a = sim::kTextBase + uint32_t(row * kColumns + column) * 2;
  s_.board.memory().write8(a, uint8_t(c.c));
  s_.board.memory().write8(a + 1, c.attribute);
}

std::optional<uint16_t> Bios::takeKey() {
  if (auto k = s_.board.popKey()) return k;
  if (s_.typedKeys.empty()) return std::nullopt;
  uint16_t k = s_.typedKeys.front();
  s_.typedKeys.pop_front();
  return k;
}

std::optional<uint16_t> Bios::peekKey() const {
  if (auto k = s_.board.peekKey()) return k;
  if (s_.typedKeys.empty()) return std::nullopt;
  return s_.typedKeys.front();
}

void Bios::setCursor(int row, int column) {
  if (row != row_) s_.consoleNewRow();
  row_ = row < 0 ? 0 : row >= kRows ? kRows - 1 : row;
  column_ = column < 0 ? 0 : column >= kColumns ? kColumns - 1 : column;
  s_.write8(kCursorPage0, uint8_t(column_));  // the BIOS data area keeps it too
  s_.write8(kCursorPage0 + 1, uint8_t(row_));
}

void Bios::scrollUp(int lines, uint8_t attribute, int top, int left, int bottom, int right) {
  bottom = bottom >= kRows ? kRows - 1 : bottom;
  right = right >= kColumns ? kColumns - 1 : right;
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
      if (row_ + 1 >= kRows) {
        scrollUp(1, cell(kRows - 1, 0).attribute, 0, 0, kRows - 1, kColumns - 1);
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
      if (column_ + 1 >= kColumns) {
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
    case 0x02:  // set cursor: DH row, DL column
      setCursor(uint8_t(dx >> 8), uint8_t(dx));
      break;
    case 0x03:  // get cursor
      s_.setReg(UC_X86_REG_DX, uint32_t(row_ << 8 | column_));
      s_.setReg(UC_X86_REG_CX, 0x0607);  // underline cursor
      break;
    case 0x06:  // scroll up: AL lines, BH fill attribute, CH,CL to DH,DL
      scrollUp(al, uint8_t(bx >> 8), uint8_t(cx >> 8), uint8_t(cx), uint8_t(dx >> 8), uint8_t(dx));
      break;
    case 0x09:  // character AL with attribute BL, CX times, at the cursor, which stays
      for (uint32_t i = 0; i < (cx & 0xFFFF); ++i) {
        int at = column_ + int(i);
        if (at < kColumns) put(row_, at, Cell{char(al), uint8_t(bx)});
        s_.writeConsole(char(al), uint8_t(bx));
      }
      break;
    case 0x0E:  // teletype: the attribute already on screen stays
      teletypeText(std::string(1, char(al)));
      break;
    case 0x0F:  // video mode: AL mode, AH columns, BH page
      s_.setReg(UC_X86_REG_AX, uint32_t(kColumns << 8 | kTextMode));
      s_.setReg(UC_X86_REG_BX, bx & 0x00FF);
      break;
    default:
      s_.fail("INT 10h AH=" + hex2(ah) + "h is not served");
  }
}

void Bios::int16() {
  uint32_t ax = s_.reg(UC_X86_REG_AX);
  uint8_t ah = uint8_t(ax >> 8);
  switch (ah) {
    case 0x00:
    case 0x10: {  // read a key, waiting
      auto k = takeKey();
      if (!k) return s_.fail("the program waits for a key and --keys has none left");
      s_.setReg(UC_X86_REG_AX, *k);
      break;
    }
    case 0x01:
    case 0x11: {  // is a key there: ZF clear and AX the key, which stays
      auto k = peekKey();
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
