#pragma once
// Drives the console layer from a test: the typed input is a fixed text, and
// what the program prints is collected per stream. The conversion is off (as
// in the C locale) unless the test asks for UTF-8.

#include <string>
#include <string_view>

namespace test_support {

class ConsoleScript {
 public:
  explicit ConsoleScript(std::string_view input, bool utf8 = false);
  ~ConsoleScript();
  ConsoleScript(const ConsoleScript&) = delete;
  ConsoleScript& operator=(const ConsoleScript&) = delete;

  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }
  // The input not read yet.
  std::string rest() const { return input_.substr(pos_); }

 private:
  std::string input_;
  size_t pos_ = 0;
  std::string out_;
  std::string err_;
};

}  // namespace test_support
