/*
 * Checks the engine's value comparisons: three-way results of -1, 0 or 1, yes/no answers for a
 * comparison code, and LIKE matching. Text, Bytes and Binary turn C++ values into the raw byte
 * images that CmpData and CmpValues read through plain pointers, and CmpAttribTest puts such
 * images into rows to reach CmpAttrib. CmpData and CmpValues share one table of cases, so the two
 * cannot drift apart unnoticed. StrgLike is held against listed cases, against a slow matcher
 * written straight from the definition, and against very long inputs. The last test expects the
 * process to end on an unknown type or code.
 */
#include "engine/store/compare.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/store/catalog.h"
#include "engine/store/row_store.h"

namespace tamrin {
namespace {

// The codes whose answer follows from a three-way result. LIKE has no such result and is tested
// apart.
constexpr Token kOrderCodes[] = {DBTK_LT, DBTK_GT, DBTK_LE, DBTK_GE, DBTK_EQ, DBTK_NE};

// What each ordering code must answer for a three-way result.
int Expected(Token code, int r) {
  switch (code) {
    case DBTK_LT:
      return r < 0;
    case DBTK_GT:
      return r > 0;
    case DBTK_LE:
      return r <= 0;
    case DBTK_GE:
      return r >= 0;
    case DBTK_EQ:
      return r == 0;
    // This branch stands for DBTK_NE, so a code added to kOrderCodes needs a case of its own or it
    // is judged as "not equal".
    default:
      return r != 0;
  }
}

// The ending zero is copied too, since the comparisons get a bare pointer and no length:
// Text("abc") has 4 bytes.
std::vector<uint8_t> Text(const char* s) {
  return {s, s + std::strlen(s) + 1};
}

// Copies the object's own bytes, so T must be trivially copyable. T also sets the width:
// Bytes<int16_t>(-1) gives two bytes, where a plain Bytes(-1) would give the four of an int.
template <typename T>
std::vector<uint8_t> Bytes(const T& v) {
  std::vector<uint8_t> out(sizeof v);
  std::memcpy(out.data(), &v, sizeof v);
  return out;
}

// A binary value is a two-byte count followed by its data, so two data bytes make an image of
// four. The count is an int16_t, which limits the data to 32767 bytes.
std::vector<uint8_t> Binary(const std::vector<uint8_t>& data) {
  auto n = static_cast<int16_t>(data.size());
  std::vector<uint8_t> out = Bytes(n);
  for (uint8_t b : data) out.push_back(b);
  return out;
}

// As a signed char 0xE4 is -28 and sorts before 'a' (97). The sign no longer matters once one text
// has ended: "ab\xE4" still comes after "ab", because what is left over is not blank. Only blanks
// are dropped at the end, so "abc\t" is greater than "abc".
TEST(CmpStrg, SignedBytesAndTrailingBlanks) {
  struct Case {
    const char* a;
    const char* b;
    int r;
  } cases[] = {
      {"abc", "abc   ", 0}, {"abc", "abc", 0},   {"", "   ", 0},      {"", "", 0},
      {"abc", "abcd", -1},  {" abc", "abc", -1}, {"a\tb", "a b", -1}, {"abc\t", "abc", 1},
      {"Abc", "abc", -1},   {"\xE4", "a", -1},   {"ab\xE4", "ab", 1}, {"abc  x", "abc", 1},
      {"a b", "a  b", 1},   {"\x7F", "\x80", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.a + "' vs '" + c.b + "'");
    EXPECT_EQ(CmpStrg(c.a, c.b), c.r);
    // Negating works because the results are exactly -1, 0 and 1, not just any negative or
    // positive number.
    EXPECT_EQ(CmpStrg(c.b, c.a), -c.r);
  }
}

// The cases bracket the limit within which two values are equal: near 1 between 4e-15 and 6e-15,
// near 150 between 4e-14 and 6e-14, near 2e15 between 0.5 and 0.75. It changes at 1e15: a gap of
// 0.125 above that value is ignored, the same gap below it counts.
TEST(CmpDouble, ToleranceGrowsWithMagnitude) {
  struct Case {
    double a;
    double b;
    int r;
  } cases[] = {
      {1.0, 1.0 + 4e-15, 0},   {1.0, 1.0 + 6e-15, -1},    {2e15, 2e15 + 0.5, 0},
      {2e15, 2e15 + 0.75, -1}, {150.0, 150.0 + 4e-14, 0}, {150.0, 150.0 + 6e-14, -1},
      {1e15 + 0.125, 1e15, 0}, {1e15, 1e15 - 0.125, 1},   {-3.0, 3.0, -1},
      {0.0, -0.0, 0},          {2e5, 2e5 + 4e-11, 0},     {2e5, 2e5 + 8e-11, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
    EXPECT_EQ(CmpDouble(c.a, c.b), c.r);
    EXPECT_EQ(CmpDouble(c.b, c.a), -c.r);
  }
}

// Every type through both entry points: CmpData gives the order, and each
// comparison code of CmpValues must agree with it, in both directions.
TEST(CmpValues, EveryTypeAgreesWithCmpData) {
  // The pairs are picked so that a shortcut gives the wrong order. 32767 and -32768 differ by
  // 65535, which a 16-bit subtraction cannot hold. For dates the year decides although month and
  // day are larger. For binary the length decides first, so two 0xFF bytes come before three
  // zeros; at equal length the bytes compare unsigned, unlike text.
  struct Case {
    const char* what;
    Token type;
    std::vector<uint8_t> a;
    std::vector<uint8_t> b;
    int r;
  } cases[] = {
      {"text padded", DBTK_CHARACTER, Text("abc"), Text("abc   "), 0},
      {"text 0xE4", DBTK_CHARACTER, Text("\xE4"), Text("a"), -1},
      {"smallint", DBTK_SMALLINT, Bytes<int16_t>(-1), Bytes<int16_t>(1), -1},
      {"smallint extremes", DBTK_SMALLINT, Bytes<int16_t>(32767), Bytes<int16_t>(-32768), 1},
      {"integer", DBTK_INTEGER, Bytes<int32_t>(-5), Bytes<int32_t>(-5), 0},
      {"integer sign", DBTK_INTEGER, Bytes<int32_t>(-2), Bytes<int32_t>(70000), -1},
      {"float close", DBTK_FLOAT, Bytes(1.0), Bytes(1.0 + 4e-15), 0},
      {"float apart", DBTK_FLOAT, Bytes(1.0), Bytes(1.0 + 6e-15), -1},
      {"date year", DBTK_DATE, Bytes(DBDATE{2003, 12, 31}), Bytes(DBDATE{2004, 1, 1}), -1},
      {"date day", DBTK_DATE, Bytes(DBDATE{2004, 1, 2}), Bytes(DBDATE{2004, 1, 1}), 1},
      {"time", DBTK_TIME, Bytes(DBTIME{10, 59, 59}), Bytes(DBTIME{11, 0, 0}), -1},
      {"time equal", DBTK_TIME, Bytes(DBTIME{23, 1, 2}), Bytes(DBTIME{23, 1, 2}), 0},
      {"timestamp micro", DBTK_TIMESTAMP, Bytes(DBDATI{2003, 7, 12, 10, 5, 9, 0, 124}),
       Bytes(DBDATI{2003, 7, 12, 10, 5, 9, 0, 123}), 1},
      {"timestamp second first", DBTK_TIMESTAMP, Bytes(DBDATI{2003, 7, 12, 10, 5, 8, 0, 999}),
       Bytes(DBDATI{2003, 7, 12, 10, 5, 9, 0, 0}), -1},
      {"binary shorter", DBTK_BINARY, Binary({0xFF, 0xFF}), Binary({0x00, 0x00, 0x00}), -1},
      {"binary bytes", DBTK_BINARY, Binary({0x01, 0xFF}), Binary({0x01, 0x01}), 1},
      {"binary equal", DBTK_BINARY, Binary({0x80, 0x7F}), Binary({0x80, 0x7F}), 0},
      {"binary empty", DBTK_BINARY, Binary({}), Binary({0x00}), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CmpData(c.type, c.a.data(), c.b.data()), c.r);
    EXPECT_EQ(CmpData(c.type, c.b.data(), c.a.data()), -c.r);
    // The answers must be exactly 1 or 0. For a result of -1, LT, LE and NE give 1 and the others
    // 0; with the operands swapped, GT, GE and NE do.
    for (Token code : kOrderCodes) {
      EXPECT_EQ(CmpValues(code, c.type, c.a.data(), c.b.data()), Expected(code, c.r)) << code;
      EXPECT_EQ(CmpValues(code, c.type, c.b.data(), c.a.data()), Expected(code, -c.r)) << code;
    }
  }
}

TEST(CmpValues, UnalignedValuesAreRead) {
  // Values inside requests and rows need not be aligned.
  uint8_t left[16] = {};
  uint8_t right[16] = {};
  // Two different odd offsets keep the operands from sharing an alignment; the eight bytes from
  // offset 3 end at 11, inside the buffer.
  StoreValue(left + 1, 2.5);
  StoreValue(right + 3, 2.5);
  EXPECT_EQ(CmpValues(DBTK_EQ, DBTK_FLOAT, left + 1, right + 3), 1);
  StoreValue(left + 1, int32_t{-7});
  StoreValue(right + 3, int32_t{7});
  EXPECT_EQ(CmpValues(DBTK_LT, DBTK_INTEGER, left + 1, right + 3), 1);
}

TEST(CmpValues, LikeMatchesLeftAgainstRightPattern) {
  EXPECT_EQ(CmpValues(DBTK_LIKE, DBTK_CHARACTER, Text("Meier").data(), Text("%ei%").data()), 1);
  // Without a leading '%' the pattern has to match from the first byte, and 'M' is not 'e'.
  EXPECT_EQ(CmpStringValues(DBTK_LIKE, "Meier", "ei%"), 0);
}

// One row image per value, the attribute at offset 4 as in a real row.
class CmpAttribTest : public testing::Test {
 protected:
  ROWHDR Row(const std::vector<uint8_t>& value) {
    ROWHDR row;
    row.data = std::make_unique<uint8_t[]>(4 + value.size());
    // The filler is the same in every row, so an integer read from offset 0 instead of 4 would
    // always compare as equal and fail the test.
    std::memset(row.data.get(), 0xEE, 4);
    std::memcpy(row.data.get() + 4, value.data(), value.size());
    return row;
  }
  int Cmp(Token type, const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    ATTRIBREC attribute;
    attribute.type = type;
    attribute.offset = 4;
    return CmpAttrib(attribute, Row(a), Row(b));
  }
};

TEST_F(CmpAttribTest, TextIsUnsignedAndBlanksCount) {
  // The one place where 0xE4 sorts after ASCII, unlike CmpData.
  EXPECT_EQ(Cmp(DBTK_CHARACTER, Text("\xE4"), Text("a")), 1);
  EXPECT_EQ(CmpData(DBTK_CHARACTER, Text("\xE4").data(), Text("a").data()), -1);
  // Here the ending zero of "abc" meets a blank and is smaller. Texts that are equal for CmpData
  // can thus differ for CmpAttrib, and rows sorted by one are not necessarily in order for the
  // other.
  EXPECT_EQ(Cmp(DBTK_CHARACTER, Text("abc"), Text("abc ")), -1);
  EXPECT_EQ(Cmp(DBTK_CHARACTER, Text("abc  "), Text("abc  ")), 0);
}

TEST_F(CmpAttribTest, OtherTypesAsCmpData) {
  EXPECT_EQ(Cmp(DBTK_SMALLINT, Bytes<int16_t>(-1), Bytes<int16_t>(1)), -1);
  EXPECT_EQ(Cmp(DBTK_INTEGER, Bytes<int32_t>(9), Bytes<int32_t>(-9)), 1);
  EXPECT_EQ(Cmp(DBTK_FLOAT, Bytes(2e15), Bytes(2e15 + 0.5)), 0);
  EXPECT_EQ(Cmp(DBTK_DATE, Bytes(DBDATE{2003, 12, 31}), Bytes(DBDATE{2004, 1, 1})), -1);
  EXPECT_EQ(Cmp(DBTK_TIME, Bytes(DBTIME{0, 0, 1}), Bytes(DBTIME{0, 0, 0})), 1);
  EXPECT_EQ(Cmp(DBTK_TIMESTAMP, Bytes(DBDATI{2003, 7, 12, 1, 2, 3, 0, 5}),
                Bytes(DBDATI{2003, 7, 12, 1, 2, 3, 0, 6})),
            -1);
  EXPECT_EQ(Cmp(DBTK_BINARY, Binary({0xFF, 0xFF}), Binary({0, 0, 0})), -1);
  EXPECT_EQ(Cmp(DBTK_BINARY, Binary({0xFF}), Binary({0x01})), 1);
}

TEST(StrgLike, Cases) {
  const std::string padded_smith = "Smith" + std::string(30, ' ');  // CHARACTER(35)
  const std::string all_percent(40, '%');
  // In "mississippi" LIKE "%issip%" the part after the first '%' fits "issi" from position 1 and
  // then fails, 'p' against 's'. The '%' has to grow to four bytes, and "issip" is found from
  // position 4.
  struct Case {
    std::string value;
    std::string pattern;
    int match;
  } cases[] = {
      {"", "%", 1},
      {"anything", "%", 1},
      {"", "", 1},
      {"a", "", 0},
      {"", "a", 0},
      {"", "%%", 1},
      {"ab", "%%", 1},
      {"", all_percent, 1},
      {"abc", all_percent, 1},
      {"abc", all_percent + "c" + all_percent, 1},
      {"abc", all_percent + "d" + all_percent, 0},
      {"abcdef", "abc%", 1},
      {"abcdef", "%def", 1},
      {"abc", "%b%", 1},
      {"a_c", "a_c", 1},
      {"abc", "a_c", 0},
      {"aba", "%a", 1},
      {"xay", "%a", 0},
      {"aab", "%ab", 1},
      // Each of these needs a '%' to give back bytes it first took.
      {"aaab", "%aab", 1},
      {"mississippi", "%issip%", 1},
      {"mississippi", "%ssip%", 1},
      {"mississippi", "%issipp", 0},
      {"mississippi", "m%iss%ppi", 1},
      {"abc", "a%%c", 1},
      {"abab", "%ab", 1},
      {"abaab", "%aab%", 1},
      {"abc", "ABC", 0},
      {"a%c", "a%c", 1},
      {"ac", "a%c", 1},
      {"abc", "abc%%", 1},
      {"abc", "ab", 0},
      {"ab", "abc", 0},
      // A stored value's trailing blanks take part in the match.
      {padded_smith, "Smith", 0},
      {padded_smith, "Smith%", 1},
      {padded_smith, "%mith%", 1},
      {padded_smith, "%mith", 0},
      {padded_smith, "%h %", 1},
      {"Meier                              ", "%ei%", 1},
      {"M\x81ller" + std::string(29, ' '), "%ller%", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StrgLike(c.value.c_str(), c.pattern.c_str()), c.match)
        << "'" << c.value << "' LIKE '" << c.pattern << "'";
  }
}

// The reference: the definition itself. Pattern and value are equal when
// their first bytes are, or when a leading '%' stands for some prefix of the
// value, tried one by one. Remembered per position pair so that long runs of
// '%' stay quick.
class ReferenceLike {
 public:
  // Both indexes may stand one past the last byte, hence the + 1 in each dimension; -1 marks a
  // pair not yet worked out. The object keeps references, so pattern and value must outlive it.
  ReferenceLike(const std::string& pattern, const std::string& value)
      : p_(pattern), v_(value), memo_((p_.size() + 1) * (v_.size() + 1), -1) {}
  int Match() { return From(0, 0); }

 private:
  int From(size_t i, size_t j) {
    // The reference stays valid while Compute calls back into From, because memo_ is never resized
    // after construction.
    int8_t& known = memo_[i * (v_.size() + 1) + j];
    if (known < 0) known = static_cast<int8_t>(Compute(i, j));
    return known;
  }
  int Compute(size_t i, size_t j) {
    if (i == p_.size()) return j == v_.size();
    if (p_[i] == '%') {
      // k = j lets '%' stand for nothing and k = v_.size() for the whole rest. For "%a" and "ba",
      // k = 0 fails on 'b' and k = 1 matches with both texts used up.
      for (size_t k = j; k <= v_.size(); ++k)
        if (From(i + 1, k)) return 1;
      return 0;
    }
    return j < v_.size() && p_[i] == v_[j] && From(i + 1, j + 1);
  }
  // Members are initialized in the order they are declared, and the size of memo_ is taken from p_
  // and v_, so memo_ has to stay behind them.
  const std::string& p_;
  const std::string& v_;
  std::vector<int8_t> memo_;
};

TEST(StrgLike, AgreesWithTheDefinitionOnRandomShortTexts) {
  // The fixed seed gives the same texts on each run, so a mismatch can be repeated.
  std::mt19937 rng(20270102);
  auto text = [&](size_t max_length, const char* alphabet, size_t letters) {
    std::string t(rng() % (max_length + 1), ' ');
    for (char& c : t) c = alphabet[rng() % letters];
    return t;
  };
  int mismatches = 0;
  int matches = 0;
  for (int n = 0; n < 60000; ++n) {
    // Two letters make partial matches frequent, which is where a '%' must be extended. The last
    // argument has to equal the length of the alphabet.
    const std::string value = text(12, "ab", 2);
    const std::string pattern = text(9, "ab%", 3);
    const int want = ReferenceLike(pattern, value).Match();
    matches += want;
    // The count goes up only when the answers differ. The first five are printed, and the check
    // after the loop still sees the total.
    if (StrgLike(value.c_str(), pattern.c_str()) != want && ++mismatches <= 5)
      ADD_FAILURE() << "'" << value << "' LIKE '" << pattern << "' should be " << want;
  }
  EXPECT_EQ(mismatches, 0);
  // Both answers occur often, so the comparison says something.
  EXPECT_GT(matches, 5000);
  EXPECT_LT(matches, 55000);
}

TEST(StrgLike, ManyWildcardsNeitherRecurseNorHang) {
  std::string pattern(200000, '%');
  std::string value(100000, 'a');
  EXPECT_EQ(StrgLike(value.c_str(), pattern.c_str()), 1);
  EXPECT_EQ(StrgLike("", pattern.c_str()), 1);
  EXPECT_EQ(StrgLike(value.c_str(), (pattern + "b").c_str()), 0);
  EXPECT_EQ(StrgLike(value.c_str(), (pattern + "a").c_str()), 1);
  // Fifty thousand '%a' pairs need only half of the value's 100000 letters, and the last 'a' must
  // fall on its end. With "%b" added no split can match, which a matcher trying them all would
  // take far too long to find out.
  std::string alternating;
  for (int k = 0; k < 50000; ++k) alternating += "%a";
  EXPECT_EQ(StrgLike(value.c_str(), (alternating + "%b").c_str()), 0);
  EXPECT_EQ(StrgLike(value.c_str(), alternating.c_str()), 1);
}

TEST(CompareDeathTest, UnknownTypeOrCodeEndsTheEngine) {
  uint8_t a[16] = {}, b[16] = {};
  ATTRIBREC attribute;
  attribute.type = 'Z';
  ROWHDR row;
  row.data = std::make_unique<uint8_t[]>(16);
  struct Case {
    // The calls capture a, b, attribute and row by reference, so these must live until the loop
    // below is done.
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {[&] { CmpIntValues('T', 1, 2); }, "\\(CmpIntValues\\) <cmp-func unknown>\n"},
      {[&] { CmpShortValues('U', 1, 2); }, "\\(CmpShortValues\\) <cmp-func unknown>\n"},
      {[&] { CmpDoubleValues(DBTK_LIKE, 1, 2); }, "\\(CmpDoubleValues\\) <cmp-func unknown>\n"},
      {[&] { CmpStringValues('T', "a", "b"); }, "\\(CmpStringValues\\) <cmp-func unknown>\n"},
      {[&] { CmpBinaryValues('M', a, b); }, "\\(CmpBinaryValues\\) <cmp-func unknown>\n"},
      {[&] { CmpDateValues(0, DBDATE{}, DBDATE{}); }, "\\(CmpDateValues\\) <cmp-func unknown>\n"},
      {[&] { CmpTimeValues('V', DBTIME{}, DBTIME{}); }, "\\(CmpTimeValues\\) <cmp-func unknown>\n"},
      {[&] { CmpDatiValues('T', DBDATI{}, DBDATI{}); }, "\\(CmpDatiValues\\) <cmp-func unknown>\n"},
      {[&] { CmpData('7', a, b); }, "\\(CmpData\\) <datatype unknown>\n"},
      {[&] { CmpValues(DBTK_EQ, 0xA7, a, b); }, "\\(CmpValues\\) <datatype unknown>\n"},
      {[&] { CmpAttrib(attribute, row, row); }, "\\(CmpAttrib\\) <datatype unknown>\n"},
  };
  // Each call runs in a child process, so one case ending it does not stop the next. The messages
  // are regular expressions, hence the escaped parentheses.
  for (const Case& c : cases) EXPECT_EXIT(c.call(), testing::ExitedWithCode(1), c.message);
}

}  // namespace
}  // namespace tamrin
