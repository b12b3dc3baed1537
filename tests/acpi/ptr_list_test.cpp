// PtrList: order, bounds of at, and clear leaving the values alone.
#include <gtest/gtest.h>

#include "acpi/ptr_list.h"

namespace {

TEST(PtrList, KeepsValuesInAppendOrderAndAnswersNullOutsideTheList) {
  int values[3] = {10, 20, 30};
  PtrList list;
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.at(0), nullptr);
  for (int& v : values) ASSERT_TRUE(list.append(&v));
  EXPECT_EQ(list.count(), 3);
  for (int16_t i = 0; i < 3; ++i) EXPECT_EQ(list.at(i), &values[i]) << i;
  for (int16_t i = 2; i >= 0; --i) EXPECT_EQ(list.at(i), &values[i]) << i;  // backwards too
  EXPECT_EQ(list.at(3), nullptr);  // index equal to the count
  EXPECT_EQ(list.at(-1), nullptr);
}

TEST(PtrList, ClearEmptiesTheListAndLeavesTheValues) {
  int a = 1, b = 2;
  PtrList list;
  list.clear();  // on an empty list
  EXPECT_EQ(list.count(), 0);

  list.append(&a);
  list.append(&b);
  EXPECT_EQ(list.at(1), &b);
  list.clear();
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.at(0), nullptr);
  EXPECT_EQ(a + b, 3);  // the values are the caller's and untouched

  list.append(&b);  // the sentinels are linked again after a clear
  EXPECT_EQ(list.count(), 1);
  EXPECT_EQ(list.at(0), &b);
}

}  // namespace
