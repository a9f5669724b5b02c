#pragma once
// Value strings: texts made for SQL literals and for display. Each lives in a
// process-wide pool, so callers can use many of them in one printf-style call
// and free them all at once with Free_ValueStrings. Texts handed out stay
// valid until the next Free_ValueStrings that takes effect.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "wire/values.h"

inline constexpr int kValueStringLimit = 10000;

struct ValueStringPool {
  // The texts that Free_ValueStrings gives back, at most kValueStringLimit.
  std::vector<std::unique_ptr<char[]>> pooled;
  // Texts made while the pool was full. Free_ValueStrings never frees them
  // (callers may still hold them); they are released when the process ends.
  std::vector<std::unique_ptr<char[]>> beyond_limit;
  int hold_count = 0;
  int warn_limit = 1;  // 1 until the limit warning has been printed
  int decimals = -1;   // display decimals; -1 = the default of each format
};
ValueStringPool& TheValueStringPool();

// The values that mark an absent DATE, TIME, TIMESTAMP or number.
inline constexpr DBDATE kNullDate{1800, 1, 1};
inline constexpr DBTIME kNullTime{0, 0, 1};
inline constexpr DBDATI kNullDati{1800, 1, 1, 0, 0, 0, 0, 0};
inline constexpr int16_t kNullShort = -32768;
inline constexpr int32_t kNullInt = -2147483647;
inline constexpr double kNullDouble = -1e20;
[[nodiscard]] bool IsNullDate(const DBDATE& date);
[[nodiscard]] bool IsNullTime(const DBTIME& time);
[[nodiscard]] bool IsNullDati(const DBDATI& dati);
[[nodiscard]] bool IsNullDouble(double value);

// A copy with a backslash before every ' " and \, for use between quotes in
// SQL text. A negative size or a text longer than size characters is a
// programming error: reported, and the process ends with status 1.
const char* Make_ValueString(const char* text, int size);
// "" (not pooled) when text is empty or all blanks, else Make_ValueString.
const char* Make_FieldValueString(const char* text, int size);
// A plain copy in the pool.
const char* Keep_ValueString(const char* text);

// Display texts. Show_String drops trailing blanks; Show_Number also drops
// trailing zeros after a "." or "," and then the separator itself;
// Show_Digits first skips leading zeros that are followed by another digit
// or character (not a blank, not the end).
const char* Show_String(const char* text);
const char* Show_Number(const char* text);
const char* Show_Digits(const char* text);
// The same rules, giving a copy that belongs to the caller.
std::string Show_StringCopy(const char* text);
std::string Show_NumberCopy(const char* text);
std::string Show_DigitsCopy(const char* text);
// The same rules, giving "-" where the result would be empty.
const char* Show_StringDash(const char* text);
const char* Show_NumberDash(const char* text);
const char* Show_DigitsDash(const char* text);

// Hold keeps the pool through Free_ValueStrings calls of the functions a
// caller calls; every Hold needs one Release (an unmatched Release ends the
// process with status 1). Release does not free: the holder calls
// Free_ValueStrings afterwards.
int Hold_ValueStrings();
void Release_ValueStrings();
void Free_ValueStrings();

// "Ja" for 1 or '1', "Nein" for 0 or '0'; anything else ends the process.
const char* Make_LogicalString(char value);
void Set_Decimals(int decimals);

// Typed values as texts, all in the pool. The *ValueString members and
// Show_Date/Show_Dati give "" for the null value, as do the number members.
const char* Make_BinaryString(const void* binary);  // int16 length, then bytes
const char* Make_TimeString(const DBTIME& time);    // hh:mm:ss
const char* Make_DateString(const DBDATE& date);    // yyyy-mm-dd
const char* Make_DatiString(const DBDATI& dati);    // yyyy-mm-dd-hh.mm.ss.uuuuuu
const char* Make_TimeValueString(const DBTIME& time);
const char* Make_DateValueString(const DBDATE& date);  // dd.mm.yyyy
const char* Make_DatiValueString(const DBDATI& dati);
const char* Show_Date(const DBDATE& date);  // d.m.yyyy
const char* Show_Dati(const DBDATI& dati);  // d.m.yyyy hh:mm:ss (uuuuuu)
const char* Make_CharString(char c);
const char* Make_ShortString(int16_t value);
const char* Make_IntString(int32_t value);
const char* Make_FloatString(double value);
const char* Make_DoubleString(double value);
const char* Make_WholeString(double value);
