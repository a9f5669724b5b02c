#pragma once
// Texts given for DATE, TIME, TIMESTAMP and BINARY values, checked and turned
// into their binary layouts. Failures of the date and time conversions are
// reported through the error reporter; the callers answer their own message.

#include <cstdint>

#include "sqlfront/wire/values.h"

namespace tamrin {

int StrgToDate(DBDATE& out, const char* text);
int StrgToTime(DBTIME& out, const char* text);
int StrgToDati(DBDATI& out, const char* text);
// At most `maximum` bytes into out; length in *length.
int StrgToBinary(const char* text, uint8_t* out, int32_t& length, int32_t maximum);

// The engine's own leap-year rule (every fourth year) with its one-time warning.
int DATE_LeapYear(int year);

}  // namespace tamrin
