/*
 * Measures the formatted length first, then writes into a string of that size; an empty or failed
 * measurement gives an empty string.
 */
#include "client/text_format.h"

#include <cstdarg>
#include <cstdio>

std::string FormatClientText(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  va_list measure;
  // Measuring consumes its argument list, so the second pass needs its own.
  va_copy(measure, ap);
  int n = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  std::string out;
  if (n > 0) {
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), format, ap);
    out.resize(static_cast<size_t>(n));
  }
  va_end(ap);
  return out;
}
