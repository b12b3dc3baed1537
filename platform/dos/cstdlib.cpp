// The integer conversions and the little else of <stdlib.h> the core uses
// (strtod: parse_double.cpp).
#include "convert.h"
#include "cstd.h"

extern "C" {

unsigned long strtoul(const char* text, char** end, int base) {
  return rt::parseUnsigned(text, const_cast<const char**>(end), base);
}

// Signed: the unsigned conversion of the digits behind the sign, held to
// the range of long.
long strtol(const char* text, char** end, int base) {
  const char* s = text;
  while (*s == ' ' || (*s >= '\t' && *s <= '\r')) ++s;
  bool negative = *s == '-';
  if (*s == '-' || *s == '+') ++s;
  const char* stop = s;
  unsigned long magnitude = *s == '-' || *s == '+' ? 0 : rt::parseUnsigned(s, &stop, base);
  if (end != nullptr) *end = const_cast<char*>(stop == s ? text : stop);
  if (negative) return magnitude >= 0x80000000ul ? -0x7FFFFFFFl - 1 : -static_cast<long>(magnitude);
  return magnitude > 0x7FFFFFFFul ? 0x7FFFFFFFl : static_cast<long>(magnitude);
}

int abs(int value) { return value < 0 ? -value : value; }
long labs(long value) { return value < 0 ? -value : value; }

}  // extern "C"
