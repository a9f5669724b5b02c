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

  [[nodiscard]] bool Statement();    // a whole statement with its ';'
  [[nodiscard]] bool WhereClause();  // a text that begins with WHERE

 private:
  // Reading tokens, each failing with the message form its name says.
  [[nodiscard]] bool Next(std::string_view what);   // next(W)
  [[nodiscard]] bool Expect(Token code);            // expect(T)
  [[nodiscard]] bool Wrong(std::string_view what);  // wrong(W): the current token is not acceptable
  [[nodiscard]] bool Fail(std::string message);
  void ReportUnknownCommand();

  // Writing the request.
  void Write(Token code);
  void WriteName(Token code, const std::string& text);
  void WriteCurrentName() { WriteName(DBTK_IDENTIFIER, token_text_); }
  // Writes the current token when it is an integer, float or string literal.
  [[nodiscard]] bool WriteLiteral();
  [[nodiscard]] int32_t CurrentInt() const;

  // Conditions and subselects nest through '('; the depth is bounded so
  // that a hostile text cannot exhaust the stack. Called with the '(' current.
  [[nodiscard]] bool EnterNesting();
  void LeaveNesting() { --nesting_; }

  // Statements (parser.cpp, parser_ddl.cpp, parser_dml.cpp, parser_control.cpp).
  [[nodiscard]] bool StatementBody();
  [[nodiscard]] bool NameThenQueryEnd(uint8_t command);
  [[nodiscard]] bool CreateTable();
  [[nodiscard]] bool CreateIndex(uint8_t command);
  [[nodiscard]] bool Insert();
  [[nodiscard]] bool Update();
  [[nodiscard]] bool Delete();
  [[nodiscard]] bool SelectToEnd();  // a select body and the ";" of its statement
  [[nodiscard]] bool Declare();
  [[nodiscard]] bool Fetch();
  [[nodiscard]] bool Set();
  [[nodiscard]] bool Show();
  [[nodiscard]] bool Max();

  // The select body (parser_select.cpp), entered with SELECT current.
  [[nodiscard]] bool SelectBody();
  [[nodiscard]] bool SelectItem();
  [[nodiscard]] bool MinMaxItem();
  [[nodiscard]] bool TableList();
  [[nodiscard]] bool OrderByList();
  [[nodiscard]] bool QualifiedColumn(const std::string& table, std::string_view then);

  // The WHERE condition in postfix order (parser_where.cpp).
  [[nodiscard]] bool Condition();
  [[nodiscard]] bool OrTerm();
  [[nodiscard]] bool AndTerm();
  [[nodiscard]] bool Element();
  [[nodiscard]] bool Primary();
  [[nodiscard]] bool ParenthesizedPrimary();
  [[nodiscard]] bool Exists();
  [[nodiscard]] bool Comparison();
  [[nodiscard]] bool In();
  [[nodiscard]] bool Between();
  [[nodiscard]] bool Operand();
  [[nodiscard]] bool Value();

  SqlLexerState lexer_;
  Token token_ = DBTK_NONE;
  std::string token_text_;
  std::string& message_;
  int nesting_ = 0;
};

// Deepest nesting of parentheses and subselects in one statement.
inline constexpr int kSqlMaxNesting = 256;
