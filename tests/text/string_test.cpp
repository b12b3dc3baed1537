// String: exact versus capacity Strings, buffers, search, editing, keys.
#include <gtest/gtest.h>

#include <string>

#include "platform/host/host.h"
#include "text/string.h"

namespace {

std::string textOf(const String& s) { return s.text() ? s.text() : ""; }

TEST(StringConstruction, CapacityExactAndBufferForms) {
  // A count alone gives that length with an empty text: length is the stored size, textLength the
  // characters before the NUL, and trimmed drops the buffer.
  String blank(int16_t(512));
  EXPECT_EQ(blank.length(), 512);
  EXPECT_EQ(blank.textLength(), 0);
  EXPECT_TRUE(blank.isEmpty());
  EXPECT_EQ(blank.trimmed().length(), 0);
  EXPECT_EQ(blank.trimmed().text(), nullptr);

  // An empty literal gets no buffer, while a zero count with a source still allocates one byte for
  // the NUL.
  String empty("");
  EXPECT_EQ(empty.length(), 0);
  EXPECT_EQ(empty.text(), nullptr);

  String zeroCount("xyz", int16_t(0));
  EXPECT_EQ(zeroCount.length(), 0);
  ASSERT_NE(zeroCount.text(), nullptr);  // a one-byte buffer
  EXPECT_EQ(zeroCount.textLength(), 0);

  const char bytes[] = {'A', 'B', '\0', 'C', 'D'};
  // The byte-count form keeps all five bytes as its length, but the text stops at the embedded
  // NUL.
  String cut(bytes, int16_t(5));
  EXPECT_EQ(cut.length(), 5);
  EXPECT_EQ(textOf(cut), "AB");
  EXPECT_EQ(cut.textLength(), 2);

  String c('q');
  EXPECT_EQ(c.length(), 1);
  EXPECT_EQ(textOf(c), "q");
}

TEST(StringComparison, StoredLengthTakesPartInEqualityOnly) {
  String exact("abc");
  String capacity(int16_t(8));
  strcpy(capacity.text(), "abc");
  // == compares stored lengths as well as texts, so "abc" of length 3 differs from a capacity of 8
  // holding "abc"; ordering compares texts only, so <= and >= both hold.
  EXPECT_FALSE(exact == capacity);
  EXPECT_TRUE(exact != capacity);
  EXPECT_TRUE(exact.trimmed() == capacity.trimmed());
  EXPECT_TRUE(exact <= capacity);
  EXPECT_TRUE(exact >= capacity);
  EXPECT_FALSE(exact < capacity);

  String longer(int16_t(8));
  strcpy(longer.text(), "abc");
  EXPECT_TRUE(capacity == longer);  // equal lengths, equal texts

  EXPECT_TRUE(String("ab") < String("abc"));
  EXPECT_TRUE(String("\x80") > String("a"));  // bytes compare unsigned
  EXPECT_TRUE(String() == String(""));
}

TEST(StringAssignment, ReusesBufferOfEqualLengthOnly) {
  String target(int16_t(512));
  char* before = target.text();
  target = String::format("%d", 7);  // length 512 as well
  // Matching lengths let assignment copy into the existing buffer, so the pointer is unchanged.
  EXPECT_EQ(target.text(), before);
  EXPECT_EQ(textOf(target), "7");

  target = String("xy");  // another length: a buffer of exactly 3 bytes
  EXPECT_EQ(target.length(), 2);
  EXPECT_EQ(textOf(target), "xy");

  String& self = target;
  target = self;
  EXPECT_EQ(textOf(target), "xy");

  String none;
  none = String();
  EXPECT_EQ(none.text(), nullptr);
}

TEST(StringFind, PositionsAndEmptyKeys) {
  struct Case { const char* hay; const char* key; int16_t find; int16_t findNoCase; };
  // Positions are 1-based with 0 for no match; an empty key matches at 1, and findNoCase folds
  // case, "ABC" with "b" giving 2.
  const Case cases[] = {
      {"abcabc", "c", 3, 3},  {"abc", "", 1, 1},     {"", "a", 0, 0},
      {"abc", "abcd", 0, 0},  {"ABC", "b", 0, 2},    {"abc", "bc", 2, 2},
      {"aXbx", "X", 2, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(String(c.hay).find(String(c.key)), c.find) << c.hay << " / " << c.key;
    EXPECT_EQ(String(c.hay).findNoCase(String(c.key)), c.findNoCase) << c.hay << " / " << c.key;
  }
  // A key whose text is shorter than its length matches only where the text ends too.
  String key("bc", int16_t(4));
  // In "abcd" the "bc" is followed by "d", so there is no match; in "abc" it is found at 2.
  EXPECT_EQ(String("abcd").find(key), 0);
  EXPECT_EQ(String("abc").find(key), 2);
}

TEST(StringErase, Bounds) {
  struct Case { int16_t pos, count; const char* text; int16_t length; };
  // Positions are 1-based: (2,3) removes "bcd", a count past the end stops there as (5,10) leaves
  // "abcd", and position 0 or 7 changes nothing.
  const Case cases[] = {{2, 3, "aef", 3}, {5, 10, "abcd", 4}, {0, 1, "abcdef", 6},
                        {7, 1, "abcdef", 6}, {1, 6, "", 0},    {6, 1, "abcde", 5}};
  for (const Case& c : cases) {
    String s("abcdef");
    s.erase(c.pos, c.count);
    EXPECT_EQ(textOf(s), c.text) << c.pos << "," << c.count;
    EXPECT_EQ(s.length(), c.length) << c.pos << "," << c.count;
  }
}

TEST(StringTrim, BlanksAndTabsOnly) {
  String t = String(" \tab c \t").trimmed();
  EXPECT_EQ(textOf(t), "ab c");
  EXPECT_EQ(t.length(), 4);
  EXPECT_EQ(String("   ").trimmed().length(), 0);
  // trimmedLeft keeps the surplus of a capacity String.
  String cap(int16_t(10));
  strcpy(cap.text(), "  xy");
  EXPECT_EQ(cap.trimmedLeft().length(), 8);
  EXPECT_EQ(textOf(cap.trimmedLeft()), "xy");
  EXPECT_EQ(String("ab\n").trimmed().length(), 3);  // line feeds are not blanks
}

TEST(StringCase, UpperLowerKeepOtherBytesAndLength) {
  String cap(int16_t(6));
  // Case changes leave byte 0xE9 and the hyphen as they are, and the result keeps the capacity
  // length 6.
  strcpy(cap.text(), "aZ\xe9-");
  String up = cap.upper();
  EXPECT_EQ(up.length(), 6);
  EXPECT_EQ(textOf(up), "AZ\xe9-");
  EXPECT_EQ(textOf(cap.lower()), "az\xe9-");
}

TEST(StringKeys, AfterKeyEditsItsSource) {
  String path("C:\\DIR\\X");
  // The key matches without regard to case, and the source itself is cut down to what follows it.
  EXPECT_EQ(textOf(path.afterKey(String("dir"))), "\\X");
  EXPECT_EQ(textOf(path), "\\X");

  String other("C:\\DIR\\X");
  // With no match the default comes back and the source is untouched; an empty key leaves both
  // whole.
  EXPECT_EQ(textOf(other.afterKey(String("zz"), String("none"))), "none");
  EXPECT_EQ(textOf(other), "C:\\DIR\\X");
  EXPECT_EQ(textOf(other.afterKey(String(""))), "C:\\DIR\\X");
  EXPECT_EQ(textOf(other), "C:\\DIR\\X");

  // A key at the start gives a zero-length result; "B" finds "b" since case is folded here too.
  String before = String("xyz").beforeKey(String("x"));
  EXPECT_EQ(before.length(), 0);
  EXPECT_EQ(textOf(String("a:b").beforeKey(String("B"))), "a:");
}

TEST(StringKeys, CharacterOperations) {
  struct Case { const char* text; const char* afterLast; const char* first; };
  // afterLastChar takes what follows the last comma with anything behind it, so "a,b," gives "b,"
  // and a lone trailing comma gives the default; firstToken skips leading commas and gives the
  // default when only commas remain.
  const Case cases[] = {{"a,b,c", "c", "a"}, {"a,b,", "b,", "a"}, {"abc", "-", "abc"},
                        {"abc,", "-", "abc"}, {",,x,y", "y", "x"}, {",,,", ",", "-"}};
  for (const Case& c : cases) {
    EXPECT_EQ(textOf(String(c.text).afterLastChar(',', String("-"))), c.afterLast) << c.text;
    EXPECT_EQ(textOf(String(c.text).firstToken(',', String("-"))), c.first) << c.text;
  }
  EXPECT_EQ(textOf(String("k=v").afterChar('=')), "v");
  EXPECT_EQ(String("k=").afterChar('=').length(), 0);
}

TEST(StringKeys, Between) {
  struct Case { const char* text; const char* inner; };
  // With no '>' the rest after '<' is taken; "a<>c" gives "c", and a text without '<' gives an
  // empty text.
  const Case cases[] = {{"a<b>c", "b"}, {"a<b", "b"}, {"a<>c", "c"}, {"a<>", ""}, {"abc", ""}};
  for (const Case& c : cases) EXPECT_EQ(textOf(String(c.text).betweenAngles()), c.inner) << c.text;
  EXPECT_EQ(textOf(String("say \"hi\" now").betweenQuotes()), "hi");
}

TEST(StringConcat, LengthsAdd) {
  // Stored lengths add: two buffer-less Strings give one without a buffer, and a capacity of 5
  // with an empty text plus "x" has length 6 and text "x".
  String none = String() + String();
  EXPECT_EQ(none.length(), 0);
  EXPECT_EQ(none.text(), nullptr);
  String ab = String("ab") + String("cd");
  EXPECT_EQ(textOf(ab), "abcd");
  EXPECT_EQ(ab.length(), 4);
  String mixed = String(int16_t(5)) + String("x");
  EXPECT_EQ(mixed.length(), 6);
  EXPECT_EQ(textOf(mixed), "x");
}

TEST(StringFormat, LengthIs512AndOutputIsBounded) {
  // format always makes a length of 512 whatever it writes; trimmed brings it down to the 10
  // characters written.
  String date = String::format("%d/%02d/%02d", 2016, 3, 9);
  EXPECT_EQ(textOf(date), "2016/03/09");
  EXPECT_EQ(date.length(), 512);
  EXPECT_EQ(date.trimmed().length(), 10);

  std::string huge(2000, 'x');
  String cut = String::format("%s%s", huge.c_str(), huge.c_str());
  // The 4000 characters of output are cut to 512, the whole stored length.
  EXPECT_EQ(cut.textLength(), 512);
  EXPECT_EQ(cut.length(), 512);
}

TEST(StringMid, CountCharactersFromPosition) {
  // mid takes count characters from a 1-based position; past the end it keeps what is there but
  // still records the asked count, 5 for "bc".
  String m = String("abcdef").mid(2, 3);
  EXPECT_EQ(textOf(m), "bcd");
  EXPECT_EQ(m.length(), 3);
  EXPECT_EQ(textOf(String("abc").mid(2, 5)), "bc");
  EXPECT_EQ(String("abc").mid(2, 5).length(), 5);
}

struct Sink {
  std::string text;
  static void write(void* ctx, const char* t, uint16_t n) { static_cast<Sink*>(ctx)->text.append(t, n); }
};

struct Source {
  std::string text;
  size_t at = 0;
  static int peek(void* ctx) {
    auto* s = static_cast<Source*>(ctx);
    // Bytes come back unsigned, so only -1 marks the end of the text.
    return s->at < s->text.size() ? static_cast<unsigned char>(s->text[s->at]) : -1;
  }
  static int get(void* ctx) {
    int c = peek(ctx);
    if (c >= 0) ++static_cast<Source*>(ctx)->at;
    return c;
  }
};

TEST(StringStreams, WriteStopsAtLengthAndReadStopsAtLineFeed) {
  Sink sink;
  OutStream out{&Sink::write, &sink};
  out << String("ab") << String(int16_t(512)) << String("cd");
  EXPECT_EQ(sink.text, "abcd");

  Source source{"first line\nsecond"};
  InStream in{&Source::peek, &Source::get, &source};
  String line(int16_t(6));
  in >> line;
  EXPECT_EQ(textOf(line), "first");  // at most length - 1 characters
  EXPECT_EQ(line.length(), 6);
  // This read starts where the first one stopped, so the blank before "line" is kept.
  String rest(int16_t(64));
  in >> rest;
  EXPECT_EQ(textOf(rest), " line");
  EXPECT_EQ(Source::peek(&source), '\n');  // the line feed stays in the stream
}

TEST(StringConsole, WritesInTheAttribute) {
  // The host capture is cleared first so earlier output does not show up in this test.
  plat::host::resetOutput();
  String("hi").writeConsole(14);
  String().writeConsole(3);  // no buffer: nothing happens, the attribute stays
  EXPECT_EQ(plat::host::output().console, "hi");
  EXPECT_EQ(plat::host::output().attribute, 14);
}

}  // namespace
