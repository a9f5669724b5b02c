// Decoding engine responses into result objects, from crafted bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "sqlfront/transport/result.h"
#include "tests/sqlfront/transport/response_bytes.h"
#include "wire/tokens.h"
#include "wire/values.h"

namespace {

using transport_test::DecodeExact;
using transport_test::ResponseBytes;

// The message tells what the decoder was reading when the bytes ran out: kIntEnd for counts and
// header sizes, kNameEnd for column names and also for row values whose length or bytes are
// missing. kMissing stands in when an error answer carries no readable text.
constexpr const char* kIntEnd = "Syntax error: <integer value> expected (unexpected end of query)";
constexpr const char* kNameEnd = "Syntax error: <name> expected (unexpected end of query)";
constexpr const char* kMissing = "(DBreset) Result error message missing\n";

// The first byte picks the status: '2' gives 2, '4' gives 3 and '0' gives 4, while the other bytes
// tried here, and an empty answer, give 1. A '2' or '3' whose numbers are cut off turns into
// status 4. After '3' the number becomes the tuple count, so '3' with 7 reports 7.
TEST(DecodeStatus, EachStatusByteGivesItsResultStatus) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int32_t status;
    std::string message;
    int32_t ntuples;
  } cases[] = {
      {"done", ResponseBytes('1').bytes(), 1, "", 0},
      {"count 7", ResponseBytes('3').Int(7).bytes(), 1, "", 7},
      {"deferred BEGIN", ResponseBytes('-').bytes(), 1, "", 0},
      {"disconnected", ResponseBytes('\\').bytes(), 1, "", 0},
      {"unknown status", ResponseBytes('Z').Int(5).bytes(), 1, "", 0},
      {"nothing at all", {}, 1, "", 0},
      {"error", ResponseBytes('0').Byte('b').Text("(SELECT) bad").bytes(), 4, "(SELECT) bad", 0},
      {"error without token", ResponseBytes('0').bytes(), 4, kMissing, 0},
      {"error, other token", ResponseBytes('0').Byte('a').Text("x").bytes(), 4, kMissing, 0},
      {"error, text cut", ResponseBytes('0').Byte('b').Short(10).Raw("abc", 3).bytes(), 4, kMissing,
       0},
      {"row set, R = 0", ResponseBytes('2').Int(3).Int(0).bytes(), 2, "", 0},
      {"cut row set, R = 0", ResponseBytes('4').Int(1).Int(0).bytes(), 3, "", 0},
      {"row set, R < 0", ResponseBytes('2').Int(2).Int(-4).bytes(), 2, "", 0},
      {"count cut", ResponseBytes('3').Short(7).bytes(), 4, kIntEnd, 0},
      {"row set without counts", ResponseBytes('2').bytes(), 4, kIntEnd, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DBresultHandle res = DecodeExact(c.bytes);
    ASSERT_TRUE(res);
    EXPECT_EQ(DBresult_status(*res), c.status);
    // The stored message is compared directly, because DBresult_message would add a line feed to
    // it.
    EXPECT_EQ(res->message, c.message);
    EXPECT_EQ(DBresult_ntuples(*res), c.ntuples);
    // Without rows the columns are dropped as well: the answer with 3 columns and 0 rows reports 0
    // fields. A negative row count is treated like 0.
    if (c.status == 2 || c.status == 3) {
      EXPECT_EQ(DBresult_nfields(*res), 0);
    }
    // Freeing must also leave the caller's handle empty.
    DBresult_free(res);
    EXPECT_FALSE(res);
  }
}

// A row set with a column of every type and two rows.
class RowSetTest : public ::testing::Test {
 protected:
  // The status byte is all that differs between the complete ('2') and the cut ('4') row set, so
  // both are built from one body. The two counts announce 8 columns and 2 rows, which means eight
  // headers and then sixteen values, row by row.
  static ResponseBytes Build(uint8_t status) {
    ResponseBytes b(status);
    b.Int(8).Int(2);
    // Sizes are those of the stored form: 11 leaves room for ten characters and the NUL, and the
    // 12 of the BINARY column for its 2-byte length and ten bytes.
    b.Header("NAME", DBTK_CHARACTER, 11)
        .Header("S", DBTK_SMALLINT, 2)
        .Header("I", DBTK_INTEGER, 4)
        .Header("F", DBTK_FLOAT, 8)
        .Header("D", DBTK_DATE, 4)
        .Header("T", DBTK_TIME, 3)
        .Header("TS", DBTK_TIMESTAMP, 12)
        .Header("B", DBTK_BINARY, 12);
    // A BINARY value begins with its own length, low byte first: {3, 0} announces the three bytes
    // 'A', '$' and 0, and {0, 0} is an empty value.
    const uint8_t bin0[] = {3, 0, 'A', '$', 0};
    const uint8_t bin1[] = {0, 0};
    AddRow(b, "Meier", -2, 30000, 3.5, DBDATE{2003, 7, 12}, DBTIME{10, 5, 9},
           DBDATI{2003, 7, 12, 10, 5, 9, 0, 123}, bin0, sizeof bin0);
    // The second row holds the edge values: an empty text, a double that must be shown without an
    // exponent, a midnight time and a fraction that fills all six digits.
    AddRow(b, "", 7, -1, 1e13, DBDATE{1800, 1, 1}, DBTIME{0, 0, 0},
           DBDATI{1999, 12, 31, 23, 59, 59, 0, 999999}, bin1, sizeof bin1);
    return b;
  }
  // The values must be added in the order of the headers in Build, since the decoder assigns them
  // to columns by position.
  static void AddRow(ResponseBytes& b, const std::string& name, int16_t s, int32_t i, double f,
                     DBDATE d, DBTIME t, DBDATI ts, const uint8_t* bin, size_t bin_n) {
    b.Text(name).Value(s).Value(i).Value(f).Value(d).Value(t).Value(ts);
    b.Data(bin, bin_n);
  }
};

TEST_F(RowSetTest, ColumnsAndValuesOfEveryType) {
  DBresultHandle res = DecodeExact(Build('2').bytes());
  ASSERT_EQ(DBresult_status(*res), 2) << res->message;
  ASSERT_EQ(DBresult_ntuples(*res), 2);
  ASSERT_EQ(DBresult_nfields(*res), 8);
  const char* names[] = {"NAME", "S", "I", "F", "D", "T", "TS", "B"};
  // DBresult_ftype returns a class number and not the type token. DATE is class 6 and TIME class
  // 5, so the numbers do not rise with the columns.
  const int32_t classes[] = {0, 2, 3, 4, 6, 5, 7, 1};
  for (int32_t c = 0; c < 8; ++c) {
    EXPECT_STREQ(DBresult_fname(*res, c), names[c]);
    EXPECT_EQ(DBresult_ftype(*res, c), classes[c]);
  }
  // In the text of a BINARY value '$' is doubled and the zero byte becomes "$00", which turns 'A',
  // '$', 0 into "A$$$00". The timestamp fraction is padded to six digits, so 123 appears as
  // 000123.
  const char* row0[] = {
      "Meier", "-2", "30000", "3.5", "2003-07-12", "10:05:09", "2003-07-12-10.05.09.000123",
      "A$$$00"};
  const char* row1[] = {
      "", "7", "-1", "10000000000000", "1800-01-01", "00:00:00", "1999-12-31-23.59.59.999999", ""};
  for (int32_t c = 0; c < 8; ++c) {
    EXPECT_STREQ(DBresult_getvalue(*res, 0, c), row0[c]) << c;
    EXPECT_STREQ(DBresult_getvalue(*res, 1, c), row1[c]) << c;
  }
  // Texts stay where they were handed out.
  const char* first = DBresult_getvalue(*res, 0, 3);
  EXPECT_EQ(DBresult_getvalue(*res, 0, 3), first);
  // Cell (0, 2) was already handed out as the text "30000"; its binary form must still be there
  // afterwards.
  EXPECT_EQ(LoadInt32(DBresult_getbinary(*res, 0, 2)), 30000);
}

// Here the sender itself marks the row set as cut and no announced bytes are missing, so both rows
// are kept and readable, with status 3 instead of 4.
TEST_F(RowSetTest, ACutRowSetKeepsItsRows) {
  DBresultHandle res = DecodeExact(Build('4').bytes());
  EXPECT_EQ(DBresult_status(*res), 3);
  EXPECT_EQ(DBresult_ntuples(*res), 2);
  EXPECT_STREQ(DBresult_getvalue(*res, 1, 0), "");
}

TEST_F(RowSetTest, EveryTruncationIsAnUndecodableResponse) {
  const std::vector<uint8_t> full = Build('2').bytes();
  // The loop starts at 1 because an empty answer counts as done with status 1, and it stops before
  // the full size, which decodes with status 2.
  for (size_t n = 1; n < full.size(); ++n) {
    DBresultHandle res = DecodeExact(full.data(), n);
    ASSERT_EQ(DBresult_status(*res), 4) << "cut at " << n;
    // The wording depends on what was being read at the cut, so the test asks only that there is a
    // message.
    EXPECT_NE(res->message, "") << "cut at " << n;
    // Whatever was decoded can be read safely.
    for (int32_t r = 0; r < DBresult_ntuples(*res); ++r)
      for (int32_t c = 0; c < DBresult_nfields(*res); ++c) DBresult_getvalue(*res, r, c);
  }
}

// Rows 0 to 1 and columns 0 to 7 exist, so 2 and 8 are the first indices past the end. The text
// accessors answer with an empty string instead of null, DBresult_ftype with -1 and
// DBresult_getbinary with null.
TEST_F(RowSetTest, IndicesOutsideTheCountsReadNothing) {
  DBresultHandle res = DecodeExact(Build('2').bytes());
  EXPECT_STREQ(DBresult_getvalue(*res, 2, 0), "");
  EXPECT_STREQ(DBresult_getvalue(*res, 0, 8), "");
  EXPECT_STREQ(DBresult_fname(*res, -1), "");
  EXPECT_EQ(DBresult_ftype(*res, 8), -1);
  EXPECT_EQ(DBresult_getbinary(*res, -1, 0), nullptr);
  // Row 5 does not exist although column 2 does; the unchanged 99 shows that nothing was written.
  int32_t untouched = 99;
  DBfillbinary(*res, &untouched, 5, 2);
  EXPECT_EQ(untouched, 99);
}

TEST(DecodeLarge, AResponseOverTenThousandBytesDecodesWhole) {
  ResponseBytes b('2');
  b.Int(2).Int(400).Header("K", DBTK_INTEGER, 4).Header("V", DBTK_CHARACTER, 61);
  // Each row holds 4 bytes of integer and 61 bytes of text, so the 400 rows carry 26000 bytes of
  // values alone.
  for (int32_t i = 0; i < 400; ++i)
    b.Value(i).Text(std::string(60, static_cast<char>('a' + i % 26)));
  ASSERT_GT(b.bytes().size(), 20000u);
  DBresultHandle res = DecodeExact(b.bytes());
  ASSERT_EQ(DBresult_status(*res), 2) << res->message;
  ASSERT_EQ(DBresult_ntuples(*res), 400);
  // The last row is checked because an error in any earlier length would shift it. 399 % 26 is 9,
  // so its text is made of the letter 'j'.
  EXPECT_STREQ(DBresult_getvalue(*res, 399, 0), "399");
  EXPECT_EQ(std::string(DBresult_getvalue(*res, 399, 1)), std::string(60, 'a' + 399 % 26));
}

TEST(DecodeMalformed, LengthsAndValuesThatDoNotFitAreSyntaxErrors) {
  // Gives an answer with one column and one row that is correct up to the first value, so that
  // only the bytes a case adds can cause its error.
  auto header = [](uint8_t type, int32_t size) {
    ResponseBytes b('2');
    b.Int(1).Int(1).Header("C", type, size);
    return b;
  };
  // Short and Raw let a case claim more bytes than it sends, which fails on the length. The cases
  // built with Data get past that and fail on the content for their type: an INTEGER of 2 bytes
  // where 4 are needed, or a BINARY value that announces 5 bytes with 2 behind it.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string message;
  } cases[] = {
      {"name length past the end",
       ResponseBytes('2').Int(1).Int(1).Short(0x7FFF).Raw("ab", 2).bytes(), kNameEnd},
      {"negative name length", ResponseBytes('2').Int(1).Int(1).Short(-1).bytes(), kNameEnd},
      {"name without NUL", ResponseBytes('2').Int(1).Int(1).Short(2).Raw("ab", 2).bytes(),
       kNameEnd},
      {"header size missing", ResponseBytes('2').Int(1).Int(1).Text("C").Byte('2').bytes(),
       kIntEnd},
      {"value length past the end", header(DBTK_INTEGER, 4).Short(4).Raw("ab", 2).bytes(),
       kNameEnd},
      {"negative value length", header(DBTK_INTEGER, 4).Short(-3).Raw("abcd", 4).bytes(), kNameEnd},
      {"value missing", header(DBTK_INTEGER, 4).bytes(), kNameEnd},
      {"CHARACTER without NUL", header(DBTK_CHARACTER, 4).Data("abc", 3).bytes(),
       "Syntax error: <string value> expected (text without its end)"},
      {"BINARY length beyond its value", header(DBTK_BINARY, 12).Data("\x05\x00xy", 4).bytes(),
       "Syntax error: BINARY value expected (its length runs past the value)"},
      {"BINARY of one byte", header(DBTK_BINARY, 12).Data("\x01", 1).bytes(),
       "Syntax error: BINARY value expected (its length runs past the value)"},
      {"INTEGER too short", header(DBTK_INTEGER, 4).Data("ab", 2).bytes(),
       "Syntax error: INTEGER value expected (2 of 4 bytes)"},
      {"TIMESTAMP too short", header(DBTK_TIMESTAMP, 12).Data("abcd", 4).bytes(),
       "Syntax error: TIMESTAMP value expected (4 of 12 bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DBresultHandle res = DecodeExact(c.bytes);
    EXPECT_EQ(DBresult_status(*res), 4);
    EXPECT_EQ(res->message, c.message);
    // The answer promised one row, but a row whose value cannot be read is not counted.
    EXPECT_EQ(DBresult_ntuples(*res), 0);
  }
}

TEST(DecodeMalformed, HugeCountsStopAtTheEndOfTheBytes) {
  ResponseBytes b('2');
  // Both counts are the largest int32 while a single header follows. Decoding must end at the
  // missing name of the second column, hence kNameEnd; storage reserved from these counts up front
  // would be enormous.
  b.Int(0x7FFFFFFF).Int(0x7FFFFFFF).Header("A", DBTK_INTEGER, 4);
  DBresultHandle res = DecodeExact(b.bytes());
  EXPECT_EQ(DBresult_status(*res), 4);
  EXPECT_EQ(res->message, kNameEnd);

  // Headers but no columns: nothing to fill, whatever the row count says.
  DBresultHandle empty = DecodeExact(ResponseBytes('2').Int(-1).Int(5).bytes());
  EXPECT_EQ(DBresult_status(*empty), 2);
  EXPECT_EQ(DBresult_ntuples(*empty), 0);
}

TEST(DecodeValues, AnUnknownTypeIsKeptAndShownAsUnknown) {
  ResponseBytes b('2');
  b.Int(1).Int(1).Header("X", 'q', 3).Data("xyz", 3);
  DBresultHandle res = DecodeExact(b.bytes());
  ASSERT_EQ(DBresult_status(*res), 2);
  // The same -1 is returned for a column index out of range, so the number alone does not tell the
  // two apart.
  EXPECT_EQ(DBresult_ftype(*res, 0), -1);
  EXPECT_STREQ(DBresult_getvalue(*res, 0, 0), "<datatype unknown>");
}

// The decoded values stay in the result's copy of the answer instead of
// being copied one by one into the result set's store: the result set must
// hold what filling each value with RESDATA_Fill_Binary gave, cell for cell
// (a text up to its first NUL, a BINARY value by its own length), whatever
// becomes of the bytes the answer was decoded from, and an answer cut short
// keeps what it held before the cut as such filling would.
TEST(DecodeValues, ValuesReadInPlaceEqualValuesFilledOneByOne) {
  // For CHARACTER the size counts the NUL: 36 is just enough for the 35 letters of the widest text
  // below.
  struct Column {
    uint8_t type;
    int32_t size;
  };
  struct Case {
    const char* what;
    std::vector<Column> columns;
    std::vector<std::vector<std::string>> rows;  // each value's bytes as sent
  };
  const std::string wide(35, 'W');
  // Bytes above 0x7F are plain data and must come through unchanged.
  const std::string umlauts = "M\x81ller \x94\x9a\x84";
  std::vector<std::vector<std::string>> many;
  // Every third row carries the widest text and the others an empty one, so the second column's
  // values switch between 36 bytes and 1 and a wrong step from value to value cannot stay hidden.
  for (int i = 0; i < 2000; ++i)
    many.push_back(
        {std::to_string(i) + std::string(1, '\0'), i % 3 ? std::string(1, '\0') : wide + '\0'});
  // Values with zero bytes inside are built with an explicit length, since a plain literal would
  // end at the first zero. The BINARY literal is split because a hex escape would take the letters
  // A and B as further digits.
  const Case cases[] = {
      {"no rows", {{DBTK_CHARACTER, 36}}, {}},
      {"one row", {{DBTK_CHARACTER, 36}}, {{"Meier" + std::string(1, '\0')}}},
      {"empty and widest texts, umlauts",
       {{DBTK_CHARACTER, 36}, {DBTK_CHARACTER, 36}, {DBTK_CHARACTER, 36}},
       {{std::string(1, '\0'), wide + '\0', umlauts + '\0'},
        {umlauts + '\0', std::string(1, '\0'), wide + '\0'}}},
      {"bytes after a text's NUL",
       {{DBTK_CHARACTER, 36}},
       {{std::string("abc\0junk", 8)}, {std::string("\0\0\0", 3)}}},
      {"BINARY values shorter than sent, fixed types",
       {{DBTK_BINARY, 12}, {DBTK_INTEGER, 4}, {DBTK_SMALLINT, 2}},
       {{std::string("\x02\x00"
                     "AB\xff\xff",
                     6),
         std::string("\x01\x02\x03\x04", 4), std::string("\x07\x00", 2)},
        {std::string("\x00\x00", 2), std::string(4, '\0'), std::string("\xff\xff", 2)}}},
      {"many rows", {{DBTK_CHARACTER, 9}, {DBTK_CHARACTER, 36}}, many},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t columns = static_cast<int32_t>(c.columns.size());
    ResponseBytes b('2');
    b.Int(columns).Int(static_cast<int32_t>(c.rows.size()));
    // This set is filled through RESDATA_Fill_Binary and serves as the reference; it gets the same
    // headers in the same order as the response.
    RESDATA expected;
    RESDATA_Init(expected);
    for (int32_t k = 0; k < columns; ++k) {
      const std::string name = "C" + std::to_string(k);
      b.Header(name, c.columns[static_cast<size_t>(k)].type,
               c.columns[static_cast<size_t>(k)].size);
      RESDATA_Header_Data(expected, name.c_str(), c.columns[static_cast<size_t>(k)].type,
                          c.columns[static_cast<size_t>(k)].size);
    }
    // The size before the first value is the smallest cut that still leaves the counts and all
    // headers whole.
    const size_t body = b.bytes().size();
    std::vector<size_t> ends;  // where each value ends in the response
    for (const auto& row : c.rows)
      for (const std::string& value : row) {
        b.Data(value.data(), value.size());
        ends.push_back(b.bytes().size());
      }
    std::vector<uint8_t> bytes = b.bytes();
    // Cut anywhere in the first rows: what was read before the cut is kept
    // as filling value by value keeps it, the row broken off in included.
    for (size_t cut = body; cut < bytes.size() && cut < body + 400; ++cut) {
      RESDATA part;
      RESDATA_Init(part);
      for (int32_t k = 0; k < columns; ++k)
        RESDATA_Header_Data(part, "C", c.columns[static_cast<size_t>(k)].type,
                            c.columns[static_cast<size_t>(k)].size);
      // Counts the values in the order they were sent, across rows. A value belongs to the
      // reference when it ends at or before the cut; a cut one byte earlier leaves it out.
      size_t v = 0;
      for (const auto& row : c.rows)
        for (const std::string& value : row)
          if (ends[v++] <= cut)
            RESDATA_Fill_Binary(part, value.data(), static_cast<int32_t>(value.size()));
      DBresultHandle cut_res = DecodeExact(bytes.data(), cut);
      ASSERT_EQ(DBresult_status(*cut_res), 4) << "cut at " << cut;
      const RESDATA& got = cut_res->data;
      ASSERT_EQ(got.row_count, part.row_count) << "cut at " << cut;
      ASSERT_EQ(got.fill_position, part.fill_position) << "cut at " << cut;
      ASSERT_EQ(got.started_rows, part.started_rows) << "cut at " << cut;
      // Going up to started_rows takes in the row that the cut broke off, where the cells behind
      // the cut have no value yet.
      for (int32_t r = 0; r < part.started_rows; ++r)
        for (int32_t k = 0; k < columns; ++k) {
          const RESDATA_Cell want = RESDATA_CellAt(part, r, k);
          const RESDATA_Cell have = RESDATA_CellAt(got, r, k);
          ASSERT_EQ(have.length, want.length) << "cut at " << cut;
          // Both sides must agree on a missing value first, because memcmp may not be given a null
          // pointer.
          ASSERT_EQ(have.bytes == nullptr, want.bytes == nullptr) << "cut at " << cut;
          if (want.bytes) {
            ASSERT_EQ(std::memcmp(have.bytes, want.bytes, static_cast<size_t>(want.length)), 0);
          }
        }
      RESDATA_Free(part);
    }
    for (const auto& row : c.rows)
      for (const std::string& value : row)
        RESDATA_Fill_Binary(expected, value.data(), static_cast<int32_t>(value.size()));
    // The test decodes from its own vector here, so that it can destroy the source before looking
    // at the result.
    DBresultHandle res = DBdecode_response(bytes);
    std::fill(bytes.begin(), bytes.end(), 0xEE);  // the result must not read them
    // clear() alone keeps the memory; shrink_to_fit asks for its release, so that a late read
    // would meet overwritten or freed bytes.
    bytes.clear();
    bytes.shrink_to_fit();
    ASSERT_EQ(DBresult_status(*res), 2) << res->message;
    const RESDATA& got = res->data;
    EXPECT_EQ(got.row_count, expected.row_count);
    EXPECT_EQ(got.fill_position, expected.fill_position);
    EXPECT_EQ(got.binary, expected.binary);
    // The reference still has its headers, so its column count cannot be compared here. It is
    // freed at once because continue skips the call at the end of the loop.
    if (c.rows.empty()) {
      EXPECT_EQ(got.column_count, 0);  // no rows: no columns either
      RESDATA_Free(expected);
      continue;
    }
    ASSERT_EQ(got.column_count, expected.column_count);
    for (int32_t r = 0; r < expected.row_count; ++r)
      for (int32_t k = 0; k < columns; ++k) {
        const RESDATA_Cell want = RESDATA_CellAt(expected, r, k);
        const RESDATA_Cell have = RESDATA_CellAt(got, r, k);
        // The lengths have to match before the bytes are compared, since memcmp reads want.length
        // bytes from both cells. For "abc" followed by a NUL and more bytes, the reference decides
        // where the cell ends.
        ASSERT_EQ(have.length, want.length) << r << "," << k;
        ASSERT_EQ(std::memcmp(have.bytes, want.bytes, static_cast<size_t>(want.length)), 0)
            << r << "," << k;
      }
    RESDATA_Free(expected);
  }
}

}  // namespace
