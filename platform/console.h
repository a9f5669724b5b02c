#pragma once
// The console as the phone book sees it: code page 850 bytes inside, the
// terminal's encoding outside. In a UTF-8 locale typed UTF-8 sequences of
// characters that CP850 has arrive as their CP850 bytes, and CP850 bytes from
// 0x80 up are shown as UTF-8; in any other locale bytes pass unchanged.
// A typed character CP850 lacks arrives as kUnmappableInput (platform/cp850.h).

#include <string>
#include <string_view>

namespace host {

inline constexpr int kEndOfInput = -1;

// Next input byte (0..255, CP850) from standard input, or kEndOfInput.
// Standard output is flushed before the read blocks, so prompts show. Once
// the input has ended every later call reports the end at once; a signal
// that asks for the end (platform/quit_signals.h) ends the input too.
[[nodiscard]] int ConsoleGetChar();

// Whether the input has ended (or a signal asked for the end, which counts
// the same), so that every later read reports the end.
[[nodiscard]] bool ConsoleInputEnded();
// Whether a user types the input: standard input is a terminal and no test
// source stands in for it.
[[nodiscard]] bool ConsoleInputIsTerminal();
// Overwrites the input already read from the console in every buffer the
// console layer keeps, so that a typed password does not stay in memory;
// input that was read ahead and not handed out yet stays.
void ConsoleForgetTypedInput();

// Writes to standard output / standard error with the output conversion.
void ConsoleWrite(std::string_view cp850_text);
void ConsoleWriteErr(std::string_view cp850_text);

// A text of the host system (a file path, say) made ready for ConsoleWrite,
// so that it appears as the host spells it: in UTF-8 mode each character
// becomes its CP850 byte, and one that CP850 lacks (or a malformed sequence)
// becomes '?'; in any other locale it passes unchanged.
std::string ConsoleHostText(std::string_view host_text);

// printf formatting of any length, written with ConsoleWrite / ConsoleWriteErr.
void ConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ConsolePrintfErr(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Terminal echo for password entry; both do nothing when standard input is
// not a terminal. Echo is restored on every way the process ends.
void ConsoleEchoOff();
void ConsoleEchoOn();

// Puts the terminal back into the mode it had before ConsoleEchoOff; does
// nothing when echo is not off. Safe inside a signal handler.
void ConsoleRestoreTerminal();

// Whether the locale's character set is UTF-8. The first of LC_ALL, LC_CTYPE
// and LANG that is set and not empty decides (nullptr: unset); none set is
// the C locale.
[[nodiscard]] bool LocaleIsUtf8(const char* lc_all, const char* lc_ctype, const char* lang);
// The console's choice, taken from the environment at first use.
[[nodiscard]] bool ConsoleUsesUtf8();

}  // namespace host
