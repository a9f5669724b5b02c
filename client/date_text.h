#pragma once
// Dates, times and timestamps as text. Kind 1: yyyy.mm.dd, yyyy-mm-dd or
// yyyymmdd; kind 2: dd.mm.yyyy, dd-mm-yyyy or ddmmyyyy; kind 3: yyyy-mm-dd,
// yyyy.mm.dd or dd-mm-yyyy. A text is accepted only when nothing follows the
// numbers. Failures are reported and answered with 0.

#include <span>

#include "wire/values.h"

// Room for the longest text the ToString members can write (out-of-range
// field values included) and its terminator.
inline constexpr size_t kDateTextSize = 16;
inline constexpr size_t kDatiTextSize = 40;

// Stores the date read by the first pattern that fits; the result is then
// the date's validity.
[[nodiscard]] int DATE_FromString(DBDATE& date, const char* text, int kind);
// Writes the date in the kind's form into text (cut to its room); 1.
[[nodiscard]] int DATE_ToString(const DBDATE& date, std::span<char> text, int kind);

// hh:mm:ss, exactly 8 characters, and a valid time.
[[nodiscard]] int TIME_FromString(DBTIME& time, const char* text);
[[nodiscard]] int TIME_CheckString(const char* text);  // the same tests, silent

// yyyy-mm-dd-hh.mm.ss.uuuuuu, exactly 26 characters, and a valid timestamp.
[[nodiscard]] int DATI_FromString(DBDATI& dati, const char* text);
[[nodiscard]] int DATI_CheckString(const char* text);  // the same tests, silent
// Always writes yyyy-mm-dd-hh.mm.ss.uuuuuu (cut to its room); 1.
int DATI_ToString(const DBDATI& dati, std::span<char> text, int kind);
