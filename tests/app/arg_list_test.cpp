// ArgList: case-blind lookups, first match, prefix values, the slot limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/arg_list.h"

namespace {

// Puts a program path in front as argument 0, as argv has it, so the test's own arguments are at
// indexes 0, 1 and so on in the list.
ArgList make(std::vector<const char*> args) {
  args.insert(args.begin(), "C:\\UPDATE.EXE");
  return ArgList(static_cast<int16_t>(args.size()), args.data());
}

// A String with no text reads as "", so the comparisons below also work on empty values.
std::string textOf(const String& s) { return s.text() ? s.text() : ""; }

TEST(ArgList, NoArguments) {
  ArgList list = make({});
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.indexOf(String("/C")), -1);
  EXPECT_FALSE(list.has(String("/C")));
  EXPECT_EQ(list.indexOfPrefix(String("/P=")), -1);
  EXPECT_EQ(list.indexOfContaining(String("P")), -1);
  EXPECT_EQ(list.indexOfNotContaining(String("P")), -1);
  EXPECT_EQ(list.valueOfPrefix(String("/P=")).length(), 0);
  EXPECT_EQ(list.valueAfterPrefix(String("/P=")).length(), 0);
}

TEST(ArgList, WholeArgumentsWithoutRegardToCase) {
  struct Case { std::vector<const char*> args; const char* option; int16_t index; };
  // Each option is matched against the whole argument: "/CX" and "C" miss "/C", a duplicate gives
  // the first index, and E9h against C9h stays unequal because only a to z fold.
  const Case cases[] = {
      {{"/c"}, "/C", 0},         {{"/C"}, "/c", 0},      {{"/CX"}, "/C", -1},
      {{"C"}, "/C", -1},         {{"/X", "/x"}, "/X", 0}, {{"/ME", "/all"}, "/ALL", 1},
      {{"/C", "/C"}, "/C", 0},   {{"/\xe9"}, "/\xc9", -1},  // only a to z fold
  };
  for (const Case& c : cases) {
    ArgList list = make(c.args);
    EXPECT_EQ(list.indexOf(String(c.option)), c.index) << c.option;
    EXPECT_EQ(list.has(String(c.option)), c.index != -1) << c.option;
  }
}

TEST(ArgList, PrefixValuesAndTheShortenedSlot) {
  // "X/PATH=1" contains "/PATH=" without starting with it, so indexOfPrefix answers 1 while
  // indexOfContaining answers 0.
  ArgList list = make({"X/PATH=1", "/Path=Abc"});
  EXPECT_EQ(list.indexOfPrefix(String("/PATH=")), 1);
  EXPECT_EQ(list.indexOfContaining(String("/path=")), 0);
  EXPECT_EQ(textOf(list.valueOfPrefix(String("/PATH="))), "/Path=Abc");
  // valueAfterPrefix shortens the slot it reads to "Abc". A second lookup of "/PATH=" then finds
  // nothing, and indexOfNotContaining answers 1.
  EXPECT_EQ(textOf(list.valueAfterPrefix(String("/path="))), "Abc");
  EXPECT_EQ(textOf(list.slots[1]), "Abc");
  EXPECT_EQ(list.valueAfterPrefix(String("/PATH=")).length(), 0);
  EXPECT_EQ(list.indexOfNotContaining(String("/PATH=")), 1);
  EXPECT_EQ(list.indexOfNotContaining(String("Q")), 0);
}

// Of 20 arguments only the first 16 are kept and tooMany reports it, so "/A16" is not found. With
// exactly 16 arguments tooMany is false.
TEST(ArgList, AtMostSixteenSlotsAreEverFilled) {
  std::vector<std::string> texts;
  for (int i = 0; i < 20; ++i) texts.push_back("/A" + std::to_string(i));
  std::vector<const char*> args;
  for (const std::string& t : texts) args.push_back(t.c_str());
  ArgList list = make(args);
  EXPECT_TRUE(list.tooMany());
  EXPECT_EQ(list.count, ArgList::MaxArguments);
  EXPECT_EQ(list.indexOf(String("/A15")), 15);
  EXPECT_EQ(list.indexOf(String("/A16")), -1);

  args.resize(16);
  ArgList full = make(args);
  EXPECT_FALSE(full.tooMany());
  EXPECT_EQ(full.indexOf(String("/A15")), 15);
}

}  // namespace
