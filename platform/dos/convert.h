// Text to number by the C library's rules, for strtoul and strtod.
// parseUnsigned is in the runtime (convert.cpp); parseDouble and strtod in
// a library of their own (parse_double.cpp), which a program links only
// when it reads floating-point numbers.
#pragma once

#include <stdint.h>

namespace rt {

inline bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// strtoul for a 32-bit unsigned long: leading white space, an optional
// sign, "0x" or "0X" for base 16 (and base 0), a leading "0" for octal
// under base 0, digits up to the first that does not fit. Too large a
// number gives 4294967295; a leading minus gives 0. *end (when end is not
// null) points behind the digits, or at text when there are none.
uint32_t parseUnsigned(const char* text, const char** end, int base);

// strtod: leading white space, an optional sign, then "inf", "infinity" or
// "nan" in any case, or decimal digits with an optional point and an
// optional exponent (no hexadecimal form). Up to 18 significant digits are
// kept. A mantissa below 2^53 with a power of ten up to 10^22 takes one
// exact multiplication or division, rounded once to double precision: the
// nearest double. Other numbers are scaled in long double, step by step:
// within a few units in the last place.
double parseDouble(const char* text, const char** end);

}  // namespace rt
