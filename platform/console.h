#pragma once
// The console as the phone book sees it: code page 850 bytes inside, the
// terminal's encoding outside. In a UTF-8 locale typed UTF-8 sequences of
// characters that CP850 has arrive as their CP850 bytes, and CP850 bytes from
// 0x80 up are shown as UTF-8; in any other locale bytes pass unchanged.

#include <string_view>

namespace host {

inline constexpr int kEndOfInput = -1;

// Next input byte (0..255, CP850) from standard input, or kEndOfInput.
int ConsoleGetChar();

// Writes to standard output / standard error with the output conversion.
void ConsoleWrite(std::string_view cp850_text);
void ConsoleWriteErr(std::string_view cp850_text);
void ConsoleFlush();

// Terminal echo for password entry; both do nothing when standard input is
// not a terminal. Echo is restored on every way the process ends.
void ConsoleEchoOff();
void ConsoleEchoOn();

}  // namespace host
