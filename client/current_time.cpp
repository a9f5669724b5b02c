/*
 * Turns readings of the host's local clock into the date, time and timestamp structs, narrowing
 * each field to its stored width. The date and time functions keep no state. The timestamp
 * function also reads and updates the sequence and the last-used second in the shared
 * ClientCalendar.
 */
#include "client/current_time.h"

#include <cstdint>

#include "client/date_time.h"
#include "platform/clock.h"

namespace {

bool SameSecond(const host::LocalTime& a, const host::LocalTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second;
}

}  // namespace

void DATE_Today(DBDATE& date) {
  const host::LocalTime now = host::Now();
  date = DBDATE{static_cast<int16_t>(now.year), static_cast<uint8_t>(now.month),
                static_cast<uint8_t>(now.day)};
}

void TIME_Now(DBTIME& time) {
  const host::LocalTime now = host::Now();
  time = DBTIME{static_cast<uint8_t>(now.hour), static_cast<uint8_t>(now.minute),
                static_cast<uint8_t>(now.second)};
}

void DATI_Now(DBDATI& dati) {
  ClientCalendar& calendar = TheClientCalendar();
  if (calendar.now_sequence < 0) {
    // Start somewhere within the second, taken from the processor time used.
    long start = (host::ProcessorTimeMs() % 1000) * 1000;
    // The start lies in 0..999999: a remainder of -5 gives -5000 and then 995000.
    calendar.now_sequence = static_cast<int>(start < 0 ? start + 1000000 : start);
  }
  const host::LocalTime now = host::Now();
  if (calendar.now_seen && SameSecond(now, calendar.now_last)) {
    // Wrapping at 999999 keeps the value valid for DATI_IsValid. A new second takes over the
    // counter unchanged instead of restarting it at 0.
    calendar.now_sequence = calendar.now_sequence >= 999999 ? 0 : calendar.now_sequence + 1;
  } else {
    calendar.now_last = now;
    calendar.now_seen = true;
  }
  dati = DBDATI{static_cast<int16_t>(now.year),
                static_cast<uint8_t>(now.month),
                static_cast<uint8_t>(now.day),
                static_cast<uint8_t>(now.hour),
                static_cast<uint8_t>(now.minute),
                static_cast<uint8_t>(now.second),
                0,
                calendar.now_sequence};
}
