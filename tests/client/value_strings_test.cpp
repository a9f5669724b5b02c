/*
 * Checks how values become texts for statements and for display, and how the pool behind many of
 * the returned C strings is managed. Pooled texts live until Free_ValueStrings runs while no hold
 * is active, so the hold count and the pool are state shared between calls. The fixture resets
 * that state around its tests. Null dates, times and numbers mostly turn into empty texts, while
 * invalid sizes, logical values and unmatched releases end the process and are tested by exit code
 * and message.
 */
#include "client/value_strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "client_test_support.h"

namespace {

// Resetting before and after a test empties the pool and clears the holds, so pool sizes and hold
// counts can be compared with fixed numbers.
class ValueStrings : public ::testing::Test {
 protected:
  void SetUp() override { ResetClientState(); }
  void TearDown() override { ResetClientState(); }
  test_support::CapturedErrors messages_;
};

// Quotes of both kinds and backslashes each gain one backslash; the byte 0x81 passes through
// unchanged.
TEST_F(ValueStrings, EscapesQuotesAndBackslashes) {
  struct Case {
    const char* text;
    const char* escaped;
  } cases[] = {
      {"O'Neil", "O\\'Neil"},   {"say \"hi\"", "say \\\"hi\\\""},       {"back\\", "back\\\\"},
      {"\\'\"", "\\\\\\'\\\""}, {"M\x81ller & Co.", "M\x81ller & Co."}, {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(Make_ValueString(c.text, static_cast<int>(std::strlen(c.text))), c.escaped)
        << c.text;
  EXPECT_EQ(messages_.Take(), "");
}

TEST_F(ValueStrings, FieldValueStringOfBlanksIsEmptyAndNotPooled) {
  const size_t before = TheValueStringPool().pooled.size();
  EXPECT_STREQ(Make_FieldValueString("     ", 25), "");
  EXPECT_STREQ(Make_FieldValueString("", 25), "");
  EXPECT_EQ(TheValueStringPool().pooled.size(), before);
  // The width 25 is an upper bound, since six characters are accepted. The trailing blank survives
  // because the text is not blank throughout.
  EXPECT_STREQ(Make_FieldValueString("d'Arc ", 25), "d\\'Arc ");
  EXPECT_EQ(TheValueStringPool().pooled.size(), before + 1);
}

// The size is a limit on the text length: four characters against a size of 3 are refused, not
// cut.
TEST(ValueStringsDeath, InvalidSizesEndTheProcess) {
  EXPECT_EXIT(Make_ValueString("abc", -1), ::testing::ExitedWithCode(1),
              "\\(Make_ValueString\\) Error: Stringsize '-1' of type is invalid \\('abc'\\)\n");
  EXPECT_EXIT(Make_ValueString("abcd", 3), ::testing::ExitedWithCode(1),
              "\\(Make_ValueString\\) Error: Size of string 'abcd' is invalid \\(3 characters "
              "expected\\)\n");
}

TEST_F(ValueStrings, ShowMembersTrimAsTheirRulesSay) {
  // A row pairs a function returning a C string with its std::string twin; both must give the same
  // text. Numbers lose trailing zeros only after a decimal point or comma, so "7.000" becomes "7"
  // but "1000" stays. Digits lose a leading zero only while another digit follows, so "00 12"
  // keeps one zero before the blank.
  struct Case {
    const char* (*show)(const char*);
    std::string (*copy)(const char*);
    const char* text;
    const char* shown;
  } cases[] = {
      {Show_String, Show_StringCopy, "Meier   ", "Meier"},
      {Show_String, Show_StringCopy, " a b ", " a b"},
      {Show_String, Show_StringCopy, "    ", ""},
      {Show_Number, Show_NumberCopy, "12.500   ", "12.5"},
      {Show_Number, Show_NumberCopy, "7.000", "7"},
      {Show_Number, Show_NumberCopy, "1000", "1000"},
      {Show_Number, Show_NumberCopy, "3,50", "3,5"},
      {Show_Number, Show_NumberCopy, "0.000", "0"},
      {Show_Digits, Show_DigitsCopy, "007 ", "7"},
      {Show_Digits, Show_DigitsCopy, "000", "0"},
      {Show_Digits, Show_DigitsCopy, "00 12", "0 12"},
      {Show_Digits, Show_DigitsCopy, "0", "0"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.show(c.text), c.shown) << '"' << c.text << '"';
    // Taken after the first function has run, so that a change can come only from the copying
    // twin.
    const size_t pooled = TheValueStringPool().pooled.size();
    EXPECT_EQ(c.copy(c.text), c.shown) << '"' << c.text << '"';
    EXPECT_EQ(TheValueStringPool().pooled.size(), pooled) << "plain copies stay out of the pool";
  }
}

// The dash is chosen after trimming: three blanks shrink to nothing and become "-".
TEST_F(ValueStrings, DashVariantsReplaceOnlyEmptyResults) {
  EXPECT_STREQ(Show_StringDash("   "), "-");
  EXPECT_STREQ(Show_StringDash("x  "), "x");
  EXPECT_STREQ(Show_NumberDash(""), "-");
  EXPECT_STREQ(Show_NumberDash("2.50"), "2.5");
  EXPECT_STREQ(Show_DigitsDash(""), "-");
  EXPECT_STREQ(Show_DigitsDash("0042"), "42");
}

TEST_F(ValueStrings, LimitWarningIsPrintedOnceAndLateTextsSurviveFree) {
  // Fills the pool exactly to its limit of 10000, which must not warn yet; the next text is the
  // first one over.
  for (int i = 0; i < kValueStringLimit; ++i) Keep_ValueString("x");
  EXPECT_EQ(messages_.Take(), "");
  const char* late = Keep_ValueString("first beyond the limit");
  EXPECT_EQ(messages_.Take(),
            "(Make_ValueString) Warning: Limit for temporary strings reached - memory is wasted "
            "(limit = 10000)\n");
  Keep_ValueString("second beyond the limit");
  EXPECT_EQ(messages_.Take(), "");

  Free_ValueStrings();
  EXPECT_TRUE(TheValueStringPool().pooled.empty());
  // A text beyond the limit is still returned but never enters the pool, so freeing the pool does
  // not reach it.
  EXPECT_STREQ(late, "first beyond the limit");
  // Once per process: filling the pool again stays silent.
  for (int i = 0; i <= kValueStringLimit; ++i) Keep_ValueString("y");
  // The loop made 10001 calls, one over the limit, so the condition for the warning was met again.
  EXPECT_EQ(messages_.Take(), "");
}

// The holds count 1, 2, then 1 after the first release and 0 after the second. Both earlier frees
// find a hold and do nothing; the last one empties the pool.
TEST_F(ValueStrings, HoldKeepsThePoolUntilTheLastRelease) {
  ASSERT_EQ(Hold_ValueStrings(), 1);
  const char* outer = Keep_ValueString("outer");
  Hold_ValueStrings();
  Keep_ValueString("inner");
  Free_ValueStrings();
  Release_ValueStrings();
  Free_ValueStrings();  // still held once
  EXPECT_EQ(TheValueStringPool().pooled.size(), 2u);
  EXPECT_STREQ(outer, "outer");
  Release_ValueStrings();
  EXPECT_EQ(TheValueStringPool().pooled.size(), 2u) << "release alone frees nothing";
  Free_ValueStrings();
  EXPECT_TRUE(TheValueStringPool().pooled.empty());
}

TEST(ValueStringsDeath, UnmatchedReleaseEndsTheProcess) {
  // Brings the hold count to zero, so the release below has nothing to match.
  ResetClientState();
  EXPECT_EXIT(Release_ValueStrings(), ::testing::ExitedWithCode(1),
              "\\(Release_ValueStrings\\) Error: No corresponding Hold_ValueStrings!\n");
}

// Both the numbers 0 and 1 and the characters '0' and '1' are accepted.
TEST_F(ValueStrings, LogicalValues) {
  EXPECT_STREQ(Make_LogicalString(0), "Nein");
  EXPECT_STREQ(Make_LogicalString('0'), "Nein");
  EXPECT_STREQ(Make_LogicalString(1), "Ja");
  EXPECT_STREQ(Make_LogicalString('1'), "Ja");
}

TEST(ValueStringsDeath, InvalidLogicalValueEndsTheProcess) {
  EXPECT_EXIT(Make_LogicalString('x'), ::testing::ExitedWithCode(1),
              "\\(Make_LogicalString\\) Error: Invalid logical value 'x'!\n");
}

// The same date appears in three forms: year first, day first with leading zeros, and day first
// without them. Microseconds are padded to six digits, 42 becoming 000042.
TEST_F(ValueStrings, DatesTimesAndTimestamps) {
  const DBDATE date{2003, 7, 12};
  const DBTIME time{8, 5, 9};
  const DBDATI dati{2003, 7, 12, 8, 5, 9, 0, 42};
  EXPECT_STREQ(Make_DatiString(dati), "2003-07-12-08.05.09.000042");
  EXPECT_STREQ(Make_DateString(date), "2003-07-12");
  EXPECT_STREQ(Make_TimeString(time), "08:05:09");
  EXPECT_STREQ(Make_DatiValueString(dati), "2003-07-12-08.05.09.000042");
  EXPECT_STREQ(Make_DateValueString(date), "12.07.2003");
  EXPECT_STREQ(Make_TimeValueString(time), "08:05:09");
  EXPECT_STREQ(Show_Date(date), "12.7.2003");
  EXPECT_STREQ(Show_Dati(dati), "12.7.2003 08:05:09 (000042)");

  // Null values: the plain members show them, the value members give "".
  EXPECT_STREQ(Make_DateString(kNullDate), "1800-01-01");
  // The null time is one second past midnight, not midnight itself.
  EXPECT_STREQ(Make_TimeString(kNullTime), "00:00:01");
  EXPECT_STREQ(Make_DatiString(kNullDati), "1800-01-01-00.00.00.000000");
  EXPECT_STREQ(Make_DateValueString(kNullDate), "");
  EXPECT_STREQ(Make_TimeValueString(kNullTime), "");
  EXPECT_STREQ(Make_DatiValueString(kNullDati), "");
  EXPECT_STREQ(Show_Date(kNullDate), "");
  EXPECT_STREQ(Show_Dati(kNullDati), "");
  // One microsecond makes a timestamp a value.
  EXPECT_STREQ(Make_DatiValueString({1800, 1, 1, 0, 0, 0, 0, 1}), "1800-01-01-00.00.00.000001");
}

TEST_F(ValueStrings, Numbers) {
  EXPECT_STREQ(Make_ShortString(-12), "-12");
  EXPECT_STREQ(Make_ShortString(kNullShort), "");
  EXPECT_STREQ(Make_IntString(123456), "123456");
  EXPECT_STREQ(Make_IntString(kNullInt), "");
  // Written as a subtraction because 2147483648 does not fit an int. The result shows that the
  // smallest int is an ordinary value, not the null mark.
  EXPECT_STREQ(Make_IntString(-2147483647 - 1), "-2147483648");
  // By default a float keeps two decimals, a double drops trailing zeros, and a whole number is
  // rounded, 2.6 to 3.
  EXPECT_STREQ(Make_FloatString(3.14159), "3.14");
  EXPECT_STREQ(Make_DoubleString(2.5), "2.5");
  EXPECT_STREQ(Make_DoubleString(0.0), "0");
  EXPECT_STREQ(Make_DoubleString(100.0), "100");
  EXPECT_STREQ(Make_WholeString(2.6), "3");
  for (auto make : {Make_FloatString, Make_DoubleString, Make_WholeString})
    EXPECT_STREQ(make(kNullDouble), "");

  // More decimals than the default: the digits are cut, not rounded.
  Set_Decimals(4);
  EXPECT_STREQ(Make_FloatString(3.14159), "3.1415");
  EXPECT_STREQ(Make_DoubleString(2.5), "2.5") << "below 6 the default holds";
  Set_Decimals(8);
  // The nearest double lies slightly below 1.23456789, so cutting after eight decimals leaves a
  // final 8.
  EXPECT_STREQ(Make_DoubleString(1.23456789), "1.23456788");
  EXPECT_STREQ(Make_DoubleString(0.5), "0.5");
}

TEST_F(ValueStrings, BinaryAndCharacter) {
  // The first byte is the length, so the zero among the three content bytes does not end the
  // value. A length of 0 gives an empty text.
  const unsigned char three[] = {3, 0, 1, 2, 3};
  const unsigned char none[] = {0, 0};
  EXPECT_STREQ(Make_BinaryString(three), "<binary value>");
  EXPECT_STREQ(Make_BinaryString(none), "");
  EXPECT_STREQ(Make_CharString('x'), "x");
}

}  // namespace
