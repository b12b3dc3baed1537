// Text to double; see convert.h. A library of its own: a program that
// never reads a floating-point number links neither this nor the x87
// control word handling it needs.
#include "convert.h"
#include "x86.h"

namespace rt {

namespace {

// Length of word at s, matched without regard to case; 0 when it is not there.
int matchWord(const char* s, const char* word) {
  int n = 0;
  while (word[n] != 0) {
    if (lower(s[n]) != word[n]) return 0;
    ++n;
  }
  return n;
}

const int SignificantDigits = 18;  // 10^18 < 2^63: exact in a signed 64-bit integer
const int ExponentLimit = 8000;    // beyond this every double is 0 or infinite

// 10^0 .. 10^22: every one exact in a double (5^22 < 2^53).
const double ExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
const int64_t ExactMantissa = int64_t{1} << 53;  // below this a double holds the integer

// 10^(2^i) for i = 0 .. 12: enough to reach every exponent of the x87 format.
const long double POWERS[] = {1e1L,  1e2L,   1e4L,   1e8L,    1e16L,   1e32L,  1e64L,
                              1e128L, 1e256L, 1e512L, 1e1024L, 1e2048L, 1e4096L};

long double scale(long double value, int exponent) {
  bool down = exponent < 0;
  unsigned e = down ? -exponent : exponent;
  for (int i = 0; e != 0 && i < 13; ++i, e >>= 1) {
    if ((e & 1) == 0) continue;
    if (down) value /= POWERS[i];
    else value *= POWERS[i];
  }
  return value;
}

// m times 10^exponent for an m below 2^53 and |exponent| <= 22: both
// operands exact, so one rounding to double precision gives the nearest
// double. An x87 rounds to its own precision, so the control word asks for
// 53 bits for this one operation only; the long double steps of scale()
// keep the full 64. The volatiles hold the operation between the two loads
// of the control word.
double exactScale(double m, int exponent) {
  volatile double operand = m;
  uint16_t control = x86::fnstcw();
  x86::fldcw(static_cast<uint16_t>((control & ~x86::FpuPrecisionMask) | x86::FpuPrecisionDouble));
  volatile double result = exponent < 0 ? operand / ExactPowers[-exponent] : operand * ExactPowers[exponent];
  x86::fldcw(control);
  return result;
}

}  // namespace

double parseDouble(const char* text, const char** end) {
  const char* s = text;
  if (end != nullptr) *end = text;
  while (isSpace(*s)) ++s;
  bool negative = *s == '-';
  if (*s == '-' || *s == '+') ++s;

  long double value;
  if (int n = matchWord(s, "inf")) {
    s += n;
    if (int more = matchWord(s, "inity")) s += more;
    value = __builtin_infl();
  } else if (int n = matchWord(s, "nan")) {
    s += n;
    value = __builtin_nanl("");
  } else {
    int64_t mantissa = 0;
    int significant = 0;
    int exponent = 0;
    bool anyDigit = false;
    for (bool point = false;; ++s) {
      if (*s == '.' && !point) {
        point = true;
        continue;
      }
      if (*s < '0' || *s > '9') break;
      anyDigit = true;
      if (mantissa == 0 && *s == '0') {  // leading zeros carry no precision
        if (point) --exponent;
        continue;
      }
      if (significant < SignificantDigits) {
        mantissa = mantissa * 10 + (*s - '0');
        ++significant;
        if (point) --exponent;
      } else if (!point) {
        ++exponent;  // a digit past the precision kept: only its place counts
      }
    }
    if (!anyDigit) return 0.0;
    if (lower(*s) == 'e') {
      const char* e = s + 1;
      bool down = *e == '-';
      if (*e == '-' || *e == '+') ++e;
      if (*e >= '0' && *e <= '9') {
        int written = 0;
        for (; *e >= '0' && *e <= '9'; ++e)
          if (written < ExponentLimit) written = written * 10 + (*e - '0');
        exponent += down ? -written : written;
        s = e;
      }
    }
    if (exponent > ExponentLimit) exponent = ExponentLimit;
    if (exponent < -ExponentLimit) exponent = -ExponentLimit;
    if (mantissa == 0) {
      value = 0.0L;
    } else if (mantissa < ExactMantissa && exponent >= -22 && exponent <= 22) {
      value = exactScale(static_cast<double>(mantissa), exponent);
    } else {
      value = scale(static_cast<long double>(mantissa), exponent);
    }
  }
  if (end != nullptr) *end = s;
  return static_cast<double>(negative ? -value : value);
}

}  // namespace rt
