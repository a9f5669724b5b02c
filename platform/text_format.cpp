/*
 * Formats in two passes: the first only measures the length, the second writes into a string of
 * that size.
 */
#include "platform/text_format.h"

#include <cstdio>

namespace host {

std::string FormatTextV(const char* format, va_list args) {
  // Measuring uses up a va_list, so it works on a copy and leaves args for the second pass.
  va_list measure;
  va_copy(measure, args);
  int n = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (n <= 0) return {};
  std::string text(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(static_cast<size_t>(n));
  return text;
}

std::string FormatText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatTextV(format, args);
  va_end(args);
  return text;
}

}  // namespace host
