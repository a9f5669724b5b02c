#include "app/console_input.h"

#include <string>

#include "app/password_hash.h"
#include "platform/console.h"
#include "platform/quit_signals.h"

namespace {

// The console's code page 850 bytes for the code page 1252 umlauts of the sets.
struct UmlautEquivalence {
  unsigned char in_set;
  unsigned char typed;
};
constexpr UmlautEquivalence kUmlauts[] = {
    {0xE4, 0x84},  // ä
    {0xC4, 0x8E},  // Ä
    {0xF6, 0x94},  // ö
    {0xD6, 0x99},  // Ö
    {0xFC, 0x81},  // ü
    {0xDC, 0x9A},  // Ü
    {0xDF, 0xE1},  // ß
};

bool TypedAsUmlaut(unsigned char set_char, int c) {
  for (const UmlautEquivalence& u : kUmlauts) {
    if (u.in_set == set_char) return c == u.typed;
  }
  return false;
}

// Drops the rest of a line, its line end included.
void SkipRestOfLine(int c) {
  while (c != '\n' && c != host::kEndOfInput) c = host::ConsoleGetChar();
}

// A refused character as the message shows it: a control byte written as
// it is could act on the terminal (an escape starts a control sequence, a
// carriage return overwrites the line), so it is written "^" and the byte
// plus 64 ("^[", "^M"), and delete as "^?".
std::string ShownCharacter(int c) {
  if (c < 32) return {'^', static_cast<char>(c + 64)};
  if (c == 127) return "^?";
  return std::string(1, static_cast<char>(c));
}

// Read_Line that also tells whether the input had ended, so that the entry
// loops can give up at once instead of asking again.
int ReadLine(std::string_view set, std::string& line, bool* ended) {
  line.clear();
  *ended = false;
  int c = host::ConsoleGetChar();
  if (c == host::kEndOfInput) {
    *ended = true;
    line.assign(1, 'q');
    return 1;
  }
  for (; c != '\n' && c != host::kEndOfInput; c = host::ConsoleGetChar()) {
    if (!Char_Allowed(set, c)) {
      host::ConsolePrintfErr("character '%s' is not valid!\n", ShownCharacter(c).c_str());
      SkipRestOfLine(c);
      line.clear();
      return -1;
    }
    // What the buffer cannot hold is dropped unread; the caller reports the
    // line as too long.
    if (line.size() < static_cast<size_t>(kLineBufferSize - 1))
      line.push_back(static_cast<char>(c));
  }
  // A line cut off by a signal that ends the program is no answer: the
  // prompt is given up as at the end of input.
  if (c == host::kEndOfInput && host::QuitRequestedBy() != 0) {
    *ended = true;
    line.assign(1, 'q');
    return 1;
  }
  return static_cast<int>(line.size());
}

void PrintPrompt(std::string_view prompt) {
  host::ConsoleWrite(prompt.empty() ? "# " : prompt);
}

// One answer to a field of min..max characters from the set: 1 with the text
// in buffer, 0 for "q" or the end of the input, -1 to ask again (the reason,
// when there is one, already shown). An empty line is taken when the field
// may be empty; a line with a refused character never is, since the user
// typed something else than nothing.
int ReadBoundedField(std::string_view set, std::string& line, std::string& buffer, int max,
                     int min) {
  bool ended;
  int n = ReadLine(set, line, &ended);
  if (ended) return 0;
  if (n < 0) return -1;
  if (n == 0) {
    if (min > 0) return -1;
    buffer.clear();
    return 1;
  }
  if (line == "q") return 0;
  if (n > max) {
    host::ConsolePrintf("string too long (max = %d)!\n", max);
  } else if (n < min) {
    host::ConsolePrintf("string too small (min = %d)!\n", min);
  } else {
    buffer = line;
    return 1;
  }
  return -1;
}

}  // namespace

int Char_Allowed(std::string_view set, int c) {
  size_t i = 0;
  if (!set.empty() && set[0] == '-') {
    if (c == '-') return 1;
    i = 1;
  }
  while (i < set.size()) {
    auto s = static_cast<unsigned char>(set[i]);
    // Set characters from 128 up are code page 1252 and never the typed byte.
    if (s < 128 && c == s) return 1;
    if (TypedAsUmlaut(s, c)) return 1;
    if (i + 2 < set.size() && set[i + 1] == '-') {
      auto last = static_cast<unsigned char>(set[i + 2]);
      if (c > s && c <= last) return 1;
      i += 3;
    } else {
      ++i;
    }
  }
  return 0;
}

int Read_Line(std::string_view set, std::string& line) {
  bool ended;
  return ReadLine(set, line, &ended);
}

int Input_Field(std::string_view prompt, std::string& buffer, int max, int min) {
  std::string line;
  for (;;) {
    PrintPrompt(prompt);
    int result = ReadBoundedField(kFieldCharacters, line, buffer, max, min);
    if (result >= 0) return result;
  }
}

int Input_Field_Default(std::string_view prompt, std::string_view current, std::string& buffer,
                        int max) {
  // The current value may be the buffer itself: keep a copy.
  const std::string current_value(current);
  std::string line;
  for (;;) {
    PrintPrompt(prompt);
    if (!current_value.empty()) {
      host::ConsoleWrite("(");
      host::ConsoleWrite(current_value);
      host::ConsoleWrite(") ");
    }
    bool ended;
    int n = ReadLine(kFieldCharacters, line, &ended);
    if (ended) return 0;
    if (n < 0) continue;  // already reported; the value stays undecided
    if (n > max) {
      host::ConsolePrintf("string too long (max = %d)!\n", max);
      continue;
    }
    if (line == "q") return 0;
    buffer = line.empty() ? current_value : line;
    return 1;
  }
}

int Input_Password(std::string_view prompt, std::string& buffer, int max, int min) {
  // The typed text is a password: it stays in one block of memory, which is
  // wiped at the end together with the console's copy of what was typed.
  // Growing the line would leave copies behind in freed memory.
  std::string line;
  line.reserve(kLineBufferSize);
  auto finish = [&line](int result) {
    Password_Wipe(line);
    host::ConsoleForgetTypedInput();
    host::ConsoleWrite("\n");
    Console_Echo_On();
    return result;
  };
  for (;;) {
    PrintPrompt(prompt);
    Console_Echo_Off();
    int result = ReadBoundedField(kPasswordCharacters, line, buffer, max, min);
    if (result >= 0) return finish(result);
  }
}

void Console_Echo_Off() {
  host::ConsoleEchoOff();
}
void Console_Echo_On() {
  host::ConsoleEchoOn();
}

int Ask_YesNo() {
  for (;;) {
    int first = host::ConsoleGetChar();
    if (first == host::kEndOfInput) return 0;
    SkipRestOfLine(first);
    if (first == 'y') return 1;
    if (first == 'n') return 0;
  }
}
