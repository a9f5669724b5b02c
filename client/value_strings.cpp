/*
 * Turns C texts and typed values into zero-terminated strings for SQL literals and for display.
 * Nearly every path ends in Pool, which stores a copy in the one process-wide pool and returns its
 * address, while Make_ValueString first checks the length and escapes. The pool also carries the
 * hold count and the decimals setting, so a call to Set_Decimals affects later number texts
 * everywhere. A function that needs its texts across calls that free them takes a hold first,
 * releases it when done and then frees.
 */
#include "client/value_strings.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "client/text_tools.h"
#include "common/error_reporter.h"
#include "common/memory.h"
#include "platform/text_format.h"

ValueStringPool& TheValueStringPool() {
  static ValueStringPool pool;
  return pool;
}

namespace {

// The returned address is that of the character array, not of the vector's slot, so it stays valid
// when the vector grows and moves its pointers.
const char* Pool(std::string_view text) {
  ValueStringPool& pool = TheValueStringPool();
  auto copy = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(copy.get(), text.data(), text.size());
  copy[text.size()] = '\0';
  const char* result = copy.get();
  // The 10000th text still goes into pooled; the next one goes to beyond_limit until a free
  // empties the pool.
  if (pool.pooled.size() < static_cast<size_t>(kValueStringLimit)) {
    pool.pooled.push_back(std::move(copy));
  } else {
    if (pool.warn_limit) {
      DB_Error(
          "(Make_ValueString) Warning: Limit for temporary strings reached - memory is wasted "
          "(limit = %d)\n",
          kValueStringLimit);
      // Nothing here sets this back to 1, so the warning appears once however often the limit is
      // reached.
      pool.warn_limit = 0;
    }
    pool.beyond_limit.push_back(std::move(copy));
  }
  return result;
}

std::string_view View(const char* text) {
  return text ? std::string_view(text) : std::string_view();
}

std::string NumberText(const char* text) {
  std::string_view t = STR_WithoutTrailingBlanks(View(text));
  // Zeros are dropped only when a separator is present, so "100" stays "100" while "12,500"
  // becomes "12,5" and "3.00" becomes "3". A text like ".00" ends up empty, which the Dash variant
  // shows as "-".
  if (t.find_first_of(".,") != std::string_view::npos) {
    while (!t.empty() && t.back() == '0') t.remove_suffix(1);
    if (!t.empty() && (t.back() == '.' || t.back() == ',')) t.remove_suffix(1);
  }
  return std::string(t);
}

// The last digit survives even when it is zero: "007" gives "7", "000" gives "0", and "00  " gives
// "0" because skipping stops before a blank.
std::string DigitsText(const char* text) {
  std::string_view t = View(text);
  while (t.size() >= 2 && t[0] == '0' && t[1] != ' ') t.remove_prefix(1);
  return std::string(STR_WithoutTrailingBlanks(t));
}

const char* DashWhenEmpty(const std::string& text) {
  return Pool(text.empty() ? "-" : text);
}

// "%.20f" cut after the given number of decimals.
std::string WithDecimals(double value, int decimals) {
  // The digits are cut, not rounded: 1.999 with 2 decimals gives "1.99". Beyond 20 decimals there
  // is nothing to cut and the text keeps its 20.
  std::string text = host::FormatText("%.20f", value);
  size_t point = text.find('.');
  if (point != std::string::npos && point + 1 + static_cast<size_t>(decimals) < text.size())
    text.resize(point + 1 + static_cast<size_t>(decimals));
  return text;
}

bool SameDate(const DBDATE& a, const DBDATE& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

}  // namespace

bool IsNullDate(const DBDATE& date) {
  return SameDate(date, kNullDate);
}

// Midnight, 00:00:00, is an ordinary value here; the null mark is one second later.
bool IsNullTime(const DBTIME& time) {
  return time.hour == kNullTime.hour && time.minute == kNullTime.minute &&
         time.second == kNullTime.second;
}

bool IsNullDati(const DBDATI& dati) {
  return dati.year == kNullDati.year && dati.month == kNullDati.month &&
         dati.day == kNullDati.day && dati.hour == 0 && dati.minute == 0 && dati.second == 0 &&
         dati.microseconds == 0;
}

// Neighbouring doubles near 1e20 lie thousands apart, so this tolerance accepts only the null
// value itself.
bool IsNullDouble(double value) {
  return std::fabs(value - kNullDouble) < 1e-12;
}

// The size limits the text before escaping, so the result may be longer: "O'Neil" passes with size
// 6 and comes back with seven characters. Null counts as an empty text.
const char* Make_ValueString(const char* text, int size) {
  if (!text) text = "";
  // This test must precede the cast below, where a negative size would turn into a huge unsigned
  // one and let any length pass.
  if (size < 0) {
    DB_Error("(Make_ValueString) Error: Stringsize '%d' of type is invalid ('%s')\n", size, text);
    ClientFaultExit();
  }
  const size_t length = std::strlen(text);
  if (length > static_cast<size_t>(size)) {
    DB_Error("(Make_ValueString) Error: Size of string '%s' is invalid (%d characters expected)\n",
             text, size);
    ClientFaultExit();
  }
  std::string escaped;
  escaped.reserve(length + 8);
  for (const char* p = text; *p; ++p) {
    if (*p == '\'' || *p == '"' || *p == '\\') escaped.push_back('\\');
    escaped.push_back(*p);
  }
  return Pool(escaped);
}

const char* Make_FieldValueString(const char* text, int size) {
  // A blank text returns before the size check, so blanks longer than the field are accepted. The
  // literal returned outlives every Free_ValueStrings.
  if (STR_WithoutTrailingBlanks(View(text)).empty()) return "";
  return Make_ValueString(text, size);
}

const char* Keep_ValueString(const char* text) {
  return Pool(View(text));
}

const char* Show_String(const char* text) {
  return Pool(STR_WithoutTrailingBlanks(View(text)));
}
const char* Show_Number(const char* text) {
  return Pool(NumberText(text));
}
const char* Show_Digits(const char* text) {
  return Pool(DigitsText(text));
}

std::string Show_StringCopy(const char* text) {
  return std::string(STR_WithoutTrailingBlanks(View(text)));
}
std::string Show_NumberCopy(const char* text) {
  return NumberText(text);
}
std::string Show_DigitsCopy(const char* text) {
  return DigitsText(text);
}

// The intermediate text is a std::string, so only the final one takes a place in the pool.
const char* Show_StringDash(const char* text) {
  return DashWhenEmpty(Show_StringCopy(text));
}
const char* Show_NumberDash(const char* text) {
  return DashWhenEmpty(NumberText(text));
}
const char* Show_DigitsDash(const char* text) {
  return DashWhenEmpty(DigitsText(text));
}

// Holds nest: after two of them, Free_ValueStrings does nothing until both are released.
int Hold_ValueStrings() {
  ++TheValueStringPool().hold_count;
  return 1;
}

void Release_ValueStrings() {
  ValueStringPool& pool = TheValueStringPool();
  if (--pool.hold_count < 0) {
    DB_Error("(Release_ValueStrings) Error: No corresponding Hold_ValueStrings!\n");
    ClientFaultExit();
  }
}

void Free_ValueStrings() {
  ValueStringPool& pool = TheValueStringPool();
  // While a hold is open the call returns silently and the texts remain until a later call.
  if (pool.hold_count != 0) return;
  pool.pooled.clear();
}

// The answers are literals outside the pool, so they stay valid after a free.
const char* Make_LogicalString(char value) {
  if (value == 0 || value == '0') return "Nein";
  if (value == 1 || value == '1') return "Ja";
  // The reporter has no %c: the character travels as a one-character text.
  const char shown[2] = {value, '\0'};
  DB_Error("(Make_LogicalString) Error: Invalid logical value '%s'!\n", shown);
  ClientFaultExit();
}

void Set_Decimals(int decimals) {
  TheValueStringPool().decimals = decimals;
}

const char* Make_BinaryString(const void* binary) {
  // Only the length is looked at; the bytes themselves never reach the text.
  if (!binary || LoadInt16(binary) == 0) return Pool("");
  return Pool("<binary value>");
}

namespace {

std::string TimeText(const DBTIME& t) {
  return host::FormatText("%02d:%02d:%02d", t.hour, t.minute, t.second);
}

std::string DatiText(const DBDATI& d) {
  return host::FormatText("%04d-%02d-%02d-%02d.%02d.%02d.%06d", d.year, d.month, d.day, d.hour,
                          d.minute, d.second, static_cast<int>(d.microseconds));
}

}  // namespace

// The sizes 8, 10 and 26 are the exact lengths of these formats, so a part wider than its digits,
// such as an hour of 100, ends the process in Make_ValueString. Null values are not singled out:
// the null time gives "00:00:01".
const char* Make_TimeString(const DBTIME& time) {
  return Make_ValueString(TimeText(time).c_str(), 8);
}

const char* Make_DateString(const DBDATE& date) {
  return Make_ValueString(
      host::FormatText("%04d-%02d-%02d", date.year, date.month, date.day).c_str(), 10);
}

const char* Make_DatiString(const DBDATI& dati) {
  return Make_ValueString(DatiText(dati).c_str(), 26);
}

const char* Make_TimeValueString(const DBTIME& time) {
  if (IsNullTime(time)) return Pool("");
  return Pool(TimeText(time));
}

const char* Make_DateValueString(const DBDATE& date) {
  if (IsNullDate(date)) return Pool("");
  return Pool(host::FormatText("%02d.%02d.%04d", date.day, date.month, date.year));
}

const char* Make_DatiValueString(const DBDATI& dati) {
  if (IsNullDati(dati)) return Pool("");
  return Pool(DatiText(dati));
}

const char* Show_Date(const DBDATE& date) {
  if (IsNullDate(date)) return Pool("");
  return Pool(host::FormatText("%d.%d.%04d", date.day, date.month, date.year));
}

const char* Show_Dati(const DBDATI& d) {
  if (IsNullDati(d)) return Pool("");
  return Pool(host::FormatText("%d.%d.%04d %02d:%02d:%02d (%06d)", d.day, d.month, d.year, d.hour,
                               d.minute, d.second, static_cast<int>(d.microseconds)));
}

const char* Make_CharString(char c) {
  // A zero character gives an empty text.
  return Pool(std::string_view(&c, c ? 1 : 0));
}

const char* Make_ShortString(int16_t value) {
  if (value == kNullShort) return Pool("");
  return Pool(host::FormatText("%d", value));
}

const char* Make_IntString(int32_t value) {
  if (value == kNullInt) return Pool("");
  return Pool(host::FormatText("%d", static_cast<int>(value)));
}

const char* Make_FloatString(double value) {
  if (IsNullDouble(value)) return Pool("");
  const int decimals = TheValueStringPool().decimals;
  // Settings below 2, including the default -1, round to two decimals, so 1.999 gives "2.00"; from
  // 2 up the digits are cut instead.
  if (decimals < 2) return Pool(host::FormatText("%.2f", value));
  return Pool(WithDecimals(value, decimals));
}

const char* Make_DoubleString(double value) {
  if (IsNullDouble(value)) return Pool("");
  const int decimals = TheValueStringPool().decimals;
  // At least six decimals are printed, so the zeros removed next end at the separator: 100 is
  // printed as "100.000000" and becomes "100", and 2.5 becomes "2.5".
  std::string text = decimals < 6 ? host::FormatText("%.6f", value) : WithDecimals(value, decimals);
  while (text.size() > 1 && text.back() == '0') text.pop_back();
  if (!text.empty() && (text.back() == '.' || text.back() == ',')) text.pop_back();
  return Pool(text);
}

// Rounds to a whole number, so 2.7 gives "3".
const char* Make_WholeString(double value) {
  if (IsNullDouble(value)) return Pool("");
  return Pool(host::FormatText("%.0f", value));
}
