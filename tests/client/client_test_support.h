#pragma once
// Helpers of the client library tests: the shared capture of what the error
// reporter prints, and putting the library's process-wide state back to its
// start.

#include <string>

#include "client/date_time.h"
#include "client/random.h"
#include "client/value_strings.h"
#include "tests/support/error_capture.h"

inline void ResetClientState() {
  ValueStringPool& pool = TheValueStringPool();
  pool.hold_count = 0;
  pool.pooled.clear();
  pool.beyond_limit.clear();
  pool.warn_limit = 1;
  pool.decimals = -1;
  TheClientCalendar() = ClientCalendar{};
  TheRandomGenerator() = RandomGenerator{};
}
