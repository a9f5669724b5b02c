// The parser's token reading, message forms and request writing.
#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <utility>

#include "sqlfront/parser/statement_parser.h"
#include "wire/request_buffer.h"

namespace {

// Float literals are read in the C locale whatever locale the process runs in.
locale_t CLocale() {
  // Created on the first call and kept for the life of the process, so later float literals reuse
  // the same locale object.
  static locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c_locale;
}

}  // namespace

// The text is not copied: the lexer reads and upper-cases the caller's buffer, which must outlive
// the parser.
SqlParser::SqlParser(char* text, std::string& message) : message_(message) {
  lexer_.text = text;
  lexer_.position = 0;
}

// Accepts whichever token comes, so the caller must test token_ itself; `what` only words the
// message for a lexer failure.
bool SqlParser::Next(std::string_view what) {
  if (SQL_GetToken(lexer_, token_, token_text_)) return true;
  return Fail("Unexpected end of query (expected " + std::string(what) + ")");
}

bool SqlParser::Expect(Token code) {
  if (!SQL_GetToken(lexer_, token_, token_text_)) {
    // After a lexer failure token_text_ holds the lexer's own description, so that is what appears
    // between the quotes.
    return Fail("Unexpected end of file at '" + token_text_ + "'");
  }
  if (token_ == code) return true;
  return Fail(std::string("Syntax error: ") + REQ_TokenName(code) + " expected (found " +
              REQ_TokenName(token_) + ")");
}

bool SqlParser::Wrong(std::string_view what) {
  return Fail("Syntax error: " + std::string(what) + " expected (found '" + REQ_TokenName(token_) +
              "')");
}

// The constant false lets a rule report and give up in one return statement; a later call would
// replace the earlier message.
bool SqlParser::Fail(std::string message) {
  message_ = std::move(message);
  return false;
}

void SqlParser::Write(Token code) {
  DBquery_addtok(code);
}

void SqlParser::WriteName(Token code, const std::string& text) {
  DBquery_addtokstring(code, text.c_str());
}

int32_t SqlParser::CurrentInt() const {
  // The lexer yields 'd' only for texts that fit an int32.
  int32_t value = 0;
  // The lexer drops white space after a minus sign, so "- 5" arrives here as "-5" and converts
  // whole.
  std::from_chars(token_text_.data(), token_text_.data() + token_text_.size(), value);
  return value;
}

bool SqlParser::WriteLiteral() {
  switch (token_) {
    case DBTK_STRINGVAL:
      WriteName(DBTK_STRINGVAL, token_text_);
      return true;
    case DBTK_INTEGERVAL:
      DBquery_addtokint(DBTK_INTEGERVAL, CurrentInt());
      return true;
    case DBTK_FLOATVAL:
      // Whole numbers beyond int32 also come this way: the lexer marks 3000000000 as a float, so
      // it is written as a double.
      DBquery_addtokfloat(DBTK_FLOATVAL, strtod_l(token_text_.c_str(), nullptr, CLocale()));
      return true;
    default:
      // No message is written here; the caller words its own.
      return false;
  }
}

bool SqlParser::EnterNesting() {
  // Tested before counting, so nesting_ never goes above kSqlMaxNesting here.
  if (nesting_ >= kSqlMaxNesting) return Wrong("expression");
  ++nesting_;
  return true;
}
