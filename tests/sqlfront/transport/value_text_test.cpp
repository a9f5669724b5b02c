// Texts of values: the FLOAT rule, the BINARY display text, dates and times.
#include "sqlfront/transport/value_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wire/values.h"

namespace {

// The number of decimals shrinks as the magnitude grows, then trailing zeros go, and the point
// with them if nothing follows it. 1e12 - 0.5 gets two decimals, "999999999999.50", and ends as
// "999999999999.5". 1e12 + 0.25 gets one decimal; the 0.25 is an exact tie and goes to the even
// digit, 2.
TEST(FloatText, DecimalsFollowTheMagnitudeAndTrailingZerosGo) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {3.5, "3.5"},
      {100.0, "100"},
      {0.0, "0"},
      {-0.25, "-0.25"},
      {1e13, "10000000000000"},
      {0.1, "0.1"},                       // 14 decimals hide the binary error
      {1.0 / 3.0, "0.33333333333333"},    // below 1: 14 decimals
      {10.0 / 3.0, "3.3333333333333"},    // below 10: 13
      {1000.0 / 3.0, "333.33333333333"},  // below 1000: 11
      {1e12 - 0.5, "999999999999.5"},     // below 10^12: 2 decimals
      {1e12 + 0.25, "1000000000000.2"},   // from 10^12 on: 1 decimal
      {-123456.0, "-123456"},
      {0.999999999999999, "1"},  // rounds up, then loses its zeros
  };
  for (const Case& c : cases) EXPECT_EQ(FloatText(c.value), c.text) << c.value;
}

// Bytes 0x20 to 0x7E pass unchanged, except that '$' is doubled. A single other byte becomes '$'
// and two hex digits, while two or more in a row become one hex run between two marker bytes: 00
// 01 gives 0001 between markers.
TEST(BinaryDisplayText, PrintableBytesPassAndOthersAreWrittenInHex) {
  // The marker stays a separate string because a C++ hex escape takes in all hex digits that
  // follow it; "\xA70001" would be read as one oversized character.
  const std::string run = "\xA7";
  struct Case {
    std::vector<uint8_t> data;
    std::string text;
  } cases[] = {
      {{0x41, 0x24, 0x00, 0x42}, "A$$$00B"},
      {{0x41, 0x00, 0x01, 0x42}, "A" + run + "0001" + run + "B"},
      {{}, ""},
      {{0x7F}, "$7F"},
      {{0x1F, 0x20, 0x7E, 0xFF}, "$1F ~$FF"},
      {{0x0A, 0xC4, 0x9B}, run + "0AC49B" + run},
      {{'$', '$'}, "$$$$"},
      {{0x00, 'x', 0x00, 0x00}, "$00x" + run + "0000" + run},
  };
  for (const Case& c : cases) EXPECT_EQ(BinaryDisplayText(c.data), c.text);
}

TEST(BinaryDisplayText, ALongValueIsNeverCut) {
  // All 5000 bytes form a single run: two markers plus two digits for each byte, 10002 characters.
  std::vector<uint8_t> data(5000, 0x01);
  std::string text = BinaryDisplayText(data);
  EXPECT_EQ(text.size(), 2 + 2 * 5000u);
}

// The type decides how many bytes are produced, so the SMALLINT case names int16_t; a plain
// literal would give the four bytes of an int.
template <typename T>
std::vector<uint8_t> Bytes(const T& v) {
  std::vector<uint8_t> b(sizeof v);
  StoreValue(b.data(), v);
  return b;
}

// A BINARY value starts with a two-byte length, low byte first: {2, 0, 'h', 'i'} is "hi", while
// {9, 0, 'h', 'i'} claims more than is there. Such values, and types that are not known, give the
// fallback text.
TEST(ValueText, FormatsByType) {
  struct Case {
    Token type;
    std::vector<uint8_t> value;
    const char* text;
  } cases[] = {
      {DBTK_SMALLINT, Bytes<int16_t>(-32768), "-32768"},
      {DBTK_INTEGER, Bytes<int32_t>(2147483647), "2147483647"},
      {DBTK_FLOAT, Bytes(2.25), "2.25"},
      {DBTK_DATE, Bytes(DBDATE{33, 2, 3}), "0033-02-03"},
      {DBTK_TIME, Bytes(DBTIME{23, 0, 7}), "23:00:07"},
      {DBTK_TIMESTAMP, Bytes(DBDATI{2003, 7, 12, 10, 5, 9, 0, 123}), "2003-07-12-10.05.09.000123"},
      {DBTK_BINARY, {2, 0, 'h', 'i'}, "hi"},
      {DBTK_BINARY, {9, 0, 'h', 'i'}, "<datatype unknown>"},  // length past the value
      {DBTK_INTEGER, {1, 2}, "<datatype unknown>"},           // too short for its type
      {'x', {1, 2, 3, 4}, "<datatype unknown>"},
  };
  for (const Case& c : cases) EXPECT_EQ(ValueText(c.type, c.value), c.text) << c.text;
}

}  // namespace
