/*
 * Checks how dates, times and timestamps are read from text and written to it, and how the current
 * time is supplied. Most tests walk a table of inputs, comparing the result and the exact message
 * row by row; taking the message also empties the capture for the next call. Reading returns 1 for
 * a valid value and 0 otherwise, and the matching check functions must give the same answer
 * without printing anything.
 */
#include "client/date_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "client/current_time.h"
#include "client/date_time.h"
#include "client_test_support.h"

namespace {

class DateText : public ::testing::Test {
 protected:
  void SetUp() override { ResetClientState(); }
  test_support::CapturedErrors messages_;
};

constexpr const char* kInvalidDateString = "(DATE_FromString) Warning: Invalid DATE-string\n";

TEST_F(DateText, DateFromStringByKind) {
  // The kind decides the order of the parts. Kind 1 reads the year first and kind 2 the day first,
  // while kind 3 takes the year first or, with dashes, the day first. Unlike kind 3, an unknown
  // kind reads 07-12-2003 as month, day, year, which gives 12 July.
  struct Case {
    const char* text;
    int kind;
    int result;
    DBDATE date;  // expected when a pattern fitted
    const char* message;
  } cases[] = {
      {"2003.07.12", 1, 1, {2003, 7, 12}, ""},
      {"2003-07-12", 1, 1, {2003, 7, 12}, ""},
      {"20030712", 1, 1, {2003, 7, 12}, ""},
      {"12.07.2003", 2, 1, {2003, 7, 12}, ""},
      {"12-07-2003", 2, 1, {2003, 7, 12}, ""},
      {"12072003", 2, 1, {2003, 7, 12}, ""},
      {"12.07.2003x", 2, 0, {}, kInvalidDateString},
      {"12.07.2003 ", 2, 0, {}, kInvalidDateString},
      {"2003-07-12", 3, 1, {2003, 7, 12}, ""},
      {"2003.07.12", 3, 1, {2003, 7, 12}, ""},
      {"12-07-2003", 3, 1, {2003, 7, 12}, ""},
      {"12.07.2003", 3, 0, {}, kInvalidDateString},
      // A fitting pattern stores the date; the result is its validity.
      {"31.02.2003", 2, 0, {2003, 2, 31}, ""},
      // An unknown kind reads the default patterns, the third as month-day-year.
      {"07-12-2003",
       9,
       1,
       {2003, 7, 12},
       "(DATE_FromString) Invalid dattyp (9) -> using default.\n"},
      {"", 1, 0, {}, kInvalidDateString},
  };
  for (const Case& c : cases) {
    // The odd starting date shows whether the call stored anything.
    DBDATE date{1, 1, 1};
    EXPECT_EQ(DATE_FromString(date, c.text, c.kind), c.result) << c.text;
    // An expected year of 0 marks rows where no pattern fits. The row with 31 February returns 0
    // as well but has a year, so its stored parts are checked here.
    if (c.date.year != 0) {
      EXPECT_EQ(date.year, c.date.year) << c.text;
      EXPECT_EQ(date.month, c.date.month) << c.text;
      EXPECT_EQ(date.day, c.date.day) << c.text;
    } else {
      EXPECT_EQ(date.year, 1) << c.text << ": no pattern fitted, nothing stored";
    }
    EXPECT_EQ(messages_.Take(), c.message) << c.text;
  }
}

TEST_F(DateText, DateToStringByKind) {
  const DBDATE date{2003, 7, 2};
  // Day 2 and month 7 show the filling with zeros. An unknown kind writes the same text as kind 3,
  // after a message.
  struct Case {
    int kind;
    const char* text;
    const char* message;
  } cases[] = {
      {1, "20030702", ""},
      {2, "02.07.2003", ""},
      {3, "2003.07.02", ""},
      {0, "2003.07.02", "(DATE_ToString) Invalid dattyp (0) -> using default.\n"},
  };
  for (const Case& c : cases) {
    char text[kDateTextSize];
    EXPECT_EQ(DATE_ToString(date, text, c.kind), 1);
    EXPECT_STREQ(text, c.text);
    EXPECT_EQ(messages_.Take(), c.message);
  }
}

TEST_F(DateText, TimeFromString) {
  // A text that isn't eight characters long, such as 8:5:9 with five, is reported as an invalid
  // time. One with the right length but bad contents, such as 24:00:00, is reported as an invalid
  // timestamp.
  struct Case {
    const char* text;
    int result;
    const char* message;
  } cases[] = {
      {"08:05:09", 1, ""},
      {"23:59:59", 1, ""},
      {"8:5:9", 0, "(TIME_FromString) Invalid time (8:5:9)\n"},
      {"08:05:090", 0, "(TIME_FromString) Invalid time (08:05:090)\n"},
      {"24:00:00", 0, "(TIME_FromString) Invalid timestamp (24:00:00)\n"},
      {"ab:cd:ef", 0, "(TIME_FromString) Invalid timestamp (ab:cd:ef)\n"},
      // 256 would pass as hour 0 if it were narrowed before the check.
      {"256:0:00", 0, "(TIME_FromString) Invalid timestamp (256:0:00)\n"},
  };
  for (const Case& c : cases) {
    DBTIME time{};
    EXPECT_EQ(TIME_FromString(time, c.text), c.result) << c.text;
    EXPECT_EQ(messages_.Take(), c.message) << c.text;
    // The check must agree with the reading function on every row.
    EXPECT_EQ(TIME_CheckString(c.text), c.result) << c.text;
    EXPECT_EQ(messages_.Take(), "") << "the check is silent";
  }
  DBTIME time{};
  ASSERT_EQ(TIME_FromString(time, "08:05:09"), 1);
  EXPECT_EQ(time.hour, 8);
  EXPECT_EQ(time.minute, 5);
  EXPECT_EQ(time.second, 9);
}

TEST_F(DateText, DatiFromString) {
  // A fitting text has exactly 26 characters, with dashes up to the hour and dots after it. 29
  // February fails because 2003 is not a leap year.
  struct Case {
    const char* text;
    int result;
  } cases[] = {
      {"2003-07-12-10.05.09.000123", 1}, {"2003-13-12-10.05.09.000123", 0},  // month 13
      {"2003-02-29-10.05.09.000123", 0},                                     // no such day
      {"2003-07-12-24.05.09.000123", 0}, {"2003-07-12-10.05.09.00012", 0},   // 25 characters
      {"2003-07-12 10:05:09.000123", 0}, {"", 0},
  };
  for (const Case& c : cases) {
    DBDATI dati{};
    EXPECT_EQ(DATI_FromString(dati, c.text), c.result) << c.text;
    EXPECT_EQ(
        messages_.Take(),
        c.result ? "" : "(DATI_FromString) Invalid timestamp (" + std::string(c.text) + ")\n");
    EXPECT_EQ(DATI_CheckString(c.text), c.result) << c.text;
    EXPECT_EQ(messages_.Take(), "");
  }
  DBDATI dati{};
  ASSERT_EQ(DATI_FromString(dati, "2003-07-12-10.05.09.000123"), 1);
  const DBDATI expected{2003, 7, 12, 10, 5, 9, 0, 123};
  // Comparing the bytes also covers the seventh field, which must be 0 next to the 123
  // microseconds.
  EXPECT_EQ(std::memcmp(&dati, &expected, sizeof dati), 0);
}

TEST_F(DateText, DatiToString) {
  const DBDATI dati{2003, 7, 12, 10, 5, 9, 0, 123};
  char text[kDatiTextSize];
  EXPECT_EQ(DATI_ToString(dati, text, 1), 1);
  EXPECT_STREQ(text, "2003-07-12-10.05.09.000123");
  EXPECT_EQ(messages_.Take(), "");
  DATI_ToString(dati, text, 2);
  EXPECT_STREQ(text, "2003-07-12-10.05.09.000123");
  EXPECT_EQ(messages_.Take(), "(DATI_ToString) Invalid datityp (2) -> using default.\n");
  // Eleven bytes hold the ten characters of the date and the terminator, so the cut text is still
  // a proper string.
  char small[11];
  DATI_ToString(dati, small, 1);
  EXPECT_STREQ(small, "2003-07-12") << "cut to the room given";
}

TEST_F(DateText, NowNeverRepeatsWithinASecond) {
  DBDATI previous{};
  DATI_Now(previous);
  ASSERT_EQ(DATI_IsValid(previous), 1);
  for (int i = 0; i < 3; ++i) {
    DBDATI next{};
    DATI_Now(next);
    ASSERT_EQ(DATI_IsValid(next), 1);
    // The clock may move on between two calls, so both outcomes are accepted. Within one second
    // the microseconds act as a counter that goes up by one and wraps from 999999 to 0; when the
    // second changes, the counter stays as it was, since the time already differs.
    const bool same_second = next.year == previous.year && next.month == previous.month &&
                             next.day == previous.day && next.hour == previous.hour &&
                             next.minute == previous.minute && next.second == previous.second;
    if (same_second)
      EXPECT_EQ(next.microseconds, previous.microseconds == 999999 ? 0 : previous.microseconds + 1);
    else
      EXPECT_EQ(next.microseconds, previous.microseconds) << "a new second keeps the counter";
    previous = next;
  }
  // These values depend on the clock, so only their validity can be checked.
  DBDATE today{};
  DATE_Today(today);
  EXPECT_EQ(DATE_IsValid(today), 1);
  DBTIME now{};
  TIME_Now(now);
  EXPECT_EQ(TIME_IsValid(now), 1);
}

}  // namespace
