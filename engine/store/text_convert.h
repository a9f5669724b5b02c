#pragma once
// Texts given for DATE, TIME, TIMESTAMP and BINARY values, checked and turned
// into their binary layouts. Failures of the date and time conversions are
// reported through the error reporter; the callers answer their own message.

#include <cstdint>

#include "wire/tokens.h"
#include "wire/values.h"

namespace tamrin {

[[nodiscard]] int StrgToDate(DBDATE& out, const char* text);
[[nodiscard]] int StrgToTime(DBTIME& out, const char* text);
[[nodiscard]] int StrgToDati(DBDATI& out, const char* text);
// The one conversion of a DATE, TIME or TIMESTAMP text for every statement:
// the text form of a value of `type` into its stored layout at `out`
// (TypeStoredSize(type) bytes). True on success; on failure the conversion
// has reported why, `out` is unchanged and the caller answers its own
// message. False, without a report, for a type that is none of the three.
[[nodiscard]] bool StrgToTemporal(Token type, const char* text, uint8_t* out);
// At most `maximum` bytes into out; length in *length.
[[nodiscard]] int StrgToBinary(const char* text, uint8_t* out, int32_t& length, int32_t maximum);

// The engine's own leap-year rule (every fourth year) with its one-time warning.
[[nodiscard]] int DATE_LeapYear(int year);

// The calendar state of the conversions, process-wide: the days of each month
// (February rewritten for every February date checked) and whether the
// leap-year warning has been printed.
struct EngineCalendar {
  int days_in_month[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap_warning_printed = false;
};
EngineCalendar& TheEngineCalendar();

}  // namespace tamrin
