// String: numbers in a radix, and numbers read back from text.
#include "cstd.h"
#include "text/chars.h"
#include "text/string.h"

namespace {

// Digits least significant first, written most significant first.
void writeRadix(char* out, uint32_t magnitude, uint8_t radix, bool negative) {
  char digits[33];
  int n = 0;
  do {
    uint32_t d = magnitude % radix;
    digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'A' + (d - 10));
    magnitude /= radix;
  } while (magnitude != 0);
  if (negative) *out++ = '-';
  while (n > 0) *out++ = digits[--n];
  *out = '\0';
}

uint8_t validRadix(uint8_t radix) { return (radix >= 2 && radix <= 36) ? radix : 10; }

}  // namespace

String::String(uint32_t value, uint8_t radix) : text_(nullptr), length_(0) {
  char buffer[34];
  writeRadix(buffer, value, validRadix(radix), false);
  *this = String(static_cast<const char*>(buffer));
}

// The signed forms print a minus sign only in radix 10; in any other radix
// they print the value's bit pattern as an unsigned number of their width.
String::String(int32_t value, uint8_t radix) : text_(nullptr), length_(0) {
  char buffer[34];
  radix = validRadix(radix);
  bool negative = radix == 10 && value < 0;
  uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  writeRadix(buffer, magnitude, radix, negative);
  *this = String(static_cast<const char*>(buffer));
}

String::String(int16_t value, uint8_t radix) : text_(nullptr), length_(0) {
  char buffer[34];
  radix = validRadix(radix);
  bool negative = radix == 10 && value < 0;
  uint32_t magnitude = negative ? static_cast<uint32_t>(-static_cast<int32_t>(value))
                                : static_cast<uint16_t>(value);
  writeRadix(buffer, magnitude, radix, negative);
  *this = String(static_cast<const char*>(buffer));
}

// Base from the text ("0x" hexadecimal, leading "0" octal, else decimal).
// The result is 32-bit on every target: a number too large gives
// 4294967295, and a leading minus sign gives 0.
uint32_t String::toULong() const {
  const char* t = chars();
  while (*t == ' ' || (*t >= '\t' && *t <= '\r')) ++t;
  if (*t == '-') return 0;
  unsigned long value = strtoul(t, nullptr, 0);
  if (value > 0xFFFFFFFFul) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(value);
}

uint32_t String::toULongOr(uint32_t defaultValue) const {
  const char* t = chars();
  int16_t textLen = textLength();
  int16_t first = 1;
  if (textLen >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    if (length_ == 2) return defaultValue;
    first = 3;
  } else if (length_ == 0) {
    return defaultValue;
  }
  // A 32-bit position: one of 16 bits would wrap past a length of 32767.
  for (int32_t pos = first; pos <= length_; ++pos) {
    if (pos > textLen) return defaultValue;  // the terminator is no digit
    char c = t[pos - 1];
    if (first == 3 ? !isHexDigit(c) : !isDecimalDigit(c)) return defaultValue;
  }
  return toULong();
}

uint32_t String::toULongOr(int16_t defaultValue) const {
  return toULongOr(static_cast<uint32_t>(static_cast<int32_t>(defaultValue)));
}

double String::toDouble() const { return strtod(chars(), nullptr); }

double String::toDoubleOr(float defaultValue) const {
  if (length_ == 0) return defaultValue;
  const char* t = chars();
  int16_t textLen = textLength();
  int16_t stops = 0;
  for (int32_t pos = 1; pos <= length_; ++pos) {  // 32-bit, as in toULongOr
    if (pos > textLen) return defaultValue;
    char c = t[pos - 1];
    if (c == '.') {
      if (++stops > 1) return defaultValue;
    } else if (!isDecimalDigit(c)) {
      return defaultValue;
    }
  }
  return toDouble();
}

String String::hexNormalized() const {
  const int16_t MaxDigits = 509;  // "0x", the digits and the terminator fill 512 bytes
  char scratch[512];
  const char* t = chars();
  int16_t textLen = textLength();
  int16_t start = 0;
  int16_t n = length_;
  if (textLen >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    start = 2;
    n = static_cast<int16_t>(length_ - 2);
  }
  scratch[0] = '0';
  scratch[1] = 'x';
  int16_t out = 2;
  for (int16_t i = 0; i < n; ++i) {
    int16_t at = static_cast<int16_t>(start + i);
    char c = at < textLen ? t[at] : '\0';
    if (i == n - 1 && (c == 'h' || c == 'H')) break;
    if (!isHexDigit(c) || out - 2 >= MaxDigits) return String();
    scratch[out++] = c;
  }
  scratch[out] = '\0';
  return String(static_cast<const char*>(scratch));
}
