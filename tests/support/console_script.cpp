/*
 * Feeds the console layer from `input_` and collects its output through two callbacks that capture
 * this object, which is why the destructor must remove them.
 */
#include "tests/support/console_script.h"

#include "platform/console.h"
#include "platform/console_hooks.h"

namespace test_support {

ConsoleScript::ConsoleScript(std::string_view input, bool utf8) : input_(input) {
  host::ConsoleSetUtf8(utf8);
  host::ConsoleSetInputSource([this]() -> int {
    if (pos_ >= input_.size()) return host::kEndOfInput;
    // The cast keeps bytes above 127 from becoming negative where char is signed.
    return static_cast<unsigned char>(input_[pos_++]);
  });
  host::ConsoleSetOutputSink([this](host::ConsoleStream stream, std::string_view bytes) {
    (stream == host::ConsoleStream::kOut ? out_ : err_).append(bytes);
  });
}

ConsoleScript::~ConsoleScript() {
  host::ConsoleSetInputSource({});
  host::ConsoleSetOutputSink({});
  host::ConsoleSetUtf8(std::nullopt);
}

}  // namespace test_support
