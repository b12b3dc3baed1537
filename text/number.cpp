// Numbers to text through printf-style conversions.
#include "text/number.h"

#include "cstd.h"

namespace {

// Prints with a field width of 8 into a 512-character String, then trims the
// blanks that the width adds, so the result is exact.
String printWide(const char* fmt, uint32_t value) {
  String wide = String::format(fmt, 8, static_cast<unsigned long>(value));
  return wide.trimmed();
}

// The precision equals the widest value of the form, so the text fills the
// capacity exactly.
String printHex(uint32_t value, int16_t digits) {
  String result(digits);
  snprintf(result.text(), static_cast<size_t>(digits) + 1, "%.*lX", static_cast<int>(digits),
           static_cast<unsigned long>(value));
  return result;
}

String printBinary(uint32_t value, int16_t bits) {
  String result(bits);
  for (int16_t i = 0; i < bits; ++i) result.text()[i] = ((value >> (bits - 1 - i)) & 1u) ? '1' : '0';
  result.text()[bits] = '\0';
  return result;
}

}  // namespace

String decString(uint8_t value) { return printWide("%*lu", value); }
String decString(uint16_t value) { return printWide("%*lu", value); }
String decString(uint32_t value) { return printWide("%*lu", value); }
String octString(uint8_t value) { return printWide("%*lo", value); }
String octString(uint16_t value) { return printWide("%*lo", value); }
String octString(uint32_t value) { return printWide("%*lo", value); }

String hexString(uint8_t value) { return printHex(value, 2); }
String hexString(uint16_t value) { return printHex(value, 4); }
String hexString(uint32_t value) { return printHex(value, 8); }

String hexStringDigits(uint32_t value, uint8_t digits) {
  if (digits > 8) digits = 8;  // the buffer holds 8 digits, the widest 32-bit value
  String result(int16_t(8));
  snprintf(result.text(), 9, "%.*lX", static_cast<int>(digits), static_cast<unsigned long>(value));
  return String(result.text());
}

String hex0xString(uint8_t value) { return String("0x") + hexString(value); }
String hex0xString(uint16_t value) { return String("0x") + hexString(value); }
String hex0xString(uint32_t value) { return String("0x") + hexString(value); }

String hexDecString(uint8_t value) {
  return String("0x") + hexString(value) + String(" (") + decString(value) + String(")");
}
String hexDecString(uint16_t value) {
  return String("0x") + hexString(value) + String(" (") + decString(value) + String(")");
}
String hexDecString(uint32_t value) {
  return String("0x") + hexString(value) + String(" (") + decString(value) + String(")");
}

String binString(uint8_t value) { return printBinary(value, 8); }
String binString(uint16_t value) { return printBinary(value, 16); }
String binString(uint32_t value) { return printBinary(value, 32); }
