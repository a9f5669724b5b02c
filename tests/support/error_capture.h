#pragma once
// Collects what the engine-wide error reporter writes while it lives.

#include <string>

#include "common/error_reporter.h"

namespace testsupport {

class ErrorCapture {
 public:
  ErrorCapture() {
    DB_SetErrorSink([this](std::string_view text) { text_.append(text); });
  }
  ~ErrorCapture() { DB_SetErrorSink({}); }
  ErrorCapture(const ErrorCapture&) = delete;
  ErrorCapture& operator=(const ErrorCapture&) = delete;

  const std::string& text() const { return text_; }
  void clear() { text_.clear(); }

 private:
  std::string text_;
};

}  // namespace testsupport
