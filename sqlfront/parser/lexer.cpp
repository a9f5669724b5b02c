#include "sqlfront/parser/lexer.h"

#include <charconv>
#include <cstdint>
#include <string_view>

namespace {

struct Keyword {
  std::string_view word;
  Token code;
};

// Single-word keywords. Every one is reserved: it is never a name.
constexpr Keyword kKeywords[] = {
    {"ABORT", DBTK_ABORT},
    {"ALL", DBTK_ALL},
    {"AND", DBTK_AND},
    {"ASC", DBTK_ASC},
    {"BEGIN", DBTK_BEGIN},
    {"BETWEEN", DBTK_BETWEEN},
    {"BINARY", DBTK_BINARY},
    {"CHARACTER", DBTK_CHARACTER},
    {"CLOSE", DBTK_CLOSE},
    {"COMMIT", DBTK_COMMIT},
    {"COUNT", DBTK_COUNT},
    {"CURSOR", DBTK_CURSOR},
    {"DATABASE", DBTK_DATABASE},
    {"DATABASES", DBTK_DATABASES},
    {"DATE", DBTK_DATE},
    {"DECLARE", DBTK_DECLARE},
    {"DESC", DBTK_DESC},
    {"DISTINCT", DBTK_DISTINCT},
    {"END", DBTK_END},
    {"EXISTS", DBTK_EXISTS},
    {"FETCH", DBTK_FETCH},
    {"FLOAT", DBTK_FLOAT},
    {"FOR", DBTK_FOR},
    {"FROM", DBTK_FROM},
    {"IN", DBTK_IN},
    {"INDEX", DBTK_INDEX},
    {"INDICES", DBTK_INDICES},
    {"INTEGER", DBTK_INTEGER},
    {"LIKE", DBTK_LIKE},
    {"MAX", DBTK_MAX},
    {"MIN", DBTK_MIN},
    {"NOT", DBTK_NOT},
    {"NULL", DBTK_NULL},
    {"ON", DBTK_ON},
    {"OR", DBTK_OR},
    {"SAVE", DBTK_SAVE},
    {"SECURE", DBTK_SECURE},
    {"SELECT", DBTK_SELECT},
    {"SET", DBTK_SET},
    {"SHOW", DBTK_SHOW},
    {"SMALLINT", DBTK_SMALLINT},
    {"STATIC", DBTK_STATIC},
    {"STOP", DBTK_STOP},
    {"TABLE", DBTK_TABLE},
    {"TABLES", DBTK_TABLES},
    {"TIME", DBTK_TIME},
    {"TIMESTAMP", DBTK_TIMESTAMP},
    {"UPDATE", DBTK_UPDATE},
    {"VALUES", DBTK_VALUES},
    {"WHERE", DBTK_WHERE},
};

// One step of a phrase: after the words `so_far`, the word `next` either
// completes the phrase (a code) or leads on to a further word (kContinues).
constexpr Token kContinues = 0;
struct PhraseStep {
  std::string_view so_far;
  std::string_view next;
  Token code;
};

constexpr PhraseStep kPhraseSteps[] = {
    {"CREATE", "TABLE", DBTK_CREATETABLE},
    {"CREATE", "INDEX", DBTK_CREATEINDEX},
    {"CREATE", "UNIQUE", kContinues},
    {"CREATE", "DATABASE", DBTK_CREATEDATABASE},
    {"CREATE UNIQUE", "INDEX", DBTK_CREATEUNIQUEINDEX},
    {"DROP", "TABLE", DBTK_DROPTABLE},
    {"DROP", "INDEX", DBTK_DROPINDEX},
    {"DROP", "DATABASE", DBTK_DROPDATABASE},
    {"DELETE", "FROM", DBTK_DELETEFROM},
    {"INSERT", "INTO", DBTK_INSERTINTO},
    {"ORDER", "BY", DBTK_ORDERBY},
};

// The first words of phrases are reserved as well: alone they fail.
constexpr std::string_view kPhraseStarts[] = {"CREATE", "DROP", "DELETE", "INSERT", "ORDER"};

constexpr bool IsWordChar(char c) {
  return SqlIsLetter(c) || SqlIsDigit(c) || c == '_';
}

void SkipSpace(const SqlLexerState& lx, size_t& pos) {
  while (SqlIsSpace(lx.text[pos])) ++pos;
}

// Keywords are compared on the text itself, so the run of letters that
// starts a word is upper-cased in place first.
void UpperCaseLetterRun(SqlLexerState& lx, size_t pos) {
  for (; SqlIsLetter(lx.text[pos]); ++pos) lx.text[pos] = SqlToUpper(lx.text[pos]);
}

// A keyword matches when its letters stand at `pos` and no letter, digit
// or '_' follows them.
bool MatchesWord(const SqlLexerState& lx, size_t pos, std::string_view word) {
  for (size_t i = 0; i < word.size(); ++i) {
    if (lx.text[pos + i] != word[i]) return false;  // also stops at the NUL
  }
  return !IsWordChar(lx.text[pos + word.size()]);
}

// Reads the words after a phrase's first word. 1 with the phrase's code,
// or 0 with the words read so far in the token text.
int ReadPhrase(SqlLexerState& lx, std::string_view first, Token& code, std::string& token_text) {
  std::string so_far(first);
  lx.position += first.size();
  for (;;) {
    SkipSpace(lx, lx.position);
    UpperCaseLetterRun(lx, lx.position);
    const PhraseStep* step = nullptr;
    for (const PhraseStep& s : kPhraseSteps) {
      if (s.so_far == so_far && MatchesWord(lx, lx.position, s.next)) {
        step = &s;
        break;
      }
    }
    if (step == nullptr) {
      token_text = so_far;
      return 0;
    }
    lx.position += step->next.size();
    if (step->code != kContinues) {
      code = step->code;
      return 1;
    }
    so_far += ' ';
    so_far += step->next;
  }
}

int ReadWord(SqlLexerState& lx, Token& code, std::string& token_text) {
  UpperCaseLetterRun(lx, lx.position);
  for (const Keyword& k : kKeywords) {
    if (k.word[0] == lx.text[lx.position] && MatchesWord(lx, lx.position, k.word)) {
      code = k.code;
      lx.position += k.word.size();
      return 1;
    }
  }
  for (std::string_view start : kPhraseStarts) {
    if (MatchesWord(lx, lx.position, start)) return ReadPhrase(lx, start, code, token_text);
  }
  // A name: the characters beyond the letter run are upper-cased in the
  // token text only.
  while (IsWordChar(lx.text[lx.position])) {
    token_text += SqlToUpper(lx.text[lx.position]);
    ++lx.position;
    if (token_text.size() > static_cast<size_t>(kSqlMaxNameLength)) {
      token_text = "Syntax error: name too long (" + token_text + "...)";
      return 0;
    }
  }
  code = DBTK_IDENTIFIER;
  return 1;
}

std::string TooLongMessage() {
  return "Syntax error: string too long (max = " + std::to_string(kSqlTokenTextSize) + ")";
}

// Appends one character to a string's or number's text; false when the
// text would no longer fit the token buffer with its NUL.
bool AppendFits(std::string& token_text, char c) {
  if (token_text.size() >= static_cast<size_t>(kSqlTokenTextSize - 1)) return false;
  token_text += c;
  return true;
}

int ReadString(SqlLexerState& lx, Token& code, std::string& token_text) {
  size_t pos = lx.position + 1;  // past the opening quote
  for (;;) {
    char c = lx.text[pos];
    if (c == '\'') break;
    if (c == '\\') c = lx.text[++pos];  // the backslash is dropped
    if (c == '\0') {
      lx.position = pos;
      token_text = "Syntax error: unexpected end of string (" + token_text + ")";
      return 0;
    }
    if (!AppendFits(token_text, c)) {
      lx.position = pos;
      token_text = TooLongMessage();
      return 0;
    }
    ++pos;
  }
  lx.position = pos + 1;  // past the closing quote
  code = DBTK_STRINGVAL;
  return 1;
}

int ReadNumber(SqlLexerState& lx, Token& code, std::string& token_text) {
  size_t pos = lx.position;
  if (lx.text[pos] == '-') {
    ++pos;
    SkipSpace(lx, pos);
    if (!SqlIsDigit(lx.text[pos])) {
      // A '-' that starts no number is consumed with the white space after it.
      lx.position = pos;
      return 1;
    }
    token_text += '-';
  }
  bool fits = true;
  auto copy_digits = [&] {
    while (fits && SqlIsDigit(lx.text[pos])) fits = AppendFits(token_text, lx.text[pos++]);
  };
  Token kind = DBTK_INTEGERVAL;
  copy_digits();
  if (fits && lx.text[pos] == '.') {
    fits = AppendFits(token_text, lx.text[pos++]);
    kind = DBTK_FLOATVAL;
    copy_digits();
  }
  if (fits && (lx.text[pos] == 'e' || lx.text[pos] == 'E')) {
    fits = AppendFits(token_text, 'E');
    ++pos;
    if (fits && (lx.text[pos] == '+' || lx.text[pos] == '-')) {
      fits = AppendFits(token_text, lx.text[pos++]);
    }
    if (fits && !SqlIsDigit(lx.text[pos])) {
      // An exponent without digits is no number; what was read is consumed.
      lx.position = pos;
      return 1;
    }
    kind = DBTK_FLOATVAL;
    copy_digits();
  }
  lx.position = pos;
  if (!fits) {
    token_text = TooLongMessage();
    return 0;
  }
  if (kind == DBTK_INTEGERVAL) {
    int32_t value = 0;
    const char* end = token_text.data() + token_text.size();
    auto [ptr, ec] = std::from_chars(token_text.data(), end, value);
    if (ec == std::errc::result_out_of_range) kind = DBTK_FLOATVAL;
  }
  code = kind;
  return 1;
}

// Operators and punctuation; 0 for a character that starts none.
Token OperatorAt(const char* p, size_t& length) {
  length = 1;
  switch (p[0]) {
    case '(':
      return DBTK_LPAREN;
    case ')':
      return DBTK_RPAREN;
    case ',':
      return DBTK_COMMA;
    case '.':
      return DBTK_DOT;
    case ';':
      return DBTK_END;
    case '*':
      return DBTK_STAR;
    case '=':
      return DBTK_EQ;
    case '<':
      if (p[1] == '=') {
        length = 2;
        return DBTK_LE;
      }
      if (p[1] == '>') {
        length = 2;
        return DBTK_NE;
      }
      return DBTK_LT;
    case '>':
      if (p[1] == '=') {
        length = 2;
        return DBTK_GE;
      }
      return DBTK_GT;
    default:
      return 0;
  }
}

}  // namespace

int SQL_GetToken(SqlLexerState& lexer, Token& code, std::string& token_text) {
  code = DBTK_NONE;
  token_text.clear();
  SkipSpace(lexer, lexer.position);
  char c = lexer.text[lexer.position];
  if (SqlIsLetter(c)) return ReadWord(lexer, code, token_text);

  size_t length = 0;
  if (Token op = OperatorAt(lexer.text + lexer.position, length); op != 0) {
    code = op;
    lexer.position += length;
    return 1;
  }
  if (c == '\'') return ReadString(lexer, code, token_text);
  if (c == '-' || SqlIsDigit(c)) return ReadNumber(lexer, code, token_text);
  // Anything else, the end of the text included, starts no token and is
  // not consumed.
  return 1;
}
