#pragma once
// Line-oriented console input: a line reader that accepts only characters
// of a given set, field entry with length limits and "q" to abort, field
// entry with a default, password entry without echo, and a yes/no answer.
//
// The end of standard input counts as the answer "q" at every prompt, so the
// program never waits or loops on a closed input.

#include <string>
#include <string_view>

// Lines are read into buffers of this size; a longer line keeps its first
// kLineBufferSize - 1 characters and loses the rest.
inline constexpr int kLineBufferSize = 10000;

// The allowed-character sets. Ranges are written "a-z"; a leading "-" stands
// for itself. Umlauts are written in code page 1252 and match the code page
// 850 bytes the console delivers (see Char_Allowed).
inline constexpr std::string_view kCommandCharacters = "qhtacdflsgienr ";
inline constexpr std::string_view kFieldCharacters =
    "-+a-zA-Z/ _0-9\xE4\xF6\xFC\xC4\xD6\xDC\xDF*@.(),;'%=<>?!";
inline constexpr std::string_view kPasswordCharacters =
    "-+a-zA-Z/ _0-9\xE4\xF6\xFC\xC4\xD6\xDC\xDF*@.(),;'%=<>";

// 1 when the typed character (0..255) belongs to the set.
[[nodiscard]] int Char_Allowed(std::string_view set, int c);

// Reads one line into `line`: its length (0 for an empty line), or -1 after a
// character outside the set, which is reported on standard error while the
// rest of the line is dropped; a control character is shown as "^" and a
// letter ("^[" for escape), delete as "^?". At the end of input the line is "q".
[[nodiscard]] int Read_Line(std::string_view set, std::string& line);

// Prompts (with "# " when the prompt is empty) and reads a field of min..max
// characters. 1 with the text in `buffer`; 0 when the user typed "q". A line
// with a refused character asks again, also when the field may be empty.
[[nodiscard]] int Input_Field(std::string_view prompt, std::string& buffer, int max, int min);

// Like Input_Field, showing the current value, which an empty line keeps.
// A line with a refused character asks again.
[[nodiscard]] int Input_Field_Default(std::string_view prompt, std::string_view current,
                                      std::string& buffer, int max);

// Like Input_Field with the password characters and the echo off.
[[nodiscard]] int Input_Password(std::string_view prompt, std::string& buffer, int max, int min);

void Console_Echo_Off();
void Console_Echo_On();

// Reads lines until one begins with "y" (1) or "n" (0); the end of input is no.
[[nodiscard]] int Ask_YesNo();
