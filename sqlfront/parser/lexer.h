#pragma once
// The SQL lexer: cuts a statement's text into one-byte token codes. Keywords
// are matched without regard to case; the phrases (CREATE TABLE, ORDER BY,
// ...) are single tokens. Names, strings and numbers also yield their text.
//
// Character classes are the C locale's, tested by hand: bytes above 0x7F
// are never letters, whatever the process locale says.

#include <cstddef>
#include <string>

#include "wire/tokens.h"

// Names keep at most this many characters.
inline constexpr int kSqlMaxNameLength = 31;
// The token text holds at most this many bytes with its NUL; a string or a
// number that would not fit fails.
inline constexpr int kSqlTokenTextSize = 10000;

// What the lexer reads: the NUL-terminated text and the position of the
// next unread character. The lexer upper-cases letters of the text in place
// (the run of letters that starts a word), so the text must be writable.
struct SqlLexerState {
  char* text = nullptr;
  size_t position = 0;
};

// Reads one token. Returns 1 when it yielded a token (the no-token code '-'
// and the end of the text included), 0 on a lexer failure with a short
// description in `token_text`. `token_text` is emptied first and stays empty
// for keywords, operators and punctuation.
[[nodiscard]] int SQL_GetToken(SqlLexerState& lexer, Token& code, std::string& token_text);

// C-locale classes, safe for any byte value.
[[nodiscard]] constexpr bool SqlIsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
[[nodiscard]] constexpr bool SqlIsDigit(char c) {
  return c >= '0' && c <= '9';
}
[[nodiscard]] constexpr bool SqlIsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
constexpr char SqlToUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
