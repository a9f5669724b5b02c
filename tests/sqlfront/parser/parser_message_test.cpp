/*
 * Pins the exact error text the SQL parser gives for statements it refuses. Most tests are tables
 * of statement and message that go through ExpectMessages, which parses each one and compares both
 * the result and the text. Found builds the common quoted form of a message; other forms are
 * spelled out in the tables. The last test generates deeply nested statements and also checks the
 * deepest one that is accepted. Parsing writes to a shared request buffer, so it is reset before
 * each statement.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sqlfront/parser/parser.h"
#include "wire/request_buffer.h"

namespace {

struct MessageCase {
  std::string sql;
  std::string message;
};

// Each statement is copied first, because SQL_Parse changes the text it is given while the cases
// are const. A result of 0 means refused, and it is checked apart from the message so that a
// statement accepted by mistake is reported as such.
void ExpectMessages(const std::vector<MessageCase>& cases) {
  for (const MessageCase& c : cases) {
    std::string text = c.sql;
    std::string message;
    DBquery_reset();
    EXPECT_EQ(SQL_Parse(text.data(), message), 0) << c.sql;
    EXPECT_EQ(message, c.message) << c.sql;
  }
}

// Puts the found token in quotes: Found("FROM", ";") gives "Syntax error: FROM expected (found
// ';')". Messages that show the token without quotes cannot be built with it.
std::string Found(const std::string& w, const std::string& token) {
  return "Syntax error: " + w + " expected (found '" + token + "')";
}

TEST(ParserMessage, UnknownCommands) {
  // Longer than the 255 characters of the command that the message shows, so the cut is visible.
  std::string digits(300, '1');
  // The command shown runs up to the first white space. That is why "  foo;" names nothing and
  // "!x;" keeps its semicolon. In the last two cases the lexer itself fails, on CREATE without a
  // known second word and on a name over 31 characters, so there is no command to name and another
  // message appears.
  ExpectMessages({
      {"FOO BAR;", "(DBexec) Syntax error: SQL-command FOO not known"},
      {"selec * from t;", "(DBexec) Syntax error: SQL-command SELEC not known"},
      // Only the run of letters at the start is upper-cased, as the lexer left it.
      {"foo_bar1x baz;", "(DBexec) Syntax error: SQL-command FOO_bar1x not known"},
      {"where\tx;", "(DBexec) Syntax error: SQL-command WHERE not known"},
      {"order by x;", "(DBexec) Syntax error: SQL-command ORDER not known"},
      {"  foo;", "(DBexec) Syntax error: SQL-command  not known"},
      {"!x;", "(DBexec) Syntax error: SQL-command !x; not known"},
      {digits + ";", "(DBexec) Syntax error: SQL-command " + digits.substr(0, 255) + " not known"},
      {"CREATE foo;", "Unexpected end of query (expected SQL-command)"},
      {std::string(40, 'n') + ";", "Unexpected end of query (expected SQL-command)"},
  });
}

// Two wordings occur: "end of SQL-command" after statements such as DROP or SHOW, and "';'" after
// SELECT, DELETE and UPDATE. In "A NOT IN (1)" the condition is already over at A, so NOT is
// reported as what stands in place of the ';'. MAX -1 is well formed as tokens and is refused for
// its value, though the message has the same pattern.
TEST(ParserMessage, StatementEnds) {
  ExpectMessages({
      {";", Found("end of SQL-command", "<unknown token>")},
      {"BEGIN WORK;", Found("end of SQL-command", "<identifier value>")},
      {"DROP TABLE T U;", Found("end of SQL-command", "<identifier value>")},
      {"SHOW INDICES X;", Found("end of SQL-command", "<identifier value>")},
      {"MAX 1.5;", Found("end of SQL-command", "<float value>")},
      {"MAX -1;", Found("MAX: negative result row maximum", "<integer value>")},
      {"SELECT * FROM T WHERE A NOT IN (1);", Found("';'", "NOT")},
      {"SELECT * FROM T X Y;", Found("';'", "<identifier value>")},
      {"DELETE FROM T X;", Found("';'", "<identifier value>")},
      {"UPDATE T SET A = 1 B = 2;", Found("';'", "<identifier value>")},
      {"SAVE;", "Syntax error: DATABASE expected (found ;)"},
  });
}

// Here the found token stands without quotes. In the CREATE INDEX case the missing word is ON,
// which the message calls <unknown token>. An unfinished string swallows the closing ';', so it
// turns up inside the reported text as (abc;). The lengths lie just past what the lexer takes:
// names end at 31 characters, strings and numbers at 9999.
TEST(ParserMessage, ExpectAndLexerFailures) {
  ExpectMessages({
      {"FETCH C1;", "Syntax error: <identifier value> expected (found ;)"},
      {"FETCH ALL C1;", "Syntax error: IN expected (found <identifier value>)"},
      {"DECLARE C1 FOR SELECT * FROM T;", "Syntax error: CURSOR expected (found FOR)"},
      {"CREATE INDEX I T (A);",
       "Syntax error: <unknown token> expected (found <identifier value>)"},
      {"CREATE TABLE T (A CHARACTER 5);", "Syntax error: ( expected (found <integer value>)"},
      {"CREATE TABLE T (A CHARACTER(5.0));",
       "Syntax error: <integer value> expected (found <float value>)"},
      {"CREATE TABLE T (A INTEGER NOT 5);", "Syntax error: NULL expected (found <integer value>)"},
      {"CREATE TABLE T (A INTEGER) X;", "Syntax error: ; expected (found <identifier value>)"},
      {"SELECT COUNT(A) FROM T;", "Syntax error: * expected (found <identifier value>)"},
      {"SELECT * FROM T WHERE A = (1);", "Syntax error: SELECT expected (found <integer value>)"},
      {"SELECT * FROM T WHERE EXISTS SELECT;", "Syntax error: ( expected (found SELECT)"},
      {"SELECT * FROM T WHERE A.1 = 2;",
       "Syntax error: <identifier value> expected (found <integer value>)"},
      // expect() shows the lexer's own text; next() its fixed form.
      {"DROP TABLE 'abc;",
       "Unexpected end of file at 'Syntax error: unexpected end of string (abc;)'"},
      {"DROP TABLE " + std::string(33, 'q') + ";",
       "Unexpected end of file at 'Syntax error: name too long (" + std::string(32, 'Q') + "...)'"},
      {"CLOSE 'x" + std::string(10000, 'y') + "';",
       "Unexpected end of file at 'Syntax error: string too long (max = 10000)'"},
      {"SELECT * FROM T WHERE A = 'x;", "Unexpected end of query (expected expression)"},
      {"SELECT * FROM T ORDER A;", "Unexpected end of query (expected FROM)"},
      {"INSERT INTO T VALUES (1, " + std::string(10000, '7') + ");",
       "Unexpected end of query (expected <value>)"},
  });
}

// Names and literals are reported by kind, not by their text: VARCHAR is no keyword, so it is
// found as '<identifier value>'. With an attribute list, INSERT compares counts as soon as the
// values end; in (1 2) they end after 1 for want of a comma, hence 2 against 1. Without a list
// there is nothing to compare, and "(1;" gets the message about ')'.
TEST(ParserMessage, WrongTokens) {
  ExpectMessages({
      {"CREATE TABLE T (A VARCHAR(5));", Found("datatype", "<identifier value>")},
      {"CREATE TABLE T (A INTEGER;", Found("')'", ";")},
      {"CREATE INDEX I ON T (A B);", Found("')'", "<identifier value>")},
      {"INSERT INTO T 1;", Found("'('", "<integer value>")},
      {"INSERT INTO T (A B) VALUES (1);", Found("')'", "<identifier value>")},
      {"INSERT INTO T VALUES (A);", Found("<value>", "<identifier value>")},
      {"INSERT INTO T VALUES ();", Found("<value>", ")")},
      {"INSERT INTO T VALUES (1;", Found("')'", ";")},
      {"INSERT INTO T (A, B) VALUES (1);", "(INSERT) attributes (2) do not match values (1)"},
      {"INSERT INTO T (A) VALUES (1, 2, 3);", "(INSERT) attributes (1) do not match values (3)"},
      // The counts are compared before the closing ')' is looked at.
      {"INSERT INTO T (A, B) VALUES (1 2);", "(INSERT) attributes (2) do not match values (1)"},
      {"UPDATE T SET A = B;", Found("<value>", "<identifier value>")},
      {"SET TABLE T FAST;", Found("STATIC", "<identifier value>")},
      {"SET X;", Found("TABLE", "<identifier value>")},
      {"SHOW X;", Found("SHOW", "<identifier value>")},
      {"SELECT * T;", Found("FROM", "<identifier value>")},
      {"SELECT * FROM ;", Found("table-name", ";")},
      {"SELECT FROM T;", Found("attrib-name", "FROM")},
      {"SELECT DISTINCT DISTINCT A FROM T;", Found("attrib-name", "DISTINCT")},
      {"SELECT T.5 FROM T;", Found("attrib-name", "<integer value>")},
      {"SELECT MAX(A FROM T;", Found("')'", "FROM")},
      {"SELECT * FROM T ORDER BY 1;", Found("attrib-name", "<integer value>")},
      {"SELECT * FROM T WHERE ;", Found("expr-element", ";")},
      {"SELECT * FROM T WHERE NOT NOT A = 1;", Found("expr-element", "NOT")},
      {"SELECT * FROM T WHERE A = ;", Found("expr-value", ";")},
      {"SELECT * FROM T WHERE A BETWEEN 1 OR 2;", Found("'AND'", "OR")},
      {"SELECT * FROM T WHERE A BETWEEN B AND 2;", Found("expr-value", "<identifier value>")},
      {"SELECT * FROM T WHERE A IN (B);", Found("expr-value", "<identifier value>")},
      {"SELECT * FROM T WHERE A IN (1, SELECT B FROM U);", Found("expr-value", "SELECT")},
      {"SELECT * FROM T WHERE A IN (1;", Found("')'", ";")},
      {"SELECT * FROM T WHERE (A = 1;", Found("')'", ";")},
      {"SELECT * FROM T WHERE A = (SELECT B FROM U;", Found("')'", ";")},
      {"SELECT * FROM T WHERE EXISTS (SELECT B FROM U;", Found("')'", ";")},
  });
}

// Deep nesting is refused with a message instead of exhausting the stack.
TEST(ParserMessage, NestingIsBounded) {
  // Adds one ')' per level, so open must contain exactly one '('. nested(2, "(", "A = 1") gives
  // "SELECT * FROM T WHERE ((A = 1));".
  auto nested = [](int depth, const std::string& open, const std::string& inner) {
    std::string sql = "SELECT * FROM T WHERE ";
    for (int i = 0; i < depth; ++i) sql += open;
    sql += inner;
    for (int i = 0; i < depth; ++i) sql += ")";
    return sql + ";";
  };
  // The same text is expected whichever construct nests, since each level opens with '('. Depth
  // 256 is the last one accepted and 257 the first refused; the far deeper cases show that NOT, IN
  // and EXISTS are bounded as well.
  const std::string refused = Found("expression", "(");
  struct Case {
    std::string sql;
    int result;
  } cases[] = {
      {nested(256, "(", "A = 1"), 1},
      {nested(257, "(", "A = 1"), 0},
      {nested(100000, "(", "A = 1"), 0},
      {nested(100000, "NOT (", "A = 1"), 0},
      {nested(5000, "A IN (SELECT B FROM U WHERE ", "C = 1"), 0},
      {nested(5000, "EXISTS (SELECT * FROM U WHERE ", "C = 1"), 0},
  };
  // Not const, as the parser writes into c.sql. Only the first 60 characters are printed, because
  // a statement 100000 levels deep would flood the log.
  for (Case& c : cases) {
    std::string message;
    DBquery_reset();
    EXPECT_EQ(SQL_Parse(c.sql.data(), message), c.result) << c.sql.substr(0, 60);
    // An accepted statement must leave the message empty.
    EXPECT_EQ(message, c.result ? "" : refused) << c.sql.substr(0, 60);
  }
}

}  // namespace
