// Strings of the longest stored length, 32767: the buffer of length + 1
// bytes, every walk over the positions and every count made from a length
// must get past the 16-bit limit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "text/string.h"

namespace {

const int16_t Longest = 32767;
const std::string Ones(Longest, '1');

std::string textOf(const String& s) { return s.text() ? s.text() : ""; }

TEST(LongestString, EveryConstructionHoldsIt) {
  String half(std::string(20000, '1').c_str());
  String copied(String(Ones.c_str()));
  String assigned("x");
  assigned = copied;
  struct Case {
    const char* name;
    String made;
    size_t textLength;
  } cases[] = {
      {"capacity", String(Longest), 0},
      {"C string", String(Ones.c_str()), size_t(Longest)},
      {"buffer and count", String(Ones.c_str(), Longest), size_t(Longest)},
      {"copy", copied, size_t(Longest)},
      {"assignment", assigned, size_t(Longest)},
      {"concatenation, cut to the longest", half + half, size_t(Longest)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.made.length(), Longest) << c.name;
    EXPECT_EQ(textOf(c.made), Ones.substr(0, c.textLength)) << c.name;
  }
}

// A text that fills all 32767 positions: the searches and checks run to
// its end and no further.
TEST(LongestString, SearchesAndChecksStopAtItsEnd) {
  String full(Ones.c_str());
  EXPECT_EQ(full.find(String("2")), 0);
  EXPECT_EQ(full.findNoCase(String("x")), 0);
  EXPECT_EQ(full.find(String("11")), 1);
  String tail((std::string(Longest - 1, '1') + "A").c_str());
  EXPECT_EQ(tail.findNoCase(String("a")), Longest);

  // All digits: the check passes and the number is too large for 32 bits.
  EXPECT_EQ(full.toULongOr(7u), 0xFFFFFFFFu);
  EXPECT_TRUE(std::isinf(full.toDoubleOr(7.0f)));
  String hex(("0x" + std::string(Longest - 2, 'f')).c_str());
  EXPECT_EQ(hex.toULongOr(7u), 0xFFFFFFFFu);
}

// A key of the longest stored length whose text is one character: the key
// is found at position 2 of "ab", and everything up to and including it
// goes, although position + key length - 1 is 32768.
TEST(LongestString, AfterKeyWithTheLongestKeyRemovesThroughTheKey) {
  String key(Longest);
  std::strcpy(key.text(), "b");
  String source("ab");
  String rest = source.afterKey(key, String("default"));
  EXPECT_EQ(source.length(), 0);
  EXPECT_EQ(textOf(source), "");
  EXPECT_EQ(rest.length(), 0);
  EXPECT_EQ(textOf(rest), "");
}

}  // namespace
