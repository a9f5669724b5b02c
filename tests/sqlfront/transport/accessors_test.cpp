// Message texts and the binary copies of DBfillbinary.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sqlfront/transport/result.h"
#include "tests/sqlfront/transport/response_bytes.h"
#include "wire/values.h"

namespace {

using transport_test::DecodeExact;
using transport_test::ResponseBytes;

// An empty message still yields a line feed, and the 12000-byte text must come back uncut with one
// byte more, so neither accessor may work with a shorter limit.
TEST(Messages, ALineFeedIsAppendedOnlyWhenMissing) {
  struct Case {
    std::string stored;
    std::string shown;
  } cases[] = {
      {"abc", "abc\n"},
      {"abc\n", "abc\n"},
      {"", "\n"},
      {std::string(12000, 'm'), std::string(12000, 'm') + "\n"},
  };
  for (const Case& c : cases) {
    DBresult res;
    res.message = c.stored;
    EXPECT_EQ(DBresult_message(res), c.shown);
    EXPECT_EQ(DBresult_message(res), c.shown);  // a second call adds nothing
    DBconn conn;
    conn.message = c.stored;
    EXPECT_EQ(DBconn_message(conn), c.shown);
  }
}

TEST(FillBinary, CopiesEachTypeInItsBinaryForm) {
  ResponseBytes b('2');
  b.Int(10).Int(1);
  // CHARACTER sizes count the NUL, so size 2 means one character. Those columns are filled without
  // a NUL, while "hello" in the wider column keeps its own.
  b.Header("C", DBTK_CHARACTER, 9)
      .Header("F0", DBTK_CHARACTER, 2)
      .Header("F1", DBTK_CHARACTER, 2)
      .Header("FX", DBTK_CHARACTER, 2)
      .Header("S", DBTK_SMALLINT, 2)
      .Header("I", DBTK_INTEGER, 4)
      .Header("D", DBTK_DATE, 4)
      .Header("T", DBTK_TIME, 3)
      .Header("TS", DBTK_TIMESTAMP, 12)
      .Header("B", DBTK_BINARY, 7);
  b.Text("hello").Data("\0", 2).Data("\x01", 2).Text("y");
  b.Value(int16_t{-2}).Value(int32_t{77}).Value(DBDATE{2024, 2, 29}).Value(DBTIME{1, 2, 3});
  b.Value(DBDATI{2003, 7, 12, 10, 5, 9, 0, 123});
  b.Data("\x03\x00xyz", 5);
  DBresultHandle res = DecodeExact(b.bytes());
  ASSERT_EQ(DBresult_status(*res), 2) << res->message;

  // Numbers are expected low byte first: the year 2024 is 0x07E8 and arrives as E8 07. A BINARY
  // value keeps its 2-byte length in front, so "xyz" takes five bytes.
  struct Case {
    int32_t column;
    std::vector<uint8_t> expected;
  } cases[] = {
      {0, {'h', 'e', 'l', 'l', 'o', 0}},
      {1, {'0'}},  // CHARACTER(1): byte 0 is the character '0'
      {2, {'1'}},  // and byte 1 the character '1'
      {3, {'y'}},
      {4, {0xFE, 0xFF}},
      {5, {77, 0, 0, 0}},
      {6, {0xE8, 0x07, 2, 29}},
      {7, {1, 2, 3}},
      {8, {0xD3, 0x07, 0x07, 0x0C, 0x0A, 0x05, 0x09, 0x00, 0x7B, 0x00, 0x00, 0x00}},
      {9, {3, 0, 'x', 'y', 'z'}},
  };
  for (const Case& c : cases) {
    // The 0xEE filler acts as a guard: the byte right behind the expected ones must still hold it
    // after the copy.
    std::vector<uint8_t> dest(32, 0xEE);
    DBfillbinary(*res, dest.data(), 0, c.column);
    EXPECT_EQ(std::vector<uint8_t>(dest.begin(), dest.begin() + c.expected.size()), c.expected)
        << c.column;
    EXPECT_EQ(dest[c.expected.size()], 0xEE) << "wrote past the value of column " << c.column;
  }
}

// Decoding accepts the type 'q', so the failure comes only from DBfillbinary, which prints its
// message and exits with code 1. EXPECT_EXIT runs the call in a child process, and the test
// program itself goes on.
TEST(FillBinaryDeathTest, AnUnknownTypeEndsTheProcess) {
  ResponseBytes b('2');
  b.Int(1).Int(1).Header("X", 'q', 2).Data("ab", 2);
  DBresultHandle res = DecodeExact(b.bytes());
  uint8_t dest[8];
  EXPECT_EXIT(DBfillbinary(*res, dest, 0, 0), ::testing::ExitedWithCode(1),
              "\\(DBfillbinary\\) Unknown datatype!\n");
}

}  // namespace
