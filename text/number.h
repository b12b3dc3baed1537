// Numbers to text. Each form returns a new String; hexadecimal digits above
// 9 are upper-case.
#pragma once

#include <stdint.h>

#include "text/string.h"

String decString(uint8_t value);   // decimal, no sign, blanks or leading zeros
String decString(uint16_t value);
String decString(uint32_t value);
String hexString(uint8_t value);   // exactly 2, 4 or 8 digits
String hexString(uint16_t value);
String hexString(uint32_t value);
String hexStringDigits(uint32_t value, uint8_t digits);  // at least `digits` (at most 8)
String hex0xString(uint8_t value);  // "0x" and hexString
String hex0xString(uint16_t value);
String hex0xString(uint32_t value);
String hexDecString(uint8_t value);  // "0x", hexString, " (", decString, ")"
String hexDecString(uint16_t value);
String hexDecString(uint32_t value);
String octString(uint8_t value);   // octal, no prefix or leading zeros
String octString(uint16_t value);
String octString(uint32_t value);
String binString(uint8_t value);   // exactly 8, 16 or 32 characters, MSB first
String binString(uint16_t value);
String binString(uint32_t value);
