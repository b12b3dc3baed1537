// Text to unsigned number; see convert.h.
#include "convert.h"

namespace rt {

namespace {

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;  // fits no base
}

}  // namespace

uint32_t parseUnsigned(const char* text, const char** end, int base) {
  const char* s = text;
  if (end != nullptr) *end = text;
  if (base < 0 || base == 1 || base > 36) return 0;
  while (isSpace(*s)) ++s;
  bool negative = *s == '-';
  if (*s == '-' || *s == '+') ++s;
  if ((base == 0 || base == 16) && s[0] == '0' && lower(s[1]) == 'x' && digitValue(s[2]) < 16) {
    s += 2;
    base = 16;
  } else if (base == 0) {
    base = s[0] == '0' ? 8 : 10;
  }
  const char* digits = s;
  uint32_t value = 0;
  bool overflow = false;
  for (int d; (d = digitValue(*s)) < base; ++s) {
    if (value > (0xFFFFFFFFu - static_cast<uint32_t>(d)) / static_cast<uint32_t>(base)) overflow = true;
    value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
  }
  if (s == digits) return 0;
  if (end != nullptr) *end = s;
  if (negative) return 0;
  return overflow ? 0xFFFFFFFFu : value;
}

}  // namespace rt
