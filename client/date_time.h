#pragma once
// The client's calendar: validity of dates, times and timestamps, the leap
// year (every fourth year), day and month arithmetic, differences, weekdays
// and comparisons. February's length is looked up for the year at hand only
// when a calculation needs it, so the leap-year warning appears only then.

#include <string>

#include "platform/clock.h"
#include "wire/values.h"

// Process-wide calendar state of the client library.
struct ClientCalendar {
  bool leap_warning_printed = false;
  // DATI_Now: the sequence counter (-1 until the first call) and the last
  // local second it was used in.
  int now_sequence = -1;
  bool now_seen = false;
  host::LocalTime now_last{};
  std::string weekday_name;  // the buffer DATE_GetWeekdayStr hands out
};
ClientCalendar& TheClientCalendar();

[[nodiscard]] int DATE_IsValid(const DBDATE& date);
[[nodiscard]] int TIME_IsValid(const DBTIME& time);
[[nodiscard]] int DATI_IsValid(const DBDATI& dati);

// 1 when the date's year is divisible by 4. Warns once per process when asked
// about a year below 1970 or above 2036, where that rule is not the calendar.
[[nodiscard]] int DATE_LeapYear(const DBDATE& date);
[[nodiscard]] int DATE_DaysInMonth(const DBDATE& date);  // 0 for a month outside 1..12
void DATE_SetMonthEnd(DBDATE& date);
[[nodiscard]] int DATE_DayOfYear(const DBDATE& date);  // 1 for 1 January

void DATE_AddDays(DBDATE& date, int count);
// Shifts by months; a day beyond the new month's length becomes its last day.
void DATE_AddMonths(DBDATE& date, int count);
// As DATE_AddMonths, but the last day of a month stays the last day.
void DATE_AddMonthsEnd(DBDATE& date, int count);

int DATE_Compare(const DBDATE& a, const DBDATE& b);
int TIME_Compare(const DBTIME& a, const DBTIME& b);
// Reports an invalid timestamp and answers 0 for it.
int DATI_Compare(const DBDATI& a, const DBDATI& b);

// Signed calendar days from a to b (positive when b is later).
[[nodiscard]] int DATE_Diff(const DBDATE& a, const DBDATE& b);
// Signed days counted 30/360: day 31 counts as 30; with kind 1 and either
// date in February, any day above 27 counts as 30.
[[nodiscard]] int DATE_Diff360(const DBDATE& a, const DBDATE& b, int kind);
// DATE_Diff for kind 3, else DATE_Diff360.
[[nodiscard]] int DATE_DiffKind(const DBDATE& a, const DBDATE& b, int kind);

[[nodiscard]] int DATE_GetWeekday(const DBDATE& date);  // 0 Sunday .. 6 Saturday
// "sunday" .. "saturday" in one shared buffer, overwritten by the next call;
// any other number ends the process with status 1.
const char* DATE_GetWeekdayStr(int weekday);

// The duration from the earlier to the later timestamp in seconds. Timestamps
// in different years or months give 0 with a warning (the out-value is still
// set from the day and time fields); else 1.
[[nodiscard]] int DATI_Diff(const DBDATI& a, const DBDATI& b, double& seconds);
