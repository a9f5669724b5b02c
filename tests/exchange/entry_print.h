#pragma once
// Entries shown field by field in test failures.

#include <ostream>

#include "exchange/exchange_entry.h"

namespace exchange {

inline void PrintTo(const Entry& entry, std::ostream* out) {
  *out << "{";
  for (int i = 0; i < kFieldCount; ++i) *out << (i ? "|" : "") << entry.fields[i];
  *out << "}";
}

}  // namespace exchange
