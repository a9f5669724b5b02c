#pragma once
// The statement parser's state and its grammar, one member function per
// rule. The rules live in several files by concern (top level and control
// statements, DDL, INSERT/UPDATE/DELETE, the select body, the WHERE
// condition); this header is private to the parser.
//
// Every rule returns true when it parsed its part, false after writing the
// one message of the failure; the first failure ends the parse. Rules start
// with their first token current and leave the token after their part
// current (one token of look-ahead).

#include <cstdint>
#include <string>
#include <string_view>

#include "sqlfront/parser/lexer.h"
#include "wire/tokens.h"

class SqlParser {
 public:
  SqlParser(char* text, std::string& message);

  bool Statement();    // a whole statement with its ';'
  bool WhereClause();  // a text that begins with WHERE

 private:
  // Reading tokens, each failing with the message form its name says.
  bool Next(std::string_view what);   // next(W)
  bool Expect(Token code);            // expect(T)
  bool Wrong(std::string_view what);  // wrong(W): the current token is not acceptable
  bool Fail(std::string message);
  void ReportUnknownCommand();

  // Writing the request.
  void Write(Token code);
  void WriteName(Token code, const std::string& text);
  void WriteCurrentName() { WriteName(DBTK_IDENTIFIER, token_text_); }
  // Writes the current token when it is an integer, float or string literal.
  bool WriteLiteral();
  int32_t CurrentInt() const;

  // Conditions and subselects nest through '('; the depth is bounded so
  // that a hostile text cannot exhaust the stack. Called with the '(' current.
  bool EnterNesting();
  void LeaveNesting() { --nesting_; }

  // Statements (parser.cpp, parser_ddl.cpp, parser_dml.cpp, parser_control.cpp).
  bool StatementBody();
  bool NameThenQueryEnd(uint8_t command);
  bool CreateTable();
  bool CreateIndex(uint8_t command);
  bool Insert();
  bool Update();
  bool Delete();
  bool SelectToEnd();  // a select body and the ";" of its statement
  bool Declare();
  bool Fetch();
  bool Set();
  bool Show();
  bool Max();

  // The select body (parser_select.cpp), entered with SELECT current.
  bool SelectBody();
  bool SelectItem();
  bool MinMaxItem();
  bool TableList();
  bool OrderByList();
  bool QualifiedColumn(const std::string& table, std::string_view then);

  // The WHERE condition in postfix order (parser_where.cpp).
  bool Condition();
  bool OrTerm();
  bool AndTerm();
  bool Element();
  bool Primary();
  bool ParenthesizedPrimary();
  bool Exists();
  bool Comparison();
  bool In();
  bool Between();
  bool Operand();
  bool Value();

  SqlLexerState lexer_;
  Token token_ = DBTK_NONE;
  std::string token_text_;
  std::string& message_;
  int nesting_ = 0;
};

// Deepest nesting of parentheses and subselects in one statement.
inline constexpr int kSqlMaxNesting = 256;
