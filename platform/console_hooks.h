#pragma once
// Lets tests drive the console without a terminal: a byte source in place of
// standard input, a sink in place of standard output and error, and a fixed
// choice of conversion in place of the locale's.

#include <functional>
#include <optional>
#include <string_view>

namespace host {

// Raw input bytes (before the UTF-8 conversion), kEndOfInput at the end.
// Setting a source (or an empty one, which means standard input again) starts
// a fresh input: the end is no longer remembered.
using ConsoleByteSource = std::function<int()>;
void ConsoleSetInputSource(ConsoleByteSource source);

enum class ConsoleStream { kOut, kErr };
// Receives the bytes as they would have been written (after the conversion).
// An empty sink means standard output and error again.
using ConsoleOutputSink = std::function<void(ConsoleStream, std::string_view)>;
void ConsoleSetOutputSink(ConsoleOutputSink sink);

// Forces the UTF-8 conversion on or off; none goes back to the locale.
void ConsoleSetUtf8(std::optional<bool> use_utf8);

}  // namespace host
