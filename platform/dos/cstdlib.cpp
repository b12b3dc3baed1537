// The number conversions and the little else of <stdlib.h> the core uses.
#include "convert.h"
#include "cstd.h"
#include "x86.h"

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

// In double precision, so that the exact cases round once, to the nearest
// double, whatever precision the FPU was left in.
double strtod(const char* text, char** end) {
  uint16_t control = x86::fnstcw();
  x86::fldcw(static_cast<uint16_t>((control & ~x86::FPU_PRECISION_MASK) | x86::FPU_PRECISION_DOUBLE));
  double value = rt::parseDouble(text, const_cast<const char**>(end));
  x86::fldcw(control);
  return value;
}

int abs(int value) { return value < 0 ? -value : value; }
long labs(long value) { return value < 0 ? -value : value; }

}  // extern "C"
