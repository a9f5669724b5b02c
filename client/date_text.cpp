/*
 * Reads and writes dates, times and timestamps as text. Date reading tries a short list of
 * patterns chosen by the kind and takes the first that fits; times and timestamps have one form
 * each, guarded by an exact length. The parsing helpers report nothing, so the FromString
 * functions can add messages while the CheckString functions stay silent. Validity is decided by
 * the calendar functions or by range tests made before narrowing.
 */
#include "client/date_text.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "client/date_time.h"
#include "common/error_reporter.h"

namespace {

enum class Order { kYearMonthDay, kDayMonthYear, kMonthDayYear };

struct DatePattern {
  const char* format;
  Order order;
};

// The order matters: the patterns with separators come before the packed one. "2024-3-5" fits the
// second pattern as 5 March, whereas the packed pattern would read the minus signs as part of the
// numbers, giving -3 and -5.
constexpr DatePattern kKind1[] = {{"%4d.%2d.%2d%c", Order::kYearMonthDay},
                                  {"%4d-%2d-%2d%c", Order::kYearMonthDay},
                                  {"%4d%2d%2d%c", Order::kYearMonthDay}};
constexpr DatePattern kKind2[] = {{"%2d.%2d.%4d%c", Order::kDayMonthYear},
                                  {"%2d-%2d-%4d%c", Order::kDayMonthYear},
                                  {"%2d%2d%4d%c", Order::kDayMonthYear}};
// "05-03-2024" does not fit the first pattern: it reads 5, 3 and 20 and then meets a stray 2. The
// third pattern takes it as 5 March.
constexpr DatePattern kKind3[] = {{"%4d-%2d-%2d%c", Order::kYearMonthDay},
                                  {"%4d.%2d.%2d%c", Order::kYearMonthDay},
                                  {"%2d-%2d-%4d%c", Order::kDayMonthYear}};
// The last pattern puts the month first, unlike kind 3: "03-05-2024" is 5 March here but 3 May
// there.
constexpr DatePattern kDefault[] = {{"%4d-%2d-%2d%c", Order::kYearMonthDay},
                                    {"%4d.%2d.%2d%c", Order::kYearMonthDay},
                                    {"%2d-%2d-%4d%c", Order::kMonthDayYear}};

// Reads three numbers; the trailing %c only matches a stray character.
bool ReadDate(const char* text, const DatePattern& pattern, DBDATE& date) {
  int n1 = 0, n2 = 0, n3 = 0;
  char stray = 0;
  // Exactly 3 is wanted: fewer means a number or separator is missing, 4 means something follows.
  // A trailing blank counts as such, because %c does not skip white space.
  if (std::sscanf(text, pattern.format, &n1, &n2, &n3, &stray) != 3) return false;
  int year = n1, month = n2, day = n3;
  if (pattern.order == Order::kDayMonthYear) year = n3, month = n2, day = n1;
  if (pattern.order == Order::kMonthDayYear) year = n3, month = n1, day = n2;
  // Field widths keep every number within the stored fields; out-of-range
  // values are refused by the validity check that follows.
  date.year = static_cast<int16_t>(year);
  // A month read as -3 becomes 253 here, which DATE_IsValid refuses.
  date.month = static_cast<uint8_t>(month);
  date.day = static_cast<uint8_t>(day);
  return true;
}

bool ReadTime(const char* text, DBTIME& time) {
  if (std::strlen(text) != 8) return false;
  int hour = 0, minute = 0, second = 0;
  if (std::sscanf(text, "%d:%d:%d", &hour, &minute, &second) != 3) return false;
  // Checked before narrowing, so 256 cannot pass as hour 0.
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return false;
  // Written after all tests, so a refused text leaves the caller's time as it was.
  time = DBTIME{static_cast<uint8_t>(hour), static_cast<uint8_t>(minute),
                static_cast<uint8_t>(second)};
  return true;
}

bool ReadDati(const char* text, DBDATI& dati) {
  // 26 is 20 digits and 6 separators, the length DATI_ToString produces for a valid timestamp.
  if (std::strlen(text) != 26) return false;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, micros = 0;
  if (std::sscanf(text, "%d-%d-%d-%d.%d.%d.%d", &year, &month, &day, &hour, &minute, &second,
                  &micros) != 7)
    return false;
  // Ranges before narrowing into the stored fields; the day is checked
  // against its month by DATI_IsValid.
  if (year < 1800 || year > 2800 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 ||
      hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
    return false;
  DBDATI value{static_cast<int16_t>(year),
               static_cast<uint8_t>(month),
               static_cast<uint8_t>(day),
               static_cast<uint8_t>(hour),
               static_cast<uint8_t>(minute),
               static_cast<uint8_t>(second),
               0,
               micros};
  // This also tests the microseconds, which the ranges above leave out. The result is built in a
  // local value, so a failure leaves dati unchanged.
  if (!DATI_IsValid(value)) return false;
  dati = value;
  return true;
}

void WriteText(std::span<char> text, const char* format, int a, int b, int c) {
  // An empty span has no room even for the terminator; otherwise snprintf cuts the text and
  // terminates it.
  if (text.empty()) return;
  std::snprintf(text.data(), text.size(), format, a, b, c);
}

}  // namespace

int DATE_FromString(DBDATE& date, const char* text, int kind) {
  // A null text is treated as an empty one, so it fails like any unreadable text.
  if (!text) text = "";
  std::span<const DatePattern> patterns;
  switch (kind) {
    case 1:
      patterns = kKind1;
      break;
    case 2:
      patterns = kKind2;
      break;
    case 3:
      patterns = kKind3;
      break;
    default:
      DB_Error("(DATE_FromString) Invalid dattyp (%d) -> using default.\n", kind);
      patterns = kDefault;
  }
  for (const DatePattern& pattern : patterns) {
    DBDATE read{};
    if (ReadDate(text, pattern, read)) {
      // The first fitting pattern is final. For "2024-02-30" the date is stored, the result is 0
      // and no further pattern is tried; when none fits, date keeps its old value.
      date = read;
      return DATE_IsValid(date);
    }
  }
  DB_Error("(DATE_FromString) Warning: Invalid DATE-string\n");
  return 0;
}

// 5 March 2024 gives 20240305, 05.03.2024 or 2024.03.05 for kinds 1 to 3, and DATE_FromString
// reads each back under the same kind. The date is not checked here.
int DATE_ToString(const DBDATE& date, std::span<char> text, int kind) {
  switch (kind) {
    case 1:
      WriteText(text, "%04d%02d%02d", date.year, date.month, date.day);
      break;
    case 2:
      WriteText(text, "%02d.%02d.%04d", date.day, date.month, date.year);
      break;
    case 3:
      WriteText(text, "%04d.%02d.%02d", date.year, date.month, date.day);
      break;
    default:
      DB_Error("(DATE_ToString) Invalid dattyp (%d) -> using default.\n", kind);
      WriteText(text, "%04d.%02d.%02d", date.year, date.month, date.day);
  }
  return 1;
}

int TIME_FromString(DBTIME& time, const char* text) {
  if (!text) text = "";
  // ReadTime tests the length too; testing it here gives a wrong length its own message.
  if (std::strlen(text) != 8) {
    DB_Error("(TIME_FromString) Invalid time (%s)\n", text);
    return 0;
  }
  if (!ReadTime(text, time)) {
    DB_Error("(TIME_FromString) Invalid timestamp (%s)\n", text);
    return 0;
  }
  return 1;
}

int TIME_CheckString(const char* text) {
  DBTIME ignored{};
  // The null test must come first, since ReadTime takes the text's length at once.
  return text && ReadTime(text, ignored) ? 1 : 0;
}

int DATI_FromString(DBDATI& dati, const char* text) {
  if (!text) text = "";
  if (!ReadDati(text, dati)) {
    DB_Error("(DATI_FromString) Invalid timestamp (%s)\n", text);
    return 0;
  }
  return 1;
}

int DATI_CheckString(const char* text) {
  DBDATI ignored{};
  return text && ReadDati(text, ignored) ? 1 : 0;
}

int DATI_ToString(const DBDATI& d, std::span<char> text, int kind) {
  // The kind has no influence on the form written; a value other than 1 is merely reported.
  if (kind != 1) DB_Error("(DATI_ToString) Invalid datityp (%d) -> using default.\n", kind);
  if (!text.empty())
    std::snprintf(text.data(), text.size(), "%04d-%02d-%02d-%02d.%02d.%02d.%06d", d.year, d.month,
                  d.day, d.hour, d.minute, d.second, static_cast<int>(d.microseconds));
  return 1;
}
