/*
 * Reads the system clocks afresh on each call, keeping no state of its own.
 */
#include "platform/clock.h"

#include <time.h>

#include <ctime>

namespace host {

LocalTime Now() {
  std::time_t seconds = std::time(nullptr);
  struct tm parts {};
  localtime_r(&seconds, &parts);
  // tm holds July 2003 as year 103, month 6.
  return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                   parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

long ProcessorTimeMs() {
  std::clock_t ticks = std::clock();
  if (ticks == static_cast<std::clock_t>(-1)) return 0;
  // Rounds down: at 1000000 ticks a second, 2500 ticks give 2.
  return static_cast<long>(ticks / (CLOCKS_PER_SEC / 1000));
}

uint64_t MonotonicNanos() {
  struct timespec ts {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Widened before multiplying, so a 32-bit tv_sec cannot overflow.
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000ULL + static_cast<uint64_t>(ts.tv_nsec);
}

}  // namespace host
