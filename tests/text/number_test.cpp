// Numbers to text and text to numbers.
#include <gtest/gtest.h>

#include <string>

#include "text/number.h"
#include "text/string.h"

namespace {

// text() is null for a String without a buffer; such a String compares here as an empty
// std::string.
std::string textOf(const String& s) { return s.text() ? s.text() : ""; }

TEST(NumberToText, FormsAndLengths) {
  struct Case { String value; const char* text; int16_t length; };
  // Hex forms pad to two digits per byte of the argument type, while decimal and octal do not;
  // hexStringDigits pads to at least its count, so 74565, which is 0x12345, gives five digits
  // though two were asked.
  const Case cases[] = {
      {decString(uint32_t(0)), "0", 1},
      {decString(uint8_t(255)), "255", 3},
      {decString(uint32_t(4294967295u)), "4294967295", 10},
      {hexString(uint8_t(10)), "0A", 2},
      {hexString(uint16_t(10)), "000A", 4},
      {hexString(uint32_t(10)), "0000000A", 8},
      {hexString(uint32_t(0xDEADBEEF)), "DEADBEEF", 8},
      {hexStringDigits(4660, 2), "1234", 4},
      {hexStringDigits(10, 4), "000A", 4},
      {hexStringDigits(74565, 2), "12345", 5},
      {hex0xString(uint16_t(255)), "0x00FF", 6},
      {hex0xString(uint32_t(1)), "0x00000001", 10},
      {hexDecString(uint8_t(65)), "0x41 (65)", 9},
      {hexDecString(uint16_t(4096)), "0x1000 (4096)", 13},
      {hexDecString(uint32_t(4294967295u)), "0xFFFFFFFF (4294967295)", 23},
      {octString(uint8_t(8)), "10", 2},
      {octString(uint32_t(0)), "0", 1},
      {octString(uint32_t(4294967295u)), "37777777777", 11},
      {binString(uint8_t(5)), "00000101", 8},
      {binString(uint32_t(1)), "00000000000000000000000000000001", 32},
      {String(int16_t(255), uint8_t(16)), "FF", 2},
      {String(int16_t(-1), uint8_t(10)), "-1", 2},
      {String(int16_t(-1), uint8_t(16)), "FFFF", 4},
      {String(int32_t(-1), uint8_t(16)), "FFFFFFFF", 8},
      {String(int16_t(-32768), uint8_t(10)), "-32768", 6},
      {String(int32_t(-2147483647 - 1), uint8_t(10)), "-2147483648", 11},
      {String(uint32_t(35), uint8_t(36)), "Z", 1},
      {String(uint32_t(5), uint8_t(2)), "101", 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(textOf(c.value), c.text);
    EXPECT_EQ(c.value.length(), c.length) << c.text;
  }
}

TEST(TextToNumber, ToULongFollowsTheBaseOfTheText) {
  struct Case { const char* text; uint32_t value; };
  // A 0x prefix means hex and a leading 0 octal, so "09" stops at the 9 and gives 0; leading
  // blanks are skipped, parsing stops at the first non-digit, a minus gives 0, and too large a
  // value gives 4294967295.
  const Case cases[] = {{"123", 123},          {"0x1f", 31},          {"010", 8},
                        {"09", 0},             {"  42z", 42},         {"-5", 0},
                        {"99999999999", 4294967295u}, {"0xFFFFFFFFF", 4294967295u},
                        {"4294967295", 4294967295u},  {"", 0},        {"abc", 0}};
  for (const Case& c : cases) EXPECT_EQ(String(c.text).toULong(), c.value) << c.text;
  EXPECT_EQ(String().toULong(), 0u);
}

TEST(TextToNumber, ToULongOrChecksTheWholeText) {
  struct Case { const char* text; uint32_t value; };
  const uint32_t D = 777;
  // Any text that is not wholly a number in its base gives the default: a bare "0x", a leading
  // blank, a sign or an empty text.
  const Case cases[] = {{"0x", D},    {"0x1G", D}, {"12a", D},   {"-1", D},   {" 12", D},
                        {"", D},      {"0x1f", 31}, {"0X10", 16}, {"123", 123}, {"010", 8},
                        {"09", 0}};
  for (const Case& c : cases) EXPECT_EQ(String(c.text).toULongOr(D), c.value) << c.text;
  EXPECT_EQ(String().toULongOr(D), D);
  EXPECT_EQ(String("x").toULongOr(int16_t(-1)), 0xFFFFFFFFu);  // the 16-bit default widened with its sign
  String capacity(int16_t(8));
  strcpy(capacity.text(), "12");
  EXPECT_EQ(capacity.toULongOr(D), D);  // the stored length reaches past the digits
}

TEST(TextToNumber, ToDoubleOr) {
  struct Case { const char* text; double value; };
  // Only digits with at most one point are taken, so a second point, a sign or an exponent gives
  // the default -2, while "." alone reads as 0.
  const Case cases[] = {{"1.5", 1.5}, {"1.2.3", -2}, {"-1", -2}, {"1e3", -2}, {".", 0}, {"", -2},
                        {"12", 12}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(String(c.text).toDoubleOr(-2.0f), c.value) << c.text;
  EXPECT_DOUBLE_EQ(String("2.5e1").toDouble(), 25.0);
}

TEST(TextToNumber, HexNormalized) {
  struct Case { const char* text; const char* result; };
  // A 0x or 0X prefix or a trailing h or H is accepted and the digits come back behind a lowercase
  // 0x; a non-hex letter or an h among the digits gives a zero-length String.
  const Case cases[] = {{"0X1aF", "0x1aF"}, {"12h", "0x12"}, {"12H", "0x12"}, {"1h2", ""},
                        {"12G", ""},        {"0x", "0x"},    {"", "0x"},       {"h", "0x"},
                        {"0xffH", "0xff"}};
  for (const Case& c : cases) EXPECT_EQ(textOf(String(c.text).hexNormalized()), c.result) << c.text;
  EXPECT_EQ(String("1h2").hexNormalized().length(), 0);
}

}  // namespace
