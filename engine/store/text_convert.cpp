#include "engine/store/text_convert.h"

#include <cstdio>
#include <cstring>

#include "common/error_reporter.h"

namespace tamrin {

namespace {

// The texts are scanned with sscanf itself, so what a field accepts (a sign,
// leading blanks counted by the exact length) is exactly what %d accepts.
// The field widths keep every number far inside an int.

bool ValidDate(int year, int month, int day) {
  if (year < 1800 || year > 2800 || month < 1 || month > 12) return false;
  EngineCalendar& calendar = TheEngineCalendar();
  if (month == 2) calendar.days_in_month[2] = DATE_LeapYear(year) ? 29 : 28;
  return day >= 1 && day <= calendar.days_in_month[month];
}

bool ValidTime(int hour, int minute, int second) {
  return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

// Hexadecimal digit value, upper-case letters only; -1 for anything else.
int HexDigit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two digits at s (which may end early: the NUL is no digit) into one byte.
bool HexPair(const unsigned char* s, uint8_t& byte) {
  int high = HexDigit(s[0]);
  if (high < 0) return false;
  int low = HexDigit(s[1]);
  if (low < 0) return false;
  byte = static_cast<uint8_t>(high * 16 + low);
  return true;
}

constexpr unsigned char kRunMark = 0xA7;

// The checked fields into a DBDATE or the date part of a DBDATI.
template <typename T>
void PutDate(T& out, int year, int month, int day) {
  out.year = static_cast<int16_t>(year);
  out.month = static_cast<uint8_t>(month);
  out.day = static_cast<uint8_t>(day);
}

// The checked fields into a DBTIME or the time part of a DBDATI.
template <typename T>
void PutTime(T& out, int hour, int minute, int second) {
  out.hour = static_cast<uint8_t>(hour);
  out.minute = static_cast<uint8_t>(minute);
  out.second = static_cast<uint8_t>(second);
}

}  // namespace

EngineCalendar& TheEngineCalendar() {
  static EngineCalendar calendar;
  return calendar;
}

int DATE_LeapYear(int year) {
  EngineCalendar& calendar = TheEngineCalendar();
  if ((year < 1970 || year > 2036) && !calendar.leap_warning_printed) {
    calendar.leap_warning_printed = true;
    DB_Error("(DATE_LeapYear) Warning: Only 4 year regularity implemented!\n");
  }
  return year % 4 == 0 ? 1 : 0;
}

int StrgToDate(DBDATE& out, const char* text) {
  int year = 0, month = 0, day = 0;
  char rest = 0;
  if (std::strlen(text) != 10 ||
      std::sscanf(text, "%4d-%2d-%2d%c", &year, &month, &day, &rest) != 3 ||
      !ValidDate(year, month, day)) {
    DB_Error("(StrgToDate) Invalid date (%s)\n", text);
    return 0;
  }
  PutDate(out, year, month, day);
  return 1;
}

int StrgToTime(DBTIME& out, const char* text) {
  if (std::strlen(text) != 8) {
    DB_Error("(StrgToTime) Invalid time (%s)\n", text);
    return 0;
  }
  int hour = 0, minute = 0, second = 0;
  char rest = 0;
  if (std::sscanf(text, "%2d:%2d:%2d%c", &hour, &minute, &second, &rest) != 3 ||
      !ValidTime(hour, minute, second)) {
    DB_Error("(StrgToTime) Invalid timestamp (%s)\n", text);
    return 0;
  }
  PutTime(out, hour, minute, second);
  return 1;
}

int StrgToDati(DBDATI& out, const char* text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, micro = 0;
  char rest = 0;
  if (std::strlen(text) != 26 ||
      std::sscanf(text, "%4d-%2d-%2d-%2d.%2d.%2d.%6d%c", &year, &month, &day, &hour, &minute,
                  &second, &micro, &rest) != 7 ||
      !ValidDate(year, month, day) || !ValidTime(hour, minute, second) || micro < 0 ||
      micro > 999999) {
    DB_Error("(StrgToDati) Invalid timestamp (%s)\n", text);
    return 0;
  }
  PutDate(out, year, month, day);
  PutTime(out, hour, minute, second);
  out.padding = 0;
  out.microseconds = micro;
  return 1;
}

namespace {

// One checked conversion into a value of type T, stored at out.
template <typename T>
bool StoreConverted(int (*convert)(T&, const char*), const char* text, uint8_t* out) {
  T value{};
  if (!convert(value, text)) return false;
  StoreValue(out, value);
  return true;
}

}  // namespace

bool StrgToTemporal(Token type, const char* text, uint8_t* out) {
  switch (type) {
    case DBTK_DATE:
      return StoreConverted(StrgToDate, text, out);
    case DBTK_TIME:
      return StoreConverted(StrgToTime, text, out);
    case DBTK_TIMESTAMP:
      return StoreConverted(StrgToDati, text, out);
    default:
      return false;
  }
}

namespace {

// "$$" is a '$', "$HH" one byte, 0xA7 0xA7 a 0xA7 byte, and 0xA7 HH..HH 0xA7 a
// run of bytes; everything else stands for itself. Returns the number of bytes,
// or -1 for an invalid text or more than `maximum` bytes; bytes are written
// only when out is given.
int32_t DecodeBinaryText(const char* text, uint8_t* out, int32_t maximum) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  int32_t n = 0;
  auto put = [&](uint8_t byte) {
    if (n >= maximum) return false;
    if (out != nullptr) out[n] = byte;
    ++n;
    return true;
  };
  while (*s != '\0') {
    uint8_t byte = 0;
    if (*s == '$') {
      if (s[1] == '$') {
        byte = '$';
        s += 2;
      } else if (HexPair(s + 1, byte)) {
        s += 3;  // may end the text
      } else {
        return -1;
      }
      if (!put(byte)) return -1;
    } else if (*s == kRunMark) {
      if (s[1] == kRunMark) {
        if (!put(kRunMark)) return -1;
        s += 2;
        continue;
      }
      ++s;
      do {
        if (!HexPair(s, byte) || !put(byte)) return -1;
        s += 2;
      } while (*s != kRunMark);
      ++s;  // the closing mark
    } else {
      if (!put(*s)) return -1;
      ++s;
    }
  }
  return n;
}

}  // namespace

// An escape may end the text, so the display form of any value (which ends in
// "$HH" when its last byte is unprintable) reads back as that value. The text
// is checked whole before a byte is written, so an invalid text leaves the
// caller's value as it was.
int StrgToBinary(const char* text, uint8_t* out, int32_t& length, int32_t maximum) {
  if (DecodeBinaryText(text, nullptr, maximum) < 0) return 0;
  length = DecodeBinaryText(text, out, maximum);
  return 1;
}

}  // namespace tamrin
