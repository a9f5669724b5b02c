#include "app/name_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NameTable, KeepsTheFirstNumberOfANameAndFindsEveryNameAfterGrowing) {
  NameTable table;
  EXPECT_EQ(table.Find("nobody"), nullptr) << "an empty table";
  // Names that differ only in their last byte, or are prefixes of each
  // other, and enough of them to grow the table several times.
  for (int i = 0; i < 5000; ++i) {
    const std::string name = "Name " + std::to_string(i);
    ASSERT_EQ(table.Put(name, i), i);
  }
  EXPECT_EQ(table.Put("Name 7", 99), 7) << "a name already there keeps its number";
  table.Put("", -1);
  EXPECT_EQ(table.size(), 5001u);
  for (int i = 0; i < 5000; ++i) {
    const int32_t* found = table.Find("Name " + std::to_string(i));
    ASSERT_NE(found, nullptr) << i;
    EXPECT_EQ(*found, i);
  }
  ASSERT_NE(table.Find(""), nullptr);
  EXPECT_EQ(*table.Find(""), -1);
  EXPECT_EQ(table.Find("Name "), nullptr);
  EXPECT_EQ(table.Find("Name 50000"), nullptr);
  *table.Find("Name 3") = 33;
  EXPECT_EQ(*table.Find("Name 3"), 33);
}

}  // namespace
