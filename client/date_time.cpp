#include "client/date_time.h"

#include <cstdint>
#include <cstdlib>

#include "common/error_reporter.h"
#include "common/memory.h"

// Created on the first call and kept until the process ends, so references to it stay usable
// between calls.
ClientCalendar& TheClientCalendar() {
  static ClientCalendar calendar;
  return calendar;
}

namespace {

// Slot 0 is a filler that lets the month number serve as index. MonthLength answers February
// before it reaches the table.
constexpr int kMonthLengths[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool LeapYearOf(int year) {
  DBDATE d{static_cast<int16_t>(year), 1, 1};
  return DATE_LeapYear(d) != 0;
}

int MonthLength(int year, int month) {
  // The range test protects the table access. Length 0 also makes DATE_IsValid refuse any day of
  // such a month.
  if (month < 1 || month > 12) return 0;
  if (month == 2) return LeapYearOf(year) ? 29 : 28;
  return kMonthLengths[month];
}

int YearLength(int year) {
  return LeapYearOf(year) ? 366 : 365;
}

template <typename T>
int Order(T a, T b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Splits a running month count: 24291 is 2024 * 12 + 3, thus April 2024.
void SetYearMonth(DBDATE& date, long months_since_year_zero) {
  long year = months_since_year_zero / 12;
  long month = months_since_year_zero % 12;
  // C++ division rounds toward zero, so a negative count leaves a negative remainder: -1 gives
  // year 0 and month -1, corrected here to December of year -1.
  if (month < 0) month += 12, --year;
  date.year = static_cast<int16_t>(year);
  date.month = static_cast<uint8_t>(month + 1);
}

// Time of day in microseconds.
int64_t DayMicros(const DBDATI& d) {
  // The 64-bit start is needed because a full day has 86400000000 microseconds, far beyond 32
  // bits.
  return ((int64_t{d.hour} * 60 + d.minute) * 60 + d.second) * 1000000 + d.microseconds;
}

}  // namespace

// Year and month are tested first, so MonthLength is asked about usable values. 29 February 2023
// fails, since 2023 % 4 is 3 and the month has 28 days.
int DATE_IsValid(const DBDATE& date) {
  if (date.year < 1800 || date.year > 2800) return 0;
  if (date.month < 1 || date.month > 12) return 0;
  return date.day >= 1 && date.day <= MonthLength(date.year, date.month) ? 1 : 0;
}

int TIME_IsValid(const DBTIME& time) {
  return time.hour < 24 && time.minute < 60 && time.second < 60 ? 1 : 0;
}

int DATI_IsValid(const DBDATI& dati) {
  DBDATE date{dati.year, dati.month, dati.day};
  DBTIME time{dati.hour, dati.minute, dati.second};
  return DATE_IsValid(date) && TIME_IsValid(time) && dati.microseconds >= 0 &&
                 dati.microseconds < 1000000
             ? 1
             : 0;
}

int DATE_LeapYear(const DBDATE& date) {
  ClientCalendar& calendar = TheClientCalendar();
  // The flag limits the message, not the answer: the rule below is applied to years outside the
  // range as well.
  if ((date.year < 1970 || date.year > 2036) && !calendar.leap_warning_printed) {
    DB_Error("(DATE_LeapYear) Warning: Only 4 year regularity implemented!\n");
    calendar.leap_warning_printed = true;
  }
  return date.year % 4 == 0 ? 1 : 0;
}

int DATE_DaysInMonth(const DBDATE& date) {
  return MonthLength(date.year, date.month);
}

// For a month outside 1..12 the day becomes 0.
void DATE_SetMonthEnd(DBDATE& date) {
  date.day = static_cast<uint8_t>(DATE_DaysInMonth(date));
}

int DATE_DayOfYear(const DBDATE& date) {
  int days = date.day;
  // 1 March 2024 gives 1 + 31 + 29 = 61. February's length, and with it the leap year, is looked
  // up only for dates from March on.
  for (int m = 1; m < date.month && m <= 12; ++m) days += MonthLength(date.year, m);
  return days;
}

void DATE_AddDays(DBDATE& date, int count) {
  // Whole months at a time; the same result as stepping day by day.
  long n = count;
  int year = date.year, month = date.month, day = date.day;
  while (n > 0) {
    int length = MonthLength(year, month);
    long rest = length > day ? length - day : 0;  // steps still inside this month
    if (n <= rest) {
      day += static_cast<int>(n);
      break;
    }
    // The extra step leads from the last day to the first of the next month. 31 January 2024 plus
    // 30: one step reaches 1 February, 29 more reach 1 March.
    n -= rest + 1;
    day = 1;
    if (++month > 12) month = 1, ++year;
  }
  while (n < 0) {
    if (-n < day) {
      day += static_cast<int>(n);
      break;
    }
    // Going back by the current day number lands on the last day of the month before. 5 March 2024
    // minus 10: 5 steps reach 29 February, the other 5 reach the 24th.
    n += day;
    if (--month < 1) month = 12, --year;
    day = MonthLength(year, month);
  }
  date.year = static_cast<int16_t>(year);
  date.month = static_cast<uint8_t>(month);
  date.day = static_cast<uint8_t>(day);
}

void DATE_AddMonths(DBDATE& date, int count) {
  // Months are counted from 0 here, so January adds nothing; SetYearMonth adds the 1 back.
  SetYearMonth(date, long{date.year} * 12 + (date.month - 1) + count);
  int length = DATE_DaysInMonth(date);
  // 31 January 2024 plus one month gives 29 February. Shifting back then gives 29 January, as the
  // original day is not kept.
  if (date.day > length) date.day = static_cast<uint8_t>(length);
}

void DATE_AddMonthsEnd(DBDATE& date, int count) {
  // Must be determined before the shift, which overwrites the date. 29 February 2024 plus one
  // month first becomes 29 March and then 31 March.
  const bool at_month_end = date.day == DATE_DaysInMonth(date);
  DATE_AddMonths(date, count);
  if (at_month_end) DATE_SetMonthEnd(date);
}

// The first differing field decides, from year down to day. Validity is not checked.
int DATE_Compare(const DBDATE& a, const DBDATE& b) {
  if (int c = Order(a.year, b.year)) return c;
  if (int c = Order(a.month, b.month)) return c;
  return Order(a.day, b.day);
}

int TIME_Compare(const DBTIME& a, const DBTIME& b) {
  if (int c = Order(a.hour, b.hour)) return c;
  if (int c = Order(a.minute, b.minute)) return c;
  return Order(a.second, b.second);
}

int DATI_Compare(const DBDATI& a, const DBDATI& b) {
  // Result 0 therefore means either equal or invalid; DATI_Diff and DATA_Compare receive it in
  // both cases.
  if (!DATI_IsValid(a) || !DATI_IsValid(b)) {
    DB_Error("(DATI_Compare) Invalid timestamp\n");
    return 0;
  }
  if (int c = DATE_Compare({a.year, a.month, a.day}, {b.year, b.month, b.day})) return c;
  if (int c = TIME_Compare({a.hour, a.minute, a.second}, {b.hour, b.minute, b.second})) return c;
  return Order(a.microseconds, b.microseconds);
}

int DATE_Diff(const DBDATE& a, const DBDATE& b) {
  const int order = DATE_Compare(a, b);
  if (order == 0) return 0;
  const DBDATE& early = order < 0 ? a : b;
  const DBDATE& late = order < 0 ? b : a;
  long days;
  if (early.year == late.year) {
    days = DATE_DayOfYear(late) - DATE_DayOfYear(early);
  } else {
    // The rest of the earlier date's month and year, the full years between,
    // the later year up to the later date.
    days = MonthLength(early.year, early.month) - early.day;
    for (int m = early.month + 1; m <= 12; ++m) days += MonthLength(early.year, m);
    for (int y = early.year + 1; y < late.year; ++y) days += YearLength(y);
    days += DATE_DayOfYear(late);
  }
  // The days were counted from the earlier to the later date; the sign restores the caller's
  // order.
  return static_cast<int>(order < 0 ? days : -days);
}

int DATE_Diff360(const DBDATE& a, const DBDATE& b, int kind) {
  int day_a = a.day == 31 ? 30 : a.day;
  int day_b = b.day == 31 ? 30 : b.day;
  // 31 January to 29 February 2024 gives 30 with kind 1, because both days become 30; with other
  // kinds it gives 29.
  if (kind == 1 && (a.month == 2 || b.month == 2)) {
    if (day_a > 27) day_a = 30;
    if (day_b > 27) day_b = 30;
  }
  return (b.year - a.year) * 360 + (b.month - a.month) * 30 + (day_b - day_a);
}

int DATE_DiffKind(const DBDATE& a, const DBDATE& b, int kind) {
  return kind == 3 ? DATE_Diff(a, b) : DATE_Diff360(a, b, kind);
}

int DATE_GetWeekday(const DBDATE& date) {
  // Counted from 1 January 1998, a Thursday.
  long offset;
  if (date.year >= 1998) {
    offset = DATE_DayOfYear(date) - 1;
    for (int y = 1998; y < date.year; ++y) offset += YearLength(y);
  } else {
    offset = DATE_DayOfYear(date) - 1;
    // Earlier dates get a negative offset: 31 December 1997 gives 364 - 365 = -1, and 4 - 1 = 3 is
    // Wednesday.
    for (int y = date.year; y < 1998; ++y) offset -= YearLength(y);
  }
  long weekday = (4 + offset) % 7;
  // The remainder takes the sign of a negative sum, so 7 brings it back into 0..6.
  return static_cast<int>(weekday < 0 ? weekday + 7 : weekday);
}

const char* DATE_GetWeekdayStr(int weekday) {
  static constexpr const char* kNames[7] = {"sunday",   "monday", "tuesday", "wednesday",
                                            "thursday", "friday", "saturday"};
  if (weekday < 0 || weekday > 6) {
    DB_Error("(DATE_GetWeekdayStr) Error: Invalid weekday-number %d\n", weekday);
    ClientFaultExit();
  }
  ClientCalendar& calendar = TheClientCalendar();
  calendar.weekday_name = kNames[weekday];
  return calendar.weekday_name.c_str();
}

int DATI_Diff(const DBDATI& a, const DBDATI& b, double& seconds) {
  // An invalid timestamp compares as 0, so the two then keep the order they were passed in.
  const bool swap = DATI_Compare(a, b) > 0;
  const DBDATI& early = swap ? b : a;
  const DBDATI& late = swap ? a : b;
  const bool same_month = early.year == late.year && early.month == late.month;
  // The times of day, borrowing 24 hours when the later one lies on the next
  // day. Within one month the whole days between count in as well, so a span
  // over several days is measured in full.
  int64_t micros = DayMicros(late) - DayMicros(early);
  if (same_month && late.day > early.day) {
    // A negative time difference is already balanced by the whole days: from the 3rd at 23:00 to
    // the 5th at 01:00 is -22 + 48 = 26 hours, or 93600 seconds.
    micros += (int64_t{late.day} - early.day) * 86400 * int64_t{1000000};
  } else if (micros < 0) {
    // From 31 January 23:00 to 1 February 01:00 this gives -22 + 24 = 2 hours, though the result
    // is still 0 because the months differ.
    micros += 86400 * int64_t{1000000};
  }
  seconds = static_cast<double>(micros) / 1e6;
  if (!same_month) {
    DB_Error("(DATI_Diff) Warning: Inaccurate time-duration, because duration is too long!\n");
    return 0;
  }
  return 1;
}
