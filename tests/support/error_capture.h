#pragma once
// Collects what the engine-wide error reporter writes while it lives.

#include <string>
#include <utility>

#include "common/error_reporter.h"

namespace test_support {

class CapturedErrors {
 public:
  CapturedErrors() {
    DB_SetErrorSink([this](std::string_view text) { text_.append(text); });
  }
  ~CapturedErrors() { DB_SetErrorSink({}); }
  CapturedErrors(const CapturedErrors&) = delete;
  CapturedErrors& operator=(const CapturedErrors&) = delete;

  const std::string& text() const { return text_; }
  void clear() { text_.clear(); }
  // What was written since the last call (or the start), forgotten.
  std::string Take() { return std::exchange(text_, std::string()); }

 private:
  std::string text_;
};

}  // namespace test_support
