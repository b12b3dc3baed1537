// The DOS runtime's formatter, conversions, allocator and command-tail
// splitter, compiled for the host and held against the host's C library
// where the rules are the same.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/dos/arena.h"
#include "platform/dos/arguments.h"
#include "platform/dos/convert.h"
#include "platform/dos/format.h"

namespace {

struct StringSink : rt::Sink {
  std::string text;
  StringSink() : rt::Sink{&StringSink::take} {}
  static void take(rt::Sink& self, char c) { static_cast<StringSink&>(self).text += c; }
};

std::string ours(const char* format, ...) {
  StringSink sink;
  va_list args;
  va_start(args, format);
  int n = rt::formatv(sink, format, args);
  va_end(args);
  EXPECT_EQ(n, static_cast<int>(sink.text.size())) << format;
  return sink.text;
}

std::string theirs(const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// Every combination of flags, widths and precisions for one conversion.
std::vector<std::string> directives(const std::string& conversion, bool zeroAllowed) {
  static const char* const Widths[] = {"", "1", "5", "12"};
  static const char* const Precisions[] = {"", ".", ".0", ".1", ".3", ".10"};
  static const char Flags[] = "-0+ #";
  std::vector<std::string> out;
  for (int mask = 0; mask < 32; ++mask) {
    std::string flags;
    for (int i = 0; i < 5; ++i)
      if (mask & (1 << i)) flags += Flags[i];
    if (!zeroAllowed && flags.find('0') != std::string::npos) continue;
    for (const char* w : Widths)
      for (const char* p : Precisions) out.push_back("%" + flags + w + p + conversion);
  }
  return out;
}

TEST(DosFormat, IntegerConversionsMatchTheCLibrary) {
  const int ints[] = {0, 1, -1, 7, -42, 255, 4096, 2147483647, -2147483647 - 1};
  for (const char* conversion : {"d", "i", "u", "x", "X", "o", "hd", "hu", "hx", "hhu", "hho"})
    for (const std::string& d : directives(conversion, true))
      for (int v : ints) EXPECT_EQ(ours(d.c_str(), v), theirs(d.c_str(), v)) << d << " " << v;
  const long longs[] = {0, 1, -1, 2147483647, -2147483647 - 1, 4294967295};
  for (const char* conversion : {"ld", "lu", "lx", "lX", "lo"})
    for (const std::string& d : directives(conversion, true))
      for (long v : longs) EXPECT_EQ(ours(d.c_str(), v), theirs(d.c_str(), v)) << d << " " << v;
}

TEST(DosFormat, CharactersAndTextsMatchTheCLibrary) {
  for (const std::string& d : directives("s", false)) {
    if (d.find_first_of("+ #") != std::string::npos) continue;  // undefined for %s
    for (const char* s : {"", "a", "abcdef"}) EXPECT_EQ(ours(d.c_str(), s), theirs(d.c_str(), s)) << d;
  }
  for (const char* d : {"%c", "%3c", "%-3c|", "%1c"}) EXPECT_EQ(ours(d, 'Q'), theirs(d, 'Q')) << d;
}

TEST(DosFormat, StarTakesWidthAndPrecisionFromTheArguments) {
  struct Case {
    const char* format;
    int a, b;
  } cases[] = {{"%*d|", 6, 42}, {"%*d|", -6, 42}, {"%.*d|", 4, 42}, {"%.*d|", -4, 42}, {"%.*X", 2, 10},
               {"%.*X", 4, 10}, {"%*x|", 0, 255}, {"%-*d|", 5, -3}};
  for (const Case& c : cases) EXPECT_EQ(ours(c.format, c.a, c.b), theirs(c.format, c.a, c.b)) << c.format;
  EXPECT_EQ(ours("%*.*s|", 8, 3, "abcdef"), theirs("%*.*s|", 8, 3, "abcdef"));
  EXPECT_EQ(ours("%.*lX", 8, 10ul), "0000000A");
  EXPECT_EQ(ours("%*lu", 8, 123ul), "     123");
}

TEST(DosFormat, PercentTextAroundAndUnknownDirectives) {
  EXPECT_EQ(ours("100%% sure %s!", "yes"), "100% sure yes!");
  EXPECT_EQ(ours("%q%d", 5), "%q5");  // not a conversion: written as it stands
  EXPECT_EQ(ours("end%"), "end%");
  EXPECT_EQ(ours("%s", static_cast<const char*>(nullptr)), "(null)");
}

TEST(DosConvert, UnsignedMatchesTheCLibraryWithin32Bits) {
  const char* texts[] = {"0", "7", "123", "  42", "\t\n+9", "0x1f", "0X10", "010", "09", "0x", "0xg",
                         "12a", "z", "ffffffff", "4294967295", "0777", "1010", "", "x1", "   "};
  for (int base : {0, 2, 8, 10, 16, 36})
    for (const char* t : texts) {
      char* theirEnd;
      unsigned long want = strtoul(t, &theirEnd, base);
      const char* ourEnd;
      uint32_t got = rt::parseUnsigned(t, &ourEnd, base);
      if (want > 0xFFFFFFFFul) continue;  // the 32-bit rule below
      EXPECT_EQ(got, want) << t << " base " << base;
      EXPECT_EQ(ourEnd, theirEnd) << t << " base " << base;
    }
}

TEST(DosConvert, UnsignedOverflowAndMinus) {
  struct Case {
    const char* text;
    int base;
    uint32_t value;
    int consumed;
  } cases[] = {{"4294967296", 0, 4294967295u, 10}, {"99999999999999999999999", 10, 4294967295u, 23},
               {"0x100000000", 0, 4294967295u, 11}, {"-1", 0, 0, 2}, {"-0x10", 0, 0, 5},
               {" -5x", 10, 0, 3}, {"12", 1, 0, 0}, {"12", 37, 0, 0}};
  for (const Case& c : cases) {
    const char* end;
    EXPECT_EQ(rt::parseUnsigned(c.text, &end, c.base), c.value) << c.text;
    EXPECT_EQ(end - c.text, c.consumed) << c.text;
  }
}

TEST(DosConvert, DoublesOfUpTo15DigitsAreTheNearest) {
  std::mt19937 random(1368);
  for (int i = 0; i < 20000; ++i) {
    long long mantissa = std::uniform_int_distribution<long long>(0, 999999999999999)(random);
    int scale = std::uniform_int_distribution<int>(-22, 22)(random);  // the power of ten in the end
    std::string digits = std::to_string(mantissa);
    int point = std::uniform_int_distribution<int>(0, static_cast<int>(digits.size()) - 1)(random);
    digits.insert(digits.size() - point, ".");
    std::string text = digits + "e" + std::to_string(scale + point);
    const char* end;
    double got = rt::parseDouble(text.c_str(), &end);
    ASSERT_EQ(got, std::strtod(text.c_str(), nullptr)) << text;
    ASSERT_EQ(*end, 0) << text;
  }
}

TEST(DosConvert, OtherDoublesAreClose) {
  for (const char* text : {"123456789012345678901234", "1.7976931348623157e308", "2.2250738585072014e-308",
                           "6.02214076e23", "1.602176634e-19", "0.30000000000000004441", "1e300", "1e-300"}) {
    double want = std::strtod(text, nullptr);
    double got = rt::parseDouble(text, nullptr);
    EXPECT_LE(std::fabs(got - want), std::fabs(want) * 4e-16) << text;
  }
}

TEST(DosConvert, DoubleSyntax) {
  struct Case {
    const char* text;
    double value;
    int consumed;
  } cases[] = {{"1.5", 1.5, 3},   {"-2.25x", -2.25, 5}, {"1e", 1, 1},      {"1e+", 1, 1},
               {".", 0, 0},       {"", 0, 0},           {"abc", 0, 0},     {"  .5", 0.5, 4},
               {"5.", 5, 2},      {"1.2.3", 1.2, 3},    {"INF", HUGE_VAL, 3}, {"-Infinity", -HUGE_VAL, 9},
               {"1e99999", HUGE_VAL, 7}, {"1e-99999", 0, 8}, {"0000.000", 0, 8}};
  for (const Case& c : cases) {
    const char* end;
    EXPECT_EQ(rt::parseDouble(c.text, &end), c.value) << c.text;
    EXPECT_EQ(end - c.text, c.consumed) << c.text;
  }
  EXPECT_TRUE(std::isnan(rt::parseDouble("nan", nullptr)));
}

class DosArena : public ::testing::Test {
 protected:
  void SetUp() override { arena.init(memory, memory + sizeof memory); }
  alignas(4) uint8_t memory[4096];
  rt::Arena arena;
};

TEST_F(DosArena, BlocksAreAlignedDisjointAndInside) {
  std::vector<uint8_t*> blocks;
  for (size_t n : {1, 3, 4, 100, 7, 0, 64}) {
    auto* p = static_cast<uint8_t*>(arena.allocate(n));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 4, 0u);
    EXPECT_GE(p, memory);
    EXPECT_LE(p + n, memory + sizeof memory);
    memset(p, 0xAB, n);
    for (uint8_t* q : blocks) EXPECT_NE(p, q);
    blocks.push_back(p);
  }
}

TEST_F(DosArena, TooLargeIsNullAndFreedNeighboursMerge) {
  EXPECT_EQ(arena.allocate(sizeof memory), nullptr);
  void* a = arena.allocate(1500);
  void* b = arena.allocate(1500);
  void* c = arena.allocate(500);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(arena.allocate(2000), nullptr);
  arena.release(a);
  arena.release(b);
  void* merged = arena.allocate(2900);  // only the two freed blocks together hold it
  EXPECT_EQ(merged, a);
  arena.release(nullptr);
}

TEST_F(DosArena, EverythingReleasedIsOneBlockAgain) {
  size_t all = arena.largestFree();
  std::vector<void*> blocks;
  while (void* p = arena.allocate(37)) blocks.push_back(p);
  EXPECT_GT(blocks.size(), 80u);
  EXPECT_LT(arena.largestFree(), 37u);
  for (size_t i = 0; i < blocks.size(); i += 2) arena.release(blocks[i]);
  for (size_t i = 1; i < blocks.size(); i += 2) arena.release(blocks[i]);
  EXPECT_EQ(arena.largestFree(), all);
  EXPECT_EQ(arena.freeBytes(), all);
}

// The worst command tail: 64 one-character words with a blank between each
// two fill all 127 characters. argv holds every word and the closing null
// inside its slots; the guard behind them is never written.
TEST(CommandTail, SixtyFourOneCharacterWordsFitTheArgumentArray) {
  std::string text;
  for (int i = 0; i < 64; ++i) text += std::string(i ? " " : "") + char('A' + i % 26);
  ASSERT_EQ(text.size(), size_t(dos::TailMax));
  char tail[dos::TailMax + 1];
  std::memcpy(tail, text.c_str(), text.size() + 1);
  char program[] = "C:\\TOOLS\\ARGS.EXE";
  char guardText[] = "guard";
  struct {
    char* args[dos::ArgumentSlots];
    char* guard;
  } slots;
  for (char*& a : slots.args) a = guardText;
  slots.guard = guardText;
  int argc = dos::splitCommandTail(tail, program, slots.args);
  EXPECT_EQ(slots.guard, guardText) << "written behind the array";
  ASSERT_EQ(argc, 65);
  ASSERT_LT(argc, dos::ArgumentSlots);
  EXPECT_EQ(slots.args[0], program);
  for (int i = 1; i < argc; ++i) EXPECT_EQ(std::string(slots.args[i]), std::string(1, char('A' + (i - 1) % 26))) << i;
  EXPECT_EQ(slots.args[argc], nullptr);
}

// Blanks and tabs separate, runs of them count once, and an empty tail
// gives argv[0] alone.
TEST(CommandTail, BlanksAndTabsSeparateWords) {
  char tail[] = "  /C\t\t/x  alpha ";
  char program[] = "P";
  char* args[dos::ArgumentSlots];
  ASSERT_EQ(dos::splitCommandTail(tail, program, args), 4);
  EXPECT_STREQ(args[1], "/C");
  EXPECT_STREQ(args[2], "/x");
  EXPECT_STREQ(args[3], "alpha");
  EXPECT_EQ(args[4], nullptr);
  char empty[] = "";
  ASSERT_EQ(dos::splitCommandTail(empty, program, args), 1);
  EXPECT_EQ(args[1], nullptr);
}

}  // namespace
