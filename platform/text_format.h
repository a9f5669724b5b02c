#pragma once
// printf formatting into a growable string: texts of any length, never cut.

#include <cstdarg>
#include <string>

namespace host {

std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatTextV(const char* format, va_list args);

}  // namespace host
