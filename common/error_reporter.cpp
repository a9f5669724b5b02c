#include "common/error_reporter.h"

#include <cstdint>
#include <cstring>

#include "platform/console.h"
#include "platform/text_format.h"

namespace {

ErrorSink& Sink() {
  static ErrorSink sink;
  return sink;
}

// Formats one conversion through printf with the flags and width that were
// given; the conversion letters themselves are fixed by the caller.
template <typename T>
void AppendWithSpec(std::string& out, std::string_view flags_width, const char* conv, T value) {
  std::string spec = "%";
  spec.append(flags_width);
  spec.append(conv);
  out += host::FormatText(spec.c_str(), value);
}

// Writes one message to the test sink, or else to standard error.
void Report(const std::string& text) {
  if (Sink()) {
    Sink()(text);
    return;
  }
  host::ConsoleWriteErr(text);
}

}  // namespace

std::string DB_FormatV(const char* format, va_list args) {
  std::string out;
  if (!format) return out;
  va_list ap;
  va_copy(ap, args);
  const char* p = format;
  while (*p && out.size() < static_cast<size_t>(kErrorMessageMax)) {
    if (*p != '%') {
      out.push_back(*p++);
      continue;
    }
    const char* spec_start = ++p;
    while (*p && std::strchr("-+ #0", *p)) ++p;
    // Width digits; a width beyond what a message can hold is clamped so a
    // hostile format cannot ask snprintf for megabytes.
    const char* width_start = p;
    while (*p >= '0' && *p <= '9') ++p;
    std::string flags_width(spec_start, static_cast<size_t>(width_start - spec_start));
    std::string width(width_start, static_cast<size_t>(p - width_start));
    if (width.size() > 3) width = "999";
    flags_width += width;
    if (*p == '%') {  // a doubled percent sign prints nothing
      ++p;
    } else if (*p == 'd') {
      AppendWithSpec(out, flags_width, "d", static_cast<int>(va_arg(ap, int)));
      ++p;
    } else if (p[0] == 'l' && p[1] == 'd') {
      // Callers pass a long (the compiler checks %ld that way); the value
      // shown is its 32-bit integer.
      AppendWithSpec(out, flags_width, "d", static_cast<int32_t>(va_arg(ap, long)));
      p += 2;
    } else if (p[0] == 'l' && p[1] == 'f') {
      AppendWithSpec(out, flags_width, "f", va_arg(ap, double));
      p += 2;
    } else if (*p == 'f') {
      AppendWithSpec(out, flags_width, "f",
                     static_cast<double>(static_cast<float>(va_arg(ap, double))));
      ++p;
    } else if (*p == 's') {
      const char* s = va_arg(ap, const char*);
      if (!s) s = "(null)";
      // Texts can be long; only the part that still fits matters.
      if (flags_width.empty()) {
        size_t room = static_cast<size_t>(kErrorMessageMax) - out.size();
        out.append(s, strnlen(s, room));
      } else {
        AppendWithSpec(out, flags_width, "s", s);
      }
      ++p;
    } else {
      out.append(3, '?');
      if (*p) ++p;
    }
  }
  va_end(ap);
  if (out.size() > static_cast<size_t>(kErrorMessageMax)) out.resize(kErrorMessageMax);
  return out;
}

std::string DB_Format(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string s = DB_FormatV(format, ap);
  va_end(ap);
  return s;
}

void DB_Error(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  Report(DB_FormatV(format, ap));
  va_end(ap);
}

void DB_SetErrorSink(ErrorSink sink) {
  Sink() = std::move(sink);
}
