#pragma once
// Clocks: local calendar time, processor time, a monotonic counter.

#include <cstdint>

namespace host {

struct LocalTime {
  int year;    // e.g. 2026
  int month;   // 1..12
  int day;     // 1..31
  int hour;    // 0..23
  int minute;  // 0..59
  int second;  // 0..59 (60 on a leap second)
};

LocalTime Now();            // localtime_r of the current second
long ProcessorTimeMs();     // clock() in milliseconds
uint64_t MonotonicNanos();  // CLOCK_MONOTONIC in nanoseconds

}  // namespace host
