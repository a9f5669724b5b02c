#pragma once
// The engine-wide error reporter. It formats with conversions of its own
// (not printf's): %d takes an int and %ld a long, both shown as a 32-bit
// integer, %s a text, %lf a double and %f a double shown at single
// precision; each may carry flag characters ("-+ #0") and width digits. Any
// other conversion prints "???" and takes no argument; "%%" prints nothing.
// The message is cut at 999 characters and written to standard error.
//
// Outside text (a statement, a name, a value) is always passed as a "%s"
// argument, never as the format.

#include <cstdarg>
#include <functional>
#include <string>
#include <string_view>

inline constexpr int kErrorMessageMax = 999;

void DB_Error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The formatting alone, for callers that collect messages instead of printing them.
std::string DB_FormatV(const char* format, va_list args);
std::string DB_Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Tests capture what the reporter writes; an empty sink restores standard error.
using ErrorSink = std::function<void(std::string_view)>;
void DB_SetErrorSink(ErrorSink sink);
