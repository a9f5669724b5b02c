// The catalog statement fixture's own check: the SHOW decoder.
#include "tests/support/ddl_fixture.h"

#include <gtest/gtest.h>

namespace ddl_test {

// Builds a SHOW answer by hand, one column AB of type '0' and size 32 with one row XY, where each
// text length of 3 counts the closing zero, and expects DecodeShow to refuse it one byte short.
TEST(DdlFixture, DecodesAShowAnswerAndRefusesATruncatedOne) {
  Bytes bytes{'2'};
  auto add = [&](const Bytes& b) { bytes.insert(bytes.end(), b.begin(), b.end()); };
  add(test_support::Le32(1));
  add(test_support::Le32(1));
  add(test_support::Le16(3));
  add({'A', 'B', 0, '0'});
  add(test_support::Le32(32));
  add(test_support::Le16(3));
  add({'X', 'Y', 0});
  ShowAnswer a = DecodeShow(bytes);
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(a.columns, (std::vector<ShowColumn>{{"AB", '0', 32}}));
  EXPECT_EQ(a.rows, (std::vector<std::vector<std::string>>{{"XY"}}));
  bytes.pop_back();
  EXPECT_FALSE(DecodeShow(bytes).ok);
}

}  // namespace ddl_test
