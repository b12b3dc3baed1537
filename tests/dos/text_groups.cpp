// The formatter and the number conversions against the C library's rules.
#include "cstd.h"
#include "selftest.h"

namespace selftest {

namespace {

// One formatting case: the text snprintf makes of format and arguments.
void expect(Group& g, const char* expected, const char* format, ...) {
  char out[64];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(out, sizeof out, format, args);
  va_end(args);
  g.check(strcmp(out, expected) == 0 && n == static_cast<int>(strlen(expected)),
          "\"%s\" gave \"%s\" (%d), not \"%s\"", format, out, n, expected);
}

struct UnsignedCase {
  const char* text;
  int base;
  unsigned long value;
  int consumed;
};

const UnsignedCase UnsignedCases[] = {
    {"0", 0, 0, 1},          {"123", 0, 123, 3},     {"0x1f", 0, 31, 4},
    {"0X10", 0, 16, 4},      {"010", 0, 8, 3},       {"09", 0, 0, 1},
    {"  42", 0, 42, 4},      {"+7", 0, 7, 2},        {"-1", 0, 0, 2},
    {"4294967295", 0, 4294967295ul, 10},             {"4294967296", 0, 4294967295ul, 10},
    {"99999999999", 10, 4294967295ul, 11},           {"ffffffff", 16, 0xFFFFFFFFul, 8},
    {"0x", 0, 0, 1},         {"12a", 10, 12, 2},     {"z", 36, 35, 1},
    {"", 0, 0, 0},           {"abc", 10, 0, 0},      {"0x1G", 0, 1, 3},
    {"1010", 2, 10, 4},      {"0x7fffffff", 16, 0x7FFFFFFFul, 10},
};

struct DoubleCase {
  const char* text;
  double value;
  int consumed;
  bool exact;  // false: many digits or a large exponent, within a few units in the last place
};

const DoubleCase DoubleCases[] = {
    {"1.5", 1.5, 3, true},           {"0.1", 0.1, 3, true},         {"-2.25", -2.25, 5, true},
    {"1e3", 1000.0, 3, true},        {"1.2.3", 1.2, 3, true},       {".", 0.0, 0, true},
    {"  3.14159", 3.14159, 9, true}, {"1e", 1.0, 1, true},          {"2.5E+2", 250.0, 6, true},
    {"0.000001", 0.000001, 8, true}, {"1e-5", 1e-5, 4, true},       {"007.50", 7.5, 6, true},
    {"abc", 0.0, 0, true},           {"123.456", 123.456, 7, true}, {"9007199254740991", 9007199254740991.0, 16, true},
    {"123456789012345678901234", 123456789012345678901234.0, 24, false},
    {"1.7976931348623157e307", 1.7976931348623157e307, 22, false},
    {"2.2250738585072014e-308", 2.2250738585072014e-308, 23, false},
};

bool close(double a, double b) {
  double d = a > b ? a - b : b - a;
  return d <= (b > 0 ? b : -b) * 1e-15;
}

bool sameBits(double a, double b) { return memcmp(&a, &b, sizeof a) == 0; }

// An x87 left at 64-bit precision keeps 1 + 2^-60 apart from 1; DOSBox's
// coprocessor computes in doubles and does not.
bool longDoubleHas64Bits() {
  volatile long double one = 1.0L, tiny = 1.0L / (1ull << 60);
  return one + tiny != one;
}

}  // namespace

bool formatGroup() {
  Group g("format");
  expect(g, "0", "%d", 0);
  expect(g, "-1", "%d", -1);
  expect(g, "123", "%i", 123);
  expect(g, "   42", "%5d", 42);
  expect(g, "42   |", "%-5d|", 42);
  expect(g, "-0042", "%05d", -42);
  expect(g, "+5", "%+d", 5);
  expect(g, " 5", "% d", 5);
  expect(g, "+5", "%+ d", 5);
  expect(g, "007", "%.3d", 7);
  expect(g, "", "%.0d", 0);
  expect(g, "    -007", "%8.3d", -7);
  expect(g, "     007", "%08.3d", 7);
  expect(g, "+3    |", "%-+6d|", 3);
  expect(g, "-2147483648", "%ld", -2147483647l - 1);
  expect(g, "4294967295", "%lu", 4294967295ul);
  expect(g, "3000000000", "%u", 3000000000u);
  expect(g, "-1", "%hd", 65535);
  expect(g, "5", "%hu", 65541);
  expect(g, "1", "%hhu", 257);
  expect(g, "7", "%zu", static_cast<size_t>(7));
  expect(g, "ff", "%x", 255);
  expect(g, "BEEF", "%X", 0xBEEF);
  expect(g, "0xff", "%#x", 255);
  expect(g, "0", "%#X", 0);
  expect(g, "0x0000ff", "%#08x", 255);
  expect(g, "0A", "%.*X", 2, 10);
  expect(g, "000A", "%.*X", 4, 10);
  expect(g, "0000000A", "%.*lX", 8, 10ul);
  expect(g, "12345", "%.*lX", 2, 0x12345ul);
  expect(g, "     123", "%*lu", 8, 123ul);
  expect(g, "      10", "%*lo", 8, 8ul);
  expect(g, "10", "%o", 8);
  expect(g, "010", "%#o", 8);
  expect(g, "0", "%#o", 0);
  expect(g, "0", "%#.0o", 0);
  expect(g, "A", "%c", 'A');
  expect(g, "  B", "%3c", 'B');
  expect(g, "C  |", "%-3c|", 'C');
  expect(g, "abc", "%s", "abc");
  expect(g, "ab", "%.2s", "abc");
  expect(g, "   ab", "%5s", "ab");
  expect(g, "ab   |", "%-5s|", "ab");
  expect(g, "a   |", "%*s|", -4, "a");
  expect(g, "abc", "%.*s", -1, "abc");
  expect(g, "100%", "%d%%", 100);
  expect(g, "ab", "a%sb", "");
  expect(g, "Pennaro v1.0.17", "Pennaro %s", "v1.0.17");
  expect(g, "x=1 y=ff z=Q", "x=%d y=%x z=%c", 1, 255, 'Q');

  // Never past the size given; the result is the length the text needed.
  char buffer[12];
  memset(buffer, 'x', sizeof buffer);
  int n = snprintf(buffer, 6, "%s", "hello world");
  g.check(n == 11 && strcmp(buffer, "hello") == 0 && buffer[6] == 'x',
          "size 6 gave %d \"%s\"", n, buffer);
  memset(buffer, 'x', sizeof buffer);
  n = snprintf(buffer, 0, "%d", 12345);
  g.check(n == 5 && buffer[0] == 'x', "size 0 gave %d and wrote", n);
  n = snprintf(buffer, 1, "abc");
  g.check(n == 3 && buffer[0] == 0 && buffer[1] == 'x', "size 1 gave %d", n);
  return g.report();
}

bool convertGroup() {
  Group g("convert");
  for (const UnsignedCase& c : UnsignedCases) {
    char* end = nullptr;
    unsigned long v = strtoul(c.text, &end, c.base);
    g.check(v == c.value && end == c.text + c.consumed, "strtoul(\"%s\", %d) gave %lu, %d used",
            c.text, c.base, v, static_cast<int>(end - c.text));
  }
  for (const DoubleCase& c : DoubleCases) {
    char* end = nullptr;
    double v = strtod(c.text, &end);
    bool right = c.exact ? sameBits(v, c.value) : close(v, c.value);
    g.check(right && end == c.text + c.consumed, "strtod(\"%s\") wrong, %d used",
            c.text, static_cast<int>(end - c.text));
  }
  // Many digits, scaled in long double: the nearest double when the scaling
  // keeps 64 bits (rounding each step to 53 bits is one unit off here).
  double big = strtod("9.999999999999999e299", nullptr);
  g.check(longDoubleHas64Bits() ? sameBits(big, 9.999999999999999e299) : close(big, 9.999999999999999e299),
          "strtod(\"9.999999999999999e299\") not the nearest double");
  char* end = nullptr;
  g.check(strtol("-2147483648", &end, 10) == -2147483647l - 1 && *end == 0, "strtol minimum");
  g.check(strtol("  -12x", &end, 0) == -12 && *end == 'x', "strtol -12");
  return g.report();
}

}  // namespace selftest
