#include "sqlfront/parser/lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "request_tokens.h"

namespace {

using parser_test::CodeText;

// Lexes the whole text and renders each call: "code" or "code:text" for a
// token, "-@pos" for the no-token code with the position after it, and
// "!text" for a failure. Stops at a failure or at a '-' that consumed
// nothing but white space (the character there starts no token).
std::string Lex(std::string text) {
  SqlLexerState lexer{text.data(), 0};
  std::string out;
  for (int calls = 0; calls < 1000; ++calls) {
    size_t before = lexer.position;
    Token code = 0;
    std::string token_text = "stale";
    int ok = SQL_GetToken(lexer, code, token_text);
    if (!out.empty()) out += ' ';
    if (!ok) return out + "!" + token_text;
    if (code == DBTK_NONE) {
      out += "-@" + std::to_string(lexer.position);
      bool only_space = true;
      for (size_t i = before; i < lexer.position; ++i) only_space &= SqlIsSpace(text[i]);
      if (only_space) return out;
      continue;
    }
    out += CodeText(code);
    if (!token_text.empty()) out += ":" + token_text;
  }
  return out + " <runaway>";
}

struct LexCase {
  std::string text;
  std::string tokens;
};

void RunCases(const std::vector<LexCase>& cases) {
  for (const LexCase& c : cases) EXPECT_EQ(Lex(c.text), c.tokens) << "text: " << c.text;
}

TEST(Lexer, KeywordsNamesAndPhrases) {
  RunCases({
      {"select Name from Telnr", "u a:NAME v a:TELNR -@22"},
      {"DATABASES", "\\xF6 -@9"},
      {"DATABASE", "} -@8"},
      {"DATABASEX", "a:DATABASEX -@9"},
      {"create   unique\nindex", "n -@21"},
      {"CREATE UNIQUE KEY", "!CREATE UNIQUE"},
      {"CREATE UNIQUEINDEX", "!CREATE"},
      {"CREATE TABLES", "!CREATE"},
      {"CREATE", "!CREATE"},
      {"DROP x", "!DROP"},
      {"DELETE", "!DELETE"},
      {"INSERT(", "!INSERT"},
      {"CREATEX CREATE_TABLE", "a:CREATEX a:CREATE_TABLE -@20"},
      {"ORDERS", "a:ORDERS -@6"},
      {"ORDER BYTE", "!ORDER"},
      {"order\tby", "H -@8"},
      {"INDEX_1 FROM1", "a:INDEX_1 a:FROM1 -@13"},
      {"END;", "x x -@4"},
      {"create database  drop table drop index drop database create index", "k p q o m -@65"},
      {"delete from insert into", "t r -@23"},
      {"COUNT(*) IN(", "C A W B M A -@12"},
      {"n1x_y2", "a:N1X_Y2 -@6"},
  });
}

TEST(Lexer, EveryKeywordHasItsCode) {
  EXPECT_EQ(Lex("abort all and asc begin between binary character close commit count cursor"),
            "( % y [ ) Y \\xA6 0 & / C Z -@74");
  EXPECT_EQ(Lex("database databases date declare desc distinct end exists fetch float for from"),
            "} \\xF6 4 $ ] 7 x L \\xA7 3 ! v -@77");
  EXPECT_EQ(Lex("in index indices integer like max min not null on or save secure select set"),
            "M 9 \\xE4 2 V J I T F j z { \\xC4 u U -@75");
  EXPECT_EQ(Lex("show smallint static stop table tables time timestamp update values where"),
            "8 1 \\xDF \\xD6 ? \\xFC 5 6 s X w -@73");
}

TEST(Lexer, NameLength) {
  std::string name31(31, 'n');
  std::string name32(32, 'n');
  EXPECT_EQ(Lex(name31), "a:" + std::string(31, 'N') + " -@31");
  EXPECT_EQ(Lex(name32 + "xyz"), "!Syntax error: name too long (" + std::string(32, 'N') + "...)");
}

TEST(Lexer, OperatorsAndCharactersThatStartNoToken) {
  RunCases({
      {"( ) , . ; * = < <= <> > >=", "A B E D x W R N P S O Q -@26"},
      {"<>= =<", "S R R N -@6"},
      {"a != b", "a:A -@2"},
      {"!", "-@0"},
      {"+1", "-@0"},
      {"_A", "-@0"},
      {"/ :", "-@0"},
      // Bytes above 0x7F are never letters, not even inside a name.
      {"AB\xC4"
       "CD",
       "a:AB -@2"},
      {"\xE4", "-@0"},
      {"", "-@0"},
      {"   \t\r\n\v\f", "-@8"},
  });
}

TEST(Lexer, EndOfTextEveryTime) {
  std::string text = "x";
  SqlLexerState lexer{text.data(), 0};
  Token code = 0;
  std::string token_text;
  ASSERT_EQ(SQL_GetToken(lexer, code, token_text), 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(SQL_GetToken(lexer, code, token_text), 1);
    EXPECT_EQ(code, DBTK_NONE);
    EXPECT_EQ(lexer.position, 1u);
  }
}

TEST(Lexer, Strings) {
  RunCases({
      {"'It\\'s'", "f:It's -@7"},
      {"'It''s'", "f:It f:s -@7"},
      {"'a\\\\b' 'MiXed ; (x)'", "f:a\\b f:MiXed ; (x) -@20"},
      {"''", "f -@2"},
      {"'abc", "!Syntax error: unexpected end of string (abc)"},
      {"'ab\\", "!Syntax error: unexpected end of string (ab)"},
  });
}

TEST(Lexer, StringAndNumberLengthLimit) {
  const std::string too_long = "!Syntax error: string too long (max = 10000)";
  std::string longest(9999, 'q');
  EXPECT_EQ(Lex("'" + longest + "'"), "f:" + longest + " -@10001");
  EXPECT_EQ(Lex("'" + longest + "q'"), too_long);
  EXPECT_EQ(Lex("'" + longest + "q"), too_long);
  // An escaped character counts once.
  std::string escaped;
  for (int i = 0; i < 9999; ++i) escaped += "\\'";
  EXPECT_EQ(Lex("'" + escaped + "'"), "f:" + std::string(9999, '\'') + " -@20000");
  // A number no integer can hold is a float; one the token text cannot hold fails.
  std::string digits(9999, '9');
  EXPECT_EQ(Lex(digits), "e:" + digits + " -@9999");
  EXPECT_EQ(Lex(digits + "9"), too_long);
  EXPECT_EQ(Lex(std::string(9998, '1') + ".5"), too_long);
}

TEST(Lexer, Numbers) {
  RunCases({
      {"-12", "d:-12 -@3"},
      {"- 12", "d:-12 -@4"},
      {"-\n\t12", "d:-12 -@5"},
      {"-x", "-@1 a:X -@2"},  // the '-' is consumed with the space after it
      {"- ;", "-@2 x -@3"},
      {"3.5E+2", "e:3.5E+2 -@6"},
      {"1.", "e:1. -@2"},
      {"1e", "-@2 -@2"},
      {"1e+;", "-@3 x -@4"},
      {"1e5 2E-3 7.e1", "e:1E5 e:2E-3 e:7.E1 -@13"},
      {".5", "D d:5 -@2"},
      {"1.2.3", "e:1.2 D d:3 -@5"},
      {"12AB", "d:12 a:AB -@4"},
      {"007", "d:007 -@3"},
      {"2147483647", "d:2147483647 -@10"},
      {"2147483648", "e:2147483648 -@10"},
      {"-2147483648", "d:-2147483648 -@11"},
      {"-2147483649", "e:-2147483649 -@11"},
      {"00000000000000000000042", "d:00000000000000000000042 -@23"},
      {"A-1", "a:A d:-1 -@3"},
  });
}

TEST(Lexer, UpperCasesLetterRunsInPlace) {
  // Keywords and the letter run at the start of a name are upper-cased in
  // the text itself; strings and the rest of a name are left alone.
  std::string text = "select nAme_x1 from 'abc' order   by x delete";
  SqlLexerState lexer{text.data(), 0};
  Token code = 0;
  std::string token_text;
  while (SQL_GetToken(lexer, code, token_text) == 1 && code != DBTK_NONE) {
  }
  EXPECT_EQ(text, "SELECT NAME_x1 FROM 'abc' ORDER   BY X DELETE");
}

}  // namespace
