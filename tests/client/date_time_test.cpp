/*
 * Checks the client library's calendar functions: validity, month lengths, adding days and months,
 * differences, weekdays, comparisons and durations. Tests mostly run a table of dates through one
 * function and compare the outcome with values worked out by hand. The fixture resets the client
 * state before a test and collects what the library reports, so a test can demand a warning or
 * demand silence. Reading the collected text also empties it, so the place of such a check among
 * the calls matters. The leap-year rule runs through much of the code, since February's length
 * decides many results.
 */
#include "client/date_time.h"

#include <gtest/gtest.h>

#include <string>

#include "client_test_support.h"

namespace {

// Gives the three numbers without padding, such as "2004-2-29". Comparing these texts checks year,
// month and day at once and makes a failed check readable.
std::string Text(const DBDATE& d) {
  return std::to_string(d.year) + "-" + std::to_string(d.month) + "-" + std::to_string(d.day);
}

class Calendar : public ::testing::Test {
 protected:
  // The leap-year warning is printed only once until the state is reset. Two tests here each
  // expect to see it, so without this reset the later one would fail when both run in one process.
  void SetUp() override { ResetClientState(); }
  test_support::CapturedErrors messages_;
};

constexpr const char* kLeapWarning =
    "(DATE_LeapYear) Warning: Only 4 year regularity implemented!\n";

// Every year divisible by 4 counts as a leap year, with no exception for centuries.
TEST_F(Calendar, FourYearRuleWarnsOnceOutsideItsRange) {
  EXPECT_EQ(DATE_IsValid({2004, 2, 29}), 1);
  EXPECT_EQ(DATE_IsValid({2003, 2, 29}), 0);
  EXPECT_EQ(messages_.Take(), "") << "years 1970..2036 are silent";
  // 1900 = 4 * 475, so February 29 is accepted although the Gregorian calendar has no such day.
  // The year lies before 1970, which brings up the warning.
  EXPECT_EQ(DATE_IsValid({1900, 2, 29}), 1);
  EXPECT_EQ(messages_.Take(), kLeapWarning);
  EXPECT_EQ(DATE_LeapYear({2100, 1, 1}), 1);
  EXPECT_EQ(DATE_IsValid({1800, 2, 29}), 1);
  // Covers both calls since the last Take: 2100 and 1800 are also outside the silent range, yet
  // add nothing.
  EXPECT_EQ(messages_.Take(), "") << "the warning is printed once per process";
}

// The year 1850 lies outside the silent range, so the warning serves as a probe here: it shows
// whether a call had to ask for the leap year at all.
TEST_F(Calendar, OnlyFebruaryNeedsTheLeapYear) {
  EXPECT_EQ(DATE_IsValid({1850, 5, 31}), 1);
  // 31 days of January + 10 = 41. The length of February plays no part, so nothing is reported.
  EXPECT_EQ(DATE_DayOfYear({1850, 2, 10}), 41);
  EXPECT_EQ(messages_.Take(), "");
  // From March on the length of February is needed: 31 + 28 + 1 = 60, since 1850 is not divisible
  // by 4.
  EXPECT_EQ(DATE_DayOfYear({1850, 3, 1}), 60);
  EXPECT_EQ(messages_.Take(), kLeapWarning);
}

TEST_F(Calendar, Validity) {
  // The first four rows pin the range of years, 1800 to 2800 with both ends included. The others
  // step just over the limits of month and day.
  struct Case {
    DBDATE date;
    int valid;
  } dates[] = {
      {{1800, 1, 1}, 1},  {{2800, 12, 31}, 1}, {{1799, 12, 31}, 0}, {{2801, 1, 1}, 0},
      {{2003, 4, 31}, 0}, {{2003, 4, 30}, 1},  {{2003, 13, 1}, 0},  {{2003, 0, 1}, 0},
      {{2003, 1, 0}, 0},  {{2003, 1, 32}, 0},
  };
  for (const Case& c : dates) EXPECT_EQ(DATE_IsValid(c.date), c.valid) << Text(c.date);
  EXPECT_EQ(TIME_IsValid({23, 59, 59}), 1);
  EXPECT_EQ(TIME_IsValid({24, 0, 0}), 0);
  EXPECT_EQ(TIME_IsValid({0, 60, 0}), 0);
  EXPECT_EQ(TIME_IsValid({0, 0, 60}), 0);
  // The last field runs from 0 to 999999; the next rows go one beyond on either side. After that a
  // bad date part and a bad time part each make the whole timestamp invalid.
  EXPECT_EQ(DATI_IsValid({2003, 7, 12, 23, 59, 59, 0, 999999}), 1);
  EXPECT_EQ(DATI_IsValid({2003, 7, 12, 23, 59, 59, 0, 1000000}), 0);
  EXPECT_EQ(DATI_IsValid({2003, 7, 12, 0, 0, 0, 0, -1}), 0);
  EXPECT_EQ(DATI_IsValid({2003, 7, 32, 0, 0, 0, 0, 0}), 0);
  EXPECT_EQ(DATI_IsValid({2003, 7, 12, 24, 0, 0, 0, 0}), 0);
}

TEST_F(Calendar, MonthLengthsAndDayOfYear) {
  EXPECT_EQ(DATE_DaysInMonth({2004, 2, 1}), 29);
  EXPECT_EQ(DATE_DaysInMonth({2003, 2, 1}), 28);
  EXPECT_EQ(DATE_DaysInMonth({2003, 11, 1}), 30);
  // A month that does not exist has length 0, so a caller can tell it from any real month.
  EXPECT_EQ(DATE_DaysInMonth({2003, 13, 1}), 0);
  DBDATE d{2004, 2, 3};
  // Changes the date in place: February 3, 2004 becomes February 29.
  DATE_SetMonthEnd(d);
  EXPECT_EQ(d.day, 29);
  EXPECT_EQ(DATE_DayOfYear({2003, 1, 1}), 1);
  EXPECT_EQ(DATE_DayOfYear({2003, 3, 1}), 60);
  EXPECT_EQ(DATE_DayOfYear({2004, 3, 1}), 61);
  EXPECT_EQ(DATE_DayOfYear({2004, 12, 31}), 366);
}

// Steps over month ends, year ends and leap days in both directions. For the 10000-day row, the 27
// years 2000 to 2026 hold 27 * 365 + 7 = 9862 days; the other 138 lead from January 1, 2027 to May
// 19.
TEST_F(Calendar, AddDays) {
  struct Case {
    DBDATE from;
    int days;
    DBDATE to;
  } cases[] = {
      {{2003, 12, 31}, 1, {2004, 1, 1}},    {{2004, 3, 1}, -1, {2004, 2, 29}},
      {{2003, 3, 1}, -1, {2003, 2, 28}},    {{2003, 1, 1}, -1, {2002, 12, 31}},
      {{2004, 1, 31}, 29, {2004, 2, 29}},   {{2004, 1, 31}, 30, {2004, 3, 1}},
      {{2003, 1, 1}, 365, {2004, 1, 1}},    {{2004, 1, 1}, 366, {2005, 1, 1}},
      {{2000, 1, 1}, 10000, {2027, 5, 19}}, {{2000, 1, 1}, -10000, {1972, 8, 15}},
      {{2003, 7, 15}, 0, {2003, 7, 15}},
  };
  for (const Case& c : cases) {
    // The function changes its argument, so it gets a copy and the failure text can still name the
    // start date.
    DBDATE d = c.from;
    DATE_AddDays(d, c.days);
    EXPECT_EQ(Text(d), Text(c.to)) << Text(c.from) << " + " << c.days;
  }
}

// DATE_Diff counts from its first argument to its second and is negative when the second is
// earlier. The span of about four years each way takes in the leap days of 2000 and 2004.
TEST_F(Calendar, DiffUndoesAddDays) {
  const DBDATE start{2003, 7, 15};
  for (int n = -1500; n <= 1500; n += 7) {
    DBDATE d = start;
    DATE_AddDays(d, n);
    ASSERT_EQ(DATE_Diff(start, d), n) << Text(d);
    ASSERT_EQ(DATE_Diff(d, start), -n) << Text(d);
  }
}

// Both functions cut a day that the target month lacks. They differ when the start is the last day
// of its month: from February 28, 2003 one month on, DATE_AddMonths gives March 28 and
// DATE_AddMonthsEnd gives March 31. January 30 is no month end, so there both only cut to February
// 28.
TEST_F(Calendar, AddMonthsClampsTheDay) {
  struct Case {
    DBDATE from;
    int months;
    DBDATE plain;
    DBDATE end_kept;
  } cases[] = {
      {{2003, 1, 31}, 1, {2003, 2, 28}, {2003, 2, 28}},
      {{2004, 1, 31}, 1, {2004, 2, 29}, {2004, 2, 29}},
      {{2003, 2, 28}, 1, {2003, 3, 28}, {2003, 3, 31}},
      {{2003, 4, 30}, 1, {2003, 5, 30}, {2003, 5, 31}},
      {{2003, 1, 30}, 1, {2003, 2, 28}, {2003, 2, 28}},
      {{2003, 12, 15}, 1, {2004, 1, 15}, {2004, 1, 15}},
      {{2003, 1, 15}, -1, {2002, 12, 15}, {2002, 12, 15}},
      {{2003, 3, 31}, -13, {2002, 2, 28}, {2002, 2, 28}},
      {{2003, 5, 10}, 24, {2005, 5, 10}, {2005, 5, 10}},
  };
  for (const Case& c : cases) {
    DBDATE plain = c.from;
    DATE_AddMonths(plain, c.months);
    EXPECT_EQ(Text(plain), Text(c.plain)) << Text(c.from) << " + " << c.months;
    DBDATE end_kept = c.from;
    DATE_AddMonthsEnd(end_kept, c.months);
    EXPECT_EQ(Text(end_kept), Text(c.end_kept)) << Text(c.from) << " + " << c.months << " (end)";
  }
}

// Kind 3 counts real days: 2003-1-1 to 2005-1-1 is 365 + 366 = 731. Kind 0 takes 30 days a month,
// so January 31 to February 28 is 30 + (28 - 30) = 28. Under kind 1 both days there become 30,
// which gives 30; January 28 to February 15 is 30 + (15 - 30) = 15.
TEST_F(Calendar, Differences) {
  struct Case {
    DBDATE a, b;
    int kind;
    int days;
  } cases[] = {
      {{2003, 7, 1}, {2003, 7, 15}, 3, 14},
      {{2003, 7, 15}, {2003, 7, 1}, 3, -14},
      {{2003, 12, 31}, {2004, 1, 1}, 3, 1},
      {{2003, 1, 1}, {2005, 1, 1}, 3, 731},
      {{2004, 2, 28}, {2004, 3, 1}, 3, 2},
      {{2003, 5, 5}, {2003, 5, 5}, 3, 0},
      // 30/360: day 31 counts as 30.
      {{2003, 1, 15}, {2003, 3, 15}, 0, 60},
      {{2003, 3, 15}, {2003, 1, 15}, 0, -60},
      {{2003, 1, 30}, {2003, 1, 31}, 0, 0},
      {{2003, 1, 31}, {2003, 2, 28}, 0, 28},
      {{2002, 12, 1}, {2003, 12, 1}, 2, 360},
      // Kind 1 with a February date: days above 27 count as 30.
      {{2003, 1, 31}, {2003, 2, 28}, 1, 30},
      {{2003, 1, 28}, {2003, 2, 15}, 1, 15},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DATE_DiffKind(c.a, c.b, c.kind), c.days)
        << Text(c.a) << " .. " << Text(c.b) << " kind " << c.kind;
}

// Weekdays run from 0 for Sunday to 6 for Saturday. January 1, 1900 was a Monday, but the added
// February 29 of that year moves the result one day back to 0.
TEST_F(Calendar, Weekdays) {
  struct Case {
    DBDATE date;
    int weekday;
  } cases[] = {
      {{1998, 1, 1}, 4},
      {{1997, 12, 31}, 3},
      {{2003, 7, 12}, 6},
      {{2030, 6, 15}, 6},
      {{1980, 3, 1}, 6},
      // 1900 counts as a leap year here, one day more than the calendar has.
      {{1900, 1, 1}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(DATE_GetWeekday(c.date), c.weekday) << Text(c.date);
  EXPECT_STREQ(DATE_GetWeekdayStr(4), "thursday");
  EXPECT_STREQ(DATE_GetWeekdayStr(0), "sunday");
  EXPECT_STREQ(DATE_GetWeekdayStr(6), "saturday");
}

// EXPECT_EXIT runs the call in a child process and matches the pattern against its standard error.
// The test uses no fixture, so no CapturedErrors object collects the message first.
TEST(CalendarDeath, InvalidWeekdayNumberEndsTheProcess) {
  EXPECT_EXIT(DATE_GetWeekdayStr(7), ::testing::ExitedWithCode(1),
              "\\(DATE_GetWeekdayStr\\) Error: Invalid weekday-number 7\n");
}

TEST_F(Calendar, Comparisons) {
  EXPECT_EQ(DATE_Compare({2003, 7, 12}, {2003, 7, 12}), 0);
  EXPECT_EQ(DATE_Compare({2003, 7, 12}, {2003, 8, 1}), -1);
  EXPECT_EQ(DATE_Compare({2004, 1, 1}, {2003, 12, 31}), 1);
  EXPECT_EQ(TIME_Compare({10, 0, 0}, {9, 59, 59}), 1);
  EXPECT_EQ(TIME_Compare({10, 5, 1}, {10, 5, 2}), -1);
  // The two timestamps differ only in the last field, so the comparison must go down to it.
  const DBDATI early{2003, 7, 12, 10, 0, 0, 0, 5};
  const DBDATI late{2003, 7, 12, 10, 0, 0, 0, 6};
  EXPECT_EQ(DATI_Compare(early, late), -1);
  EXPECT_EQ(DATI_Compare(late, early), 1);
  EXPECT_EQ(DATI_Compare(late, late), 0);
  EXPECT_EQ(messages_.Take(), "");
  // Month 13 makes the second timestamp invalid. The result 0 then does not mean equal; only the
  // message tells the two cases apart.
  EXPECT_EQ(DATI_Compare(early, {2003, 13, 1, 0, 0, 0, 0, 0}), 0);
  EXPECT_EQ(messages_.Take(), "(DATI_Compare) Invalid timestamp\n");
}

TEST_F(Calendar, DurationBetweenTimestamps) {
  struct Case {
    DBDATI a, b;
    double seconds;
    int accurate;
  } cases[] = {
      {{2003, 7, 12, 10, 0, 0, 0, 500000}, {2003, 7, 12, 10, 1, 0, 0, 0}, 59.5, 1},
      {{2003, 7, 12, 10, 1, 0, 0, 0}, {2003, 7, 12, 10, 0, 0, 0, 500000}, 59.5, 1},
      {{2003, 7, 12, 23, 0, 0, 0, 0}, {2003, 7, 13, 1, 0, 0, 0, 0}, 7200, 1},
      {{2003, 7, 12, 10, 0, 0, 0, 0}, {2003, 7, 14, 11, 0, 0, 0, 0}, 2 * 86400 + 3600, 1},
      // Across a month only the times of day are measured, and it is said so.
      {{2003, 7, 31, 23, 0, 0, 0, 0}, {2003, 8, 1, 1, 0, 0, 0, 0}, 7200, 0},
  };
  for (const Case& c : cases) {
    // No duration is negative, so a call that left the variable alone would be noticed.
    double seconds = -1;
    EXPECT_EQ(DATI_Diff(c.a, c.b, seconds), c.accurate);
    EXPECT_DOUBLE_EQ(seconds, c.seconds);
  }
  // Read once after the loop, so the text must hold exactly one warning: the four exact rows have
  // to be silent.
  EXPECT_EQ(messages_.Take(),
            "(DATI_Diff) Warning: Inaccurate time-duration, because duration is too long!\n");
}

}  // namespace
